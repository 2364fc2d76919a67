/*
 * Runs the bar-service executable as a child process and talks to it over HTTP and through the
 * mail files in its outbox folder. shared() also writes the service address into the client's
 * settings, so it must come before the client reads them. registerAccount() posts, then takes the
 * password from the newest matching mail; signIn() trades that password for a user record with a
 * token. Both pass what they obtain to registerSecret(), so the log check at the end of the run
 * covers it.
 */
#include "support/stand_in.h"

#include "support/log_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

#ifndef BAR_SERVICE_BIN
#error "BAR_SERVICE_BIN must name the bar-service executable"
#endif

namespace testsupport {

StandIn &StandIn::shared()
{
    static StandIn *instance = nullptr;
    if (instance)
        return *instance;
    // If the constructor throws, instance stays null and the next call tries again.
    instance = [] {
        // keep the run's settings away from the user's own configuration
        QStandardPaths::setTestModeEnabled(true);
        auto *s = new StandIn;
        QSettings settings(QStringLiteral("bar-client"), QStringLiteral("bar-client"));
        settings.setValue(QStringLiteral("serviceBaseUrl"), s->baseUrl());
        settings.sync();
        return s;
    }();
    // stopped when the application object goes: tests never run its event loop to the end
    qAddPostRoutine([] {
        delete instance;
        instance = nullptr;
    });
    return *instance;
}

StandIn::StandIn()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for the stand-in service");
    m_process = std::make_unique<QProcess>();
    // Error output stays out of the stream that the port is read from.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QStringLiteral(BAR_SERVICE_BIN),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                      m_dir.filePath(QStringLiteral("bars.db")), QStringLiteral("--outbox"), outbox(),
                      QStringLiteral("--cheap-hashes")});
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error("bar-service did not start");
    QByteArray first;
    // Output can arrive in pieces: stopping before the newline could read "port 40123" as port 40.
    // A timeout or an early exit also ends the loop.
    while (!first.contains('\n') && m_process->waitForReadyRead(10000))
        first += m_process->readAllStandardOutput();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^port (\\d+)")).match(QString::fromUtf8(first));
    if (!m.hasMatch())
        throw std::runtime_error("bar-service did not say its port");
    m_baseUrl = QStringLiteral("http://127.0.0.1:") + m.captured(1);
}

// m_dir is declared before m_process, so it is destroyed after it and the folder outlives the
// process using it.
StandIn::~StandIn()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
    }
}

Json StandIn::post(const QString &path, const Json &body, const QString &token, const QByteArray &action) const
{
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(m_baseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    request.setRawHeader("Authorization", token.toUtf8());
    if (!action.isEmpty())
        request.setRawHeader("action", action);
    QNetworkReply *reply = net.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    // A body that is not JSON gives a discarded value instead of a parse exception.
    return Json::parse(bytes.toStdString(), nullptr, false);
}

QString StandIn::registerAccount(const QString &email, const QString &nombre, const QString &tel) const
{
    const Json reply = post(QStringLiteral("/registro"),
                            Json{{"email", toStd(email)}, {"nombre", toStd(nombre)}, {"tel", toStd(tel)}});
    if (reply.value("status", "") != "success")
        throw std::runtime_error("registration refused: " + reply.dump());
    // Nothing waits here, so the service must have written the mail before it replies.
    const QString password = lastPasswordFor(email);
    registerSecret(password);
    return password;
}

Json StandIn::signIn(const QString &email, const QString &password) const
{
    const Json reply =
        post(QStringLiteral("/login"), Json{{"email", toStd(email)}, {"password", toStd(password)}});
    if (reply.value("status", "") != "success")
        throw std::runtime_error("sign-in refused");
    Json user = reply["user"][0];
    // The message sits beside the user array in the reply, so it is copied into the record.
    user["mensaje"] = reply["mensaje"];
    registerSecret(textMember(user, "token"));
    return user;
}

QStringList StandIn::mailsTo(const QString &email) const
{
    QStringList texts;
    QDir dir(outbox());
    // Oldest first holds only while the service's file names sort by age.
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        if (text.startsWith(QStringLiteral("To: ") + email + QLatin1Char('\n')))
            texts << text;
    }
    return texts;
}

QString StandIn::lastPasswordFor(const QString &email) const
{
    // "contraseña nueva es: Ab12" gives Ab12; the gap before "es:" cannot cross a colon or a line
    // end.
    static const QRegularExpression re(QStringLiteral("contraseña[^:\\n]*es: (\\S+)"));
    const QStringList texts = mailsTo(email);
    // Walks from the newest mail back, passing over mails without a password.
    for (auto it = texts.crbegin(); it != texts.crend(); ++it) {
        const QRegularExpressionMatch m = re.match(*it);
        if (m.hasMatch())
            return m.captured(1);
    }
    return {};
}

QString uniqueEmail(const QString &stem)
{
    static int counter = 0;
    return QStringLiteral("%1.%2.%3@example.com").arg(stem).arg(QCoreApplication::applicationPid()).arg(++counter);
}

} // namespace testsupport
