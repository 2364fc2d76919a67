#pragma once

#include <QString>

class QUrl;

// The client's one setting, `serviceBaseUrl`: the build default (CMake cache variable serviceBaseUrl)
// unless the key `serviceBaseUrl` of the settings file (~/.config/bar-client/bar-client.conf) overrides it.
namespace AppConfig {

inline constexpr const char *kOrganization = "bar-client";
inline constexpr const char *kApplication = "bar-client";

// Resolved once per run; a refused override writes one console line and the build default is used.
QString serviceBaseUrl();

// True for an http or https URL with a host and nothing after the optional port.
bool isServiceBaseUrl(const QString &text);

// `allowPlainHttp=true` in the settings file, read once per run: calls may go in clear to any host.
bool allowPlainHttp();

// Where a call may go: https anywhere; plain http only to this computer (`localhost`, 127.0.0.0/8,
// `::1`), since it carries the password and the token, unless `allowPlainHttp`.
bool isSafeToSend(const QUrl &url, bool allowPlainHttp);

} // namespace AppConfig
