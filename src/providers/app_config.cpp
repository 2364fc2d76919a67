#include "providers/app_config.h"

#include "utils/log.h"

#include <QSettings>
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

} // namespace AppConfig
