#pragma once

#include "providers/session_store.h"

// The platform's secret store through QtKeychain (Secret Service on Linux), never with a clear-text fallback.
class KeychainStore : public ProtectedStore
{
public:
    explicit KeychainStore(QString service = QStringLiteral("bar-client")) : m_service(std::move(service)) {}
    void read(const QString &key, StoreDone done) override;
    void write(const QString &key, const QString &value, StoreDone done) override;

private:
    QString m_service;
};

// The application's QSettings file.
class SettingsPreferences : public PreferencesStore
{
public:
    std::optional<QString> value(const QString &key) const override;
    void remove(const QString &key) override;
};
