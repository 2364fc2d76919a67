#pragma once

#include "providers/session_store.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// In-memory stores for tests. The protected store answers on the next turn of the event loop, as a
// keychain does, and writes down when each read and write starts and ends.
struct MemoryData
{
    QMap<QString, QString> entries;
    QStringList events; // "read objTokenRoleId", "wrote usuario", ...
    bool available = true;
    bool answers = true; // false: a keychain that never ends a job, as behind an unanswered prompt
    std::vector<std::function<void()>> unanswered;
};

class MemoryProtectedStore : public ProtectedStore
{
public:
    explicit MemoryProtectedStore(std::shared_ptr<MemoryData> data) : m_data(std::move(data)) {}

    void read(const QString &key, StoreDone done) override
    {
        m_data->events << "read " + key;
        later([data = m_data, key, done] {
            data->events << "answered " + key;
            done(data->available ? StoreOutcome{true, data->entries.value(key), {}}
                                 : StoreOutcome{false, {}, QStringLiteral("refused")});
        });
    }
    void write(const QString &key, const QString &value, StoreDone done) override
    {
        m_data->events << "write " + key;
        later([data = m_data, key, value, done] {
            if (data->available)
                data->entries.insert(key, value);
            data->events << "wrote " + key;
            done(data->available ? StoreOutcome{} : StoreOutcome{false, {}, QStringLiteral("refused")});
        });
    }

private:
    template <class F> void later(F f)
    {
        if (m_data->answers)
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
        else
            m_data->unanswered.push_back(std::move(f));
    }
    std::shared_ptr<MemoryData> m_data;
};

class MemoryPreferences : public PreferencesStore
{
public:
    explicit MemoryPreferences(std::shared_ptr<QMap<QString, QString>> entries)
        : m_entries(std::move(entries))
    {}
    std::optional<QString> value(const QString &key) const override
    {
        if (!m_entries->contains(key))
            return std::nullopt;
        return m_entries->value(key);
    }
    void setValue(const QString &key, const QString &value) override { m_entries->insert(key, value); }
    void remove(const QString &key) override { m_entries->remove(key); }

private:
    std::shared_ptr<QMap<QString, QString>> m_entries;
};

// A session store over fresh in-memory stores, with handles on both.
struct MemorySession
{
    std::shared_ptr<MemoryData> data = std::make_shared<MemoryData>();
    std::shared_ptr<QMap<QString, QString>> preferences = std::make_shared<QMap<QString, QString>>();
    SessionStore store{std::make_unique<MemoryProtectedStore>(data),
                       std::make_unique<MemoryPreferences>(preferences)};
};
