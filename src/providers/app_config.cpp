#include "providers/app_config.h"

#include "utils/log.h"

#include <QSettings>
#include <QStringList>
#include <QUrl>

namespace AppConfig {

bool isServiceBaseUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty() && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment() &&
           url.userInfo().isEmpty() && !text.endsWith(u'/');
}

namespace {
QString resolve()
{
    const QString fallback = QStringLiteral(BAR_SERVICE_BASE_URL);
    QSettings settings(kOrganization, kApplication);
    const QVariant value = settings.value(QStringLiteral("serviceBaseUrl"));
    if (!value.isValid())
        return fallback;
    const QString text = value.toString().trimmed();
    if (isServiceBaseUrl(text))
        return text;
    // The refused value is not echoed: it may carry user info.
    applog::console(QStringLiteral("serviceBaseUrl in %1 is not an http or https address of scheme, host and "
                                   "optional port only; using %2")
                        .arg(settings.fileName(), fallback));
    return fallback;
}
} // namespace

QString serviceBaseUrl()
{
    static const QString url = resolve();
    return url;
}

bool allowPlainHttp()
{
    static const bool allowed = QSettings(kOrganization, kApplication)
                                    .value(QStringLiteral("allowPlainHttp"))
                                    .toString()
                                    .trimmed()
                                    .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return allowed;
}

namespace {
// `host` as QUrl gives it: lower case, an IPv6 address without brackets and in its shortest form.
bool isLoopback(const QString &host)
{
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    const QString v4 = host.startsWith(QLatin1String("::ffff:")) ? host.mid(7) : host;
    const QStringList parts = v4.split(u'.');
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        if (part.isEmpty() || part.toUInt(&ok) > 255 || !ok)
            return false;
    }
    return true;
}
} // namespace

bool isSafeToSend(const QUrl &url, bool allowPlainHttp)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && (allowPlainHttp || isLoopback(url.host()));
}

} // namespace AppConfig
