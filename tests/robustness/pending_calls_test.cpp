// Calls whose screen goes away before the reply, a service that never answers, and replies cut short
// by the connection, through the real controllers and HTTP engine.
#include "held_server.h"

#include "pages/bares/bares_controller.h"
#include "providers/memory_stores.h"
#include "providers/settle.h"
#include "utils/live_context.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>


namespace {

const Json kUser = Json::parse(R"({"_id":"u1","nombre":"Ana"})");
const QByteArray kListed = R"({"status":"success","mensaje":"ok","bares":[{"_id":"b1"}]})";

// A screen as the client builds one: it owns its controller and applies each result to its widgets.
class Screen : public QWidget
{
public:
    Screen(ServiceClient client, QWidget *parent) : QWidget(parent), controller(std::move(client)) {}

    QFuture<Json> listBars()
    {
        QFuture<Json> call = controller.misbares(kUser);
        live::onFailed<ServiceError>(
            live::then(call, this, [this](const Json &result) { show(QString::number(result.size())); }),
            this, [this](const ServiceError &e) { show(e.message()); });
        return call;
    }

    BaresController controller;
    QLabel *message = new QLabel(this);
    int *applied = nullptr; // outlives the screen

private:
    void show(const QString &text)
    {
        message->setText(text);
        ++*applied;
    }
};

class PendingCallsTest : public ::testing::Test
{
public:
    HeldServer server;
    MemorySession session;
    ServiceClient client() { return ServiceClient(session.store, server.baseUrl()); }
};

TEST_F(PendingCallsTest, WindowClosedWhileCallsArePendingDropsTheirResults)
{
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *screen = new Screen(client(), window);
    int applied = 0;
    screen->applied = &applied;
    const QPointer<QLabel> message = screen->message;
    window->show();

    // The same calls, watched by something that outlives the window, show that the replies do arrive.
    QObject survivor;
    int results = 0, errors = 0;
    const int pending = 4;
    for (int i = 0; i < pending; ++i)
        screen->listBars()
            .then(&survivor, [&](const Json &) { ++results; })
            .onFailed(&survivor, [&](const ServiceError &) { ++errors; });
    ASSERT_TRUE(server.waitForHeld(pending));
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return message.isNull(); })) << "the window should be gone";

    // A success, a failure envelope, a body that is not JSON, a reply cut inside its head.
    for (const QByteArray &raw :
         {HeldServer::reply(kListed), HeldServer::reply(R"({"status":"error","mensaje":"Token"})"),
          HeldServer::reply("<html>Bad gateway</html>", 502)})
        server.answer(raw);
    server.answerEvery("HTTP/1.1 200 OK\r\nContent-");
    ASSERT_TRUE(QTest::qWaitFor([&] { return results + errors == pending; }));
    QTest::qWait(50); // room for a stray continuation on the gone screen to run
    EXPECT_EQ(results, 2);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(applied, 0);
}

// Calls waiting on a service that never answers must not hold the UI thread: typed keys and
// timers keep being handled while all ten stay pending. (How late the loop runs: bench/call.)
TEST_F(PendingCallsTest, ServiceThatNeverAnswersLeavesTheUiResponsive)
{
    BaresController controller(client());
    QList<QFuture<Json>> calls;
    for (int i = 0; i < 10; ++i)
        calls << controller.misbares(kUser);
    // every call opens its own connection; wait until the service holds a good part of them
    ASSERT_TRUE(server.waitForHeld(6));

    // Keys posted the way the window system delivers them: only a turning event loop hands them on.
    QLineEdit field;
    field.show();
    for (const QChar c : QStringLiteral("abcde")) {
        QCoreApplication::postEvent(&field, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, c));
        QCoreApplication::postEvent(&field, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, c));
    }
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 20 && field.text() == QStringLiteral("abcde"); }))
        << field.text().toStdString() << ", " << ticks << " ticks";
    timer.stop();
    for (const QFuture<Json> &call : calls)
        EXPECT_FALSE(call.isFinished()) << "nothing has answered yet";

    // None of them may hang forever or end as a success once the service drops them.
    server.answerEvery({});
    for (const QFuture<Json> &call : calls)
        EXPECT_TRUE(outcomeOf(call).error.contains("no reply from the service"));
}

struct CutReply
{
    const char *name;
    QByteArray raw;
};

TEST_F(PendingCallsTest, ReplyCutByTheConnectionIsAnErrorNeverASuccess)
{
    const QByteArray whole = kListed;
    const QByteArray longer = "Content-Length: " + QByteArray::number(whole.size() + 40) + "\r\n\r\n";
    const CutReply cuts[] = {
        {"closed before any byte", ""},
        {"head cut mid-line", "HTTP/1.1 200 OK\r\nContent-Ty"},
        {"head whole, no body", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + longer},
        {"body cut inside the JSON", "HTTP/1.1 200 OK\r\n" + longer + whole.left(30)},
        {"a whole JSON object, short of Content-Length", "HTTP/1.1 200 OK\r\n" + longer + whole},
        {"the same on a 500", "HTTP/1.1 500 Error\r\n" + longer + whole},
        {"chunked, last chunk never sent", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                               QByteArray::number(whole.size(), 16) + "\r\n" + whole + "\r\n"},
    };
    BaresController controller(client());
    for (const CutReply &cut : cuts) {
        SCOPED_TRACE(cut.name);
        QFuture<Json> call = controller.misbares(kUser);
        ASSERT_TRUE(server.waitForHeld(1));
        server.answerEvery(cut.raw);
        const Outcome out = outcomeOf(call);
        server.hold();
        EXPECT_TRUE(out.error.startsWith("service call /misbares failed: ")) << out.result.dump();
    }

    // A body that ends with the connection, with no length announced, is whole.
    QFuture<Json> call = controller.misbares(kUser);
    ASSERT_TRUE(server.waitForHeld(1));
    server.answer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n" + whole);
    const Outcome out = outcomeOf(call);
    EXPECT_EQ(out.error, QString());
    EXPECT_EQ(out.result.dump(), R"([{"_id":"b1"}])");
}

} // namespace
