#include "providers/platform_stores.h"

#include "providers/app_config.h"

#include <QSettings>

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

template <class J> J *startJob(const QString &service, const QString &key, StoreDone done, auto outcome)
{
    auto *job = new J(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(
        job, &QKeychain::Job::finished, job,
        [done = std::move(done), outcome](QKeychain::Job *j) { done(outcome(static_cast<J *>(j))); });
    return job;
}
} // namespace

void KeychainStore::read(const QString &key, StoreDone done)
{
    startJob<QKeychain::ReadPasswordJob>(m_service, key, std::move(done), [](QKeychain::ReadPasswordJob *j) {
        return outcomeOf(j, j->textData());
    })->start();
}

void KeychainStore::write(const QString &key, const QString &value, StoreDone done)
{
    auto *job = startJob<QKeychain::WritePasswordJob>(
        m_service, key, std::move(done), [](QKeychain::WritePasswordJob *j) { return outcomeOf(j, {}); });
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

void SettingsPreferences::remove(const QString &key)
{
    QSettings settings(AppConfig::kOrganization, AppConfig::kApplication);
    settings.remove(key);
    settings.sync();
}
