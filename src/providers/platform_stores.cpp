#include "providers/platform_stores.h"

#include "providers/app_config.h"

#include <QSettings>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {
// Entry not found is an empty read; every other failure means the keychain cannot be used.
StoreOutcome outcomeOf(QKeychain::Job *job, QString value)
{
    if (job->error() == QKeychain::NoError)
        return {true, std::move(value), {}};
    if (job->error() == QKeychain::EntryNotFound)
        return {true, {}, {}};
    return {false, {}, job->errorString()};
}

// `done` runs once: with the job's outcome, or with a refusal when the job outlasts `timeout` (its
// late end is then ignored; the job is left to finish on its own).
template <class J>
J *startJob(const QString &service, const QString &key, std::chrono::milliseconds timeout, StoreDone done,
            auto outcome)
{
    auto *job = new J(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    auto pending = std::make_shared<StoreDone>(std::move(done));
    QObject::connect(job, &QKeychain::Job::finished, job, [pending, outcome](QKeychain::Job *j) {
        if (*pending)
            std::exchange(*pending, nullptr)(outcome(static_cast<J *>(j)));
    });
    QTimer::singleShot(timeout, job, [pending, timeout] {
        if (*pending)
            std::exchange(*pending, nullptr)(
                {false, {}, QStringLiteral("no answer from the keychain within %1 ms").arg(timeout.count())});
    });
    return job;
}
} // namespace

void KeychainStore::read(const QString &key, StoreDone done)
{
    startJob<QKeychain::ReadPasswordJob>(
        m_service, key, m_timeout, std::move(done),
        [](QKeychain::ReadPasswordJob *j) { return outcomeOf(j, j->textData()); })
        ->start();
}

void KeychainStore::write(const QString &key, const QString &value, StoreDone done)
{
    auto *job = startJob<QKeychain::WritePasswordJob>(
        m_service, key, m_timeout, std::move(done),
        [](QKeychain::WritePasswordJob *j) { return outcomeOf(j, {}); });
    job->setTextData(value);
    job->start();
}

std::optional<QString> SettingsPreferences::value(const QString &key) const
{
    const QSettings settings(AppConfig::kOrganization, AppConfig::kApplication);
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key).toString();
}

void SettingsPreferences::setValue(const QString &key, const QString &value)
{
    QSettings settings(AppConfig::kOrganization, AppConfig::kApplication);
    settings.setValue(key, value);
    settings.sync();
}

void SettingsPreferences::remove(const QString &key)
{
    QSettings settings(AppConfig::kOrganization, AppConfig::kApplication);
    settings.remove(key);
    settings.sync();
}
