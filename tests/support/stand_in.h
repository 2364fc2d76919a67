#pragma once

#include "utils/json.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A bar-service process on a free loopback port with its own database and outbox, for tests
// that drive the client against the real stand-in. The client of this run is pointed at it.
class StandIn
{
public:
    // The one service of this test process, started on first use. Call it before any screen or
    // provider is created: the client resolves its service address once per run.
    static StandIn &shared();

    StandIn();
    ~StandIn();

    QString baseUrl() const { return m_baseUrl; }
    QString outbox() const { return m_dir.filePath(QStringLiteral("outbox")); }

    // A direct call, outside the client, to set up or inspect data. Spins the event loop until the
    // reply is in.
    Json post(const QString &path, const Json &body, const QString &token = {},
              const QByteArray &action = {}) const;

    // Registers an account and gives its password, read from the mail in the outbox.
    QString registerAccount(const QString &email, const QString &nombre = QStringLiteral("Ana Pérez"),
                            const QString &tel = QStringLiteral("600111222")) const;
    // Signs in and gives the user record with its token.
    Json signIn(const QString &email, const QString &password) const;
    // The password of the newest password mail sent to `email`; "" when there is none.
    QString lastPasswordFor(const QString &email) const;
    // Texts of every mail sent to `email`, oldest first.
    QStringList mailsTo(const QString &email) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_baseUrl;
};

// A fresh e-mail address for this run, so tests never collide on the service's unique e-mails.
QString uniqueEmail(const QString &stem = QStringLiteral("user"));

} // namespace testsupport
