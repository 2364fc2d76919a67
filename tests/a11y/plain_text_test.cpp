// Text from the service or from the owner is shown, and heard, as it arrived: markup in it is never
// drawn as markup.
#include "a11y/screen_states.h"
#include "providers/scripted_server.h"

#include <QAccessible>

using namespace a11y;

namespace {

// Holds both a tag and entities, so either kind of interpretation shows: drawn as markup it would
// read as a bold x and a y in angle brackets, with the tags and entity names gone.
const QString kMarkup = QStringLiteral("<b>x</b> &lt;y&gt;");

// What a screen reader reads from a label: Qt reads a label it takes for markup as the text it draws.
QString heard(QLabel *label)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(label);
    return i ? i->text(QAccessible::Name) : QString();
}

// Queues a single reply and returns a client pointed at the server. The HTTP status is 200 even
// for an error reply; success or failure stands only in the body's "status".
ServiceClient scripted(ScriptedServer &server, const Json &reply)
{
    server.script({{200, "application/json; charset=utf-8", QByteArray::fromStdString(reply.dump())}});
    return ServiceClient(SessionStore::instance(), QString::fromLatin1(server.baseUrl()));
}

// The holder takes ownership and deletes any widget it held before, so the returned pointer is
// good only as long as the holder keeps it. The widget is really shown because isVisible() stays
// false for the children of a hidden window.
template <class State> State *shown(std::unique_ptr<QWidget> &holder, State *state)
{
    holder.reset(state);
    state->resize(560, 900);
    state->show();
    return state;
}

// Signs in and opens MIS BARES listing `bar` alone: its item, empty when the list never came.
MisbaresState::BarItem listing(std::unique_ptr<QWidget> &holder, ScriptedServer &server, const Json &bar)
{
    Account::shared().signIn();
    auto *s = shown(holder, new MisbaresState(scripted(
                                server, Json{{"status", "success"}, {"mensaje", "ok"}, {"bares", Json::array({bar})}})));
    // EXPECT and not ASSERT: a fatal GoogleTest assertion returns void, which a function with a
    // result cannot do.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s->items().size() == 1; }, kReplyMs));
    return s->items().empty() ? MisbaresState::BarItem{} : s->items()[0];
}

// Must stay below kMarkup, since constants like these are initialised in the order they are
// defined in a file.
const Json kMarkupReply = Json{{"status", "error"}, {"mensaje", toStd(kMarkup)}};

struct Case
{
    const char *what;
    // Brings outside text onto a label of a fresh screen and gives the label and the text it must show.
    std::function<std::pair<QLabel *, QString>(std::unique_ptr<QWidget> &, ScriptedServer &)> show;
};

} // namespace

TEST(PlainText, OutsideTextShowsLiterally)
{
    const std::vector<Case> cases = {
        {"a reply's message line",
         [](std::unique_ptr<QWidget> &holder, ScriptedServer &server) -> std::pair<QLabel *, QString> {
             auto *s = shown(holder, new BaresState(scripted(server, kMarkupReply)));
             for (const char *key : {"nombre", "tel", "address", "cp"})
                 QTest::keyClicks(s->field(key)->edit(), QStringLiteral("1"));
             click(s->registroButton());
             EXPECT_TRUE(QTest::qWaitFor([&] { return s->messageLine()->isVisible(); }, kReplyMs));
             // The label is compared whole, so the space after the message belongs to the expected
             // text.
             return {s->messageLine(), kMarkup + u' '};
         }},
        {"the composer's reply message",
         [](std::unique_ptr<QWidget> &holder, ScriptedServer &server) -> std::pair<QLabel *, QString> {
             auto *s = shown(holder, new MenusState({}, scripted(server, kMarkupReply)));
             click(s->sendButton());
             EXPECT_TRUE(QTest::qWaitFor([&] { return s->messageLabel()->isVisible(); }, kReplyMs));
             return {s->messageLabel(), kMarkup + u' '};
         }},
        {"a listed bar's name",
         [](std::unique_ptr<QWidget> &holder, ScriptedServer &server) -> std::pair<QLabel *, QString> {
             const MisbaresState::BarItem item = listing(holder, server, {{"_id", "b1"}, {"nombre", toStd(kMarkup)}});
             return {item.nombre, u' ' + kMarkup};
         }},
        {"a listed bar's line",
         [](std::unique_ptr<QWidget> &holder, ScriptedServer &server) -> std::pair<QLabel *, QString> {
             const MisbaresState::BarItem item =
                 listing(holder, server, {{"_id", "b1"}, {"nombre", "Bar"}, {"address", toStd(kMarkup)}});
             return {item.lines[1], QStringLiteral("dirección: ") + kMarkup};
         }},
        {"the menu title",
         [](std::unique_ptr<QWidget> &holder, ScriptedServer &) -> std::pair<QLabel *, QString> {
             auto *s = shown(holder, new MenusState({}));
             type(s->nombreField(), kMarkup);
             return {s->titleLabel(), kMarkup};
         }},
        {"a dish line",
         [](std::unique_ptr<QWidget> &holder, ScriptedServer &) -> std::pair<QLabel *, QString> {
             auto *s = shown(holder, new MenusState({}));
             // Adding a dish type first is what makes item(0) exist; the dish added to it then
             // becomes its line(0).
             click(s->addTipoPlatoButton());
             type(s->item(0)->platoNombre(), kMarkup);
             click(s->item(0)->addPlatoButton());
             return {s->item(0)->line(0)->nombre(), u' ' + kMarkup};
         }},
        {"the profile summary",
         [](std::unique_ptr<QWidget> &holder, ScriptedServer &) -> std::pair<QLabel *, QString> {
             // A copy, so the shared account keeps its own name and a later signIn() stores the
             // unchanged record again.
             Json user = Account::shared().user;
             user["nombre"] = toStd(kMarkup);
             user["tel"] = "600";
             e2e::settle(SessionStore::instance().saveLogin(Account::shared().token, user,
                                                            SessionStore::instance().generation()));
             auto *s = shown(holder, new UsuarioState);
             EXPECT_TRUE(QTest::qWaitFor([&] { return s->fieldsArea()->isVisible(); }, kReplyMs));
             // Spacing counts too: 12 spaces come before "nombre:", 14 before "tel:600" and 16
             // after the last line break.
             return {s->summaryLine(), QString(12, u' ') + QStringLiteral("nombre:") + kMarkup + u' ' +
                                           u'\n' + QString(14, u' ') + QStringLiteral("tel:600\n") +
                                           QString(16, u' ')};
         }},
        {"the login notice",
         [](std::unique_ptr<QWidget> &holder, ScriptedServer &) -> std::pair<QLabel *, QString> {
             return {shown(holder, new LoginState(kMarkup))->noticeLine(), kMarkup};
         }},
    };
    testsupport::StandIn::shared();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the holder, so it is destroyed after it: the screen and its client go
        // while the server still exists. A new one for each case also keeps scripted replies from
        // reaching the next.
        ScriptedServer server;
        std::unique_ptr<QWidget> holder;
        const auto [label, expected] = c.show(holder, server);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), expected);
        // This is the check that tells markup from plain text. QLabel::text() returns the string
        // it was given however it is drawn, so the line above would pass even for a label shown as
        // rich text.
        EXPECT_EQ(heard(label), expected);
    }
}
