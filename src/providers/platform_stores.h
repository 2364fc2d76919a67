#pragma once

#include "providers/session_store.h"

#include <chrono>

// The platform's secret store through QtKeychain (Secret Service on Linux), never with a clear-text
// fallback. A job that has not ended within `timeout` counts as a refusal: a locked keyring whose
// prompt nobody answers, or a Secret Service that never replies, would otherwise hold every call.
class KeychainStore : public ProtectedStore
{
public:
    static constexpr std::chrono::milliseconds kTimeout{5000};

    explicit KeychainStore(QString service = QStringLiteral("bar-client"),
                           std::chrono::milliseconds timeout = kTimeout)
        : m_service(std::move(service)), m_timeout(timeout)
    {}
    void read(const QString &key, StoreDone done) override;
    void write(const QString &key, const QString &value, StoreDone done) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

// The application's QSettings file.
class SettingsPreferences : public PreferencesStore
{
public:
    std::optional<QString> value(const QString &key) const override;
    void setValue(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
};
