// The menu composer driven through its widgets: editing, then sending and publishing against the
// stand-in service and against a scripted server for replies the stand-in never gives.
#include "my_app.h"
#include "pages/menus/composer_fixture.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menus.h"
#include "providers/session_store.h"
#include "support/log_capture.h"
#include "support/printing.h"
#include "support/stand_in.h"
#include "utils/icons.h"
#include "utils/text_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <deque>
#include <memory>

using menus::MenuEdit;
using menus::TipoPlatoItem;

namespace {

// Answers each POST with the next scripted body (the last one repeats) and keeps the bodies as they
// arrived, on the test's own event loop.
class ScriptedService : public QObject
{
public:
    explicit ScriptedService(std::deque<QByteArray> replies) : m_replies(std::move(replies))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    const QList<QByteArray> &bodies() const { return m_bodies; }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_pending[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
        if (buffer.size() < end + 4 + length)
            return;
        m_bodies << buffer.mid(end + 4, length);
        m_pending.remove(socket);
        const QByteArray body = m_replies.size() > 1 ? m_replies.front() : m_replies.back();
        if (m_replies.size() > 1)
            m_replies.pop_front();
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\n"
            "Content-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::deque<QByteArray> m_replies;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QByteArray> m_bodies;
};

void type(QWidget *w, const QString &text)
{
    QTest::keyClicks(w, text);
}
void click(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

QStringList nombres(const Json &list)
{
    QStringList out;
    for (const Json &e : list)
        out << textMember(e, "nombre");
    return out;
}

QStringList lineTexts(TipoPlatoItem *item)
{
    QStringList out;
    for (int j = 0; j < item->lineCount(); ++j)
        out << item->line(j)->nombre()->text() + QLatin1Char('|') + item->line(j)->precio()->text();
    return out;
}

// The accessible names of every control of the dish-type list, in reading order.
QStringList accessibleNames(MenusState *s)
{
    QStringList out;
    for (int i = 0; i < s->itemCount(); ++i) {
        TipoPlatoItem *item = s->item(i);
        out << item->nameField()->accessibleName() << item->borrar()->accessibleName();
        for (int j = 0; j < item->lineCount(); ++j)
            out << item->line(j)->borrar()->accessibleName();
        out << item->platoNombre()->accessibleName() << item->platoPrecio()->accessibleName()
            << item->addPlatoButton()->accessibleName();
    }
    return out;
}

// Rows of `field` in which its empty-field hint leaves ink (the field's own background is clear);
// the underline, dark across the whole field, is no ink of the hint.
int hintInkHeight(QWidget *field)
{
    const QImage image = field->grab().toImage();
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 200 ? 1 : 0;
        if (dark > 0 && dark < image.width() / 2) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

class MenusScreen : public ComposerFixture
{
protected:
    void SetUp() override
    {
        ComposerFixture::SetUp();
        testsupport::StandIn::shared();
    }

    MenusState *open(const QVariantMap &arguments = {}, const QString &baseUrl = {})
    {
        return openWith(arguments, baseUrl.isEmpty() ? ServiceClient()
                                                     : ServiceClient(SessionStore::instance(), baseUrl));
    }
    static void showActive(QWidget *w)
    {
        w->resize(560, 760);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    void addTipo(const QString &nombre)
    {
        MenuEdit *entry = m_state->tipoPlatoField();
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Delete);
        type(entry, nombre);
        click(m_state->addTipoPlatoButton());
    }
    // Types a dish into the add-dish row of `typedAt` and presses "AÑADIR PLATO" of `addedAt`.
    void addPlato(int typedAt, int addedAt, const QString &nombre, const QString &precio)
    {
        for (auto [field, text] : {std::pair{m_state->item(typedAt)->platoNombre(), nombre},
                                   std::pair{m_state->item(typedAt)->platoPrecio(), precio}}) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            type(field, text);
        }
        click(m_state->item(addedAt)->addPlatoButton());
    }
};

TEST_F(MenusScreen, AddingTakesTheEntryFieldsAsTheyStand)
{
    MenusState *s = open();
    testsupport::LogCapture log;

    click(s->addTipoPlatoButton()); // nothing typed yet
    type(s->tipoPlatoField(), "Primeros");
    click(s->addTipoPlatoButton());
    // the entry is cleared by the addition: it is not added twice by mistake
    EXPECT_EQ(s->tipoPlatoField()->text(), "");
    type(s->tipoPlatoField(), "Primeros");
    click(s->addTipoPlatoButton());
    ASSERT_EQ(s->itemCount(), 3);
    EXPECT_EQ(nombres(s->menuRecord()["tiposPlato"]), QStringList({"", "Primeros", "Primeros"}));
    EXPECT_EQ(s->item(0)->nameField()->text(), "");
    EXPECT_EQ(s->item(2)->nameField()->text(), "Primeros");

    click(s->item(0)->addPlatoButton()); // both add-dish fields untouched
    // one pending dish for the whole screen: typed under the first type, added under the second; the
    // addition clears it wherever it was typed
    for (int twice = 0; twice < 2; ++twice) {
        type(s->item(0)->platoNombre(), "Sopa");
        type(s->item(0)->platoPrecio(), "4,50");
        click(s->item(1)->addPlatoButton());
        EXPECT_EQ(s->item(0)->platoNombre()->text(), "");
        EXPECT_EQ(s->item(0)->platoPrecio()->text(), "");
    }

    const Json expected = Json::parse(R"({"nombre":"","tiposPlato":[
        {"nombre":"","platos":[{"nombre":"","precio":""}]},
        {"nombre":"Primeros","platos":[{"nombre":"Sopa","precio":"4,50"},{"nombre":"Sopa","precio":"4,50"}]},
        {"nombre":"Primeros","platos":[]}]})");
    EXPECT_EQ(s->menuRecord().dump(), expected.dump());
    EXPECT_EQ(lineTexts(s->item(0)), QStringList({" | "}));
    EXPECT_EQ(lineTexts(s->item(1)), QStringList({" Sopa| 4,50", " Sopa| 4,50"}));
    EXPECT_EQ(s->item(2)->lineCount(), 0);
    // blank and repeated names are told apart by place for a screen reader; what shows stays
    EXPECT_EQ(accessibleNames(s),
              QStringList({"Nombre del tipo de plato 1", "Borrar tipo de plato 1",
                           "Borrar plato 1 de tipo de plato 1", "Nombre del plato para tipo de plato 1",
                           "Precio del plato para tipo de plato 1", "Añadir plato a tipo de plato 1",
                           "Nombre del tipo de plato 2", "Borrar tipo de plato Primeros (2)",
                           "Borrar plato Sopa (1) de Primeros (2)", "Borrar plato Sopa (2) de Primeros (2)",
                           "Nombre del plato para Primeros (2)", "Precio del plato para Primeros (2)",
                           "Añadir plato a Primeros (2)", "Nombre del tipo de plato 3",
                           "Borrar tipo de plato Primeros (3)", "Nombre del plato para Primeros (3)",
                           "Precio del plato para Primeros (3)", "Añadir plato a Primeros (3)"}));
    EXPECT_EQ(s->item(1)->borrar()->toolTip(), "Borrar");
    EXPECT_EQ(s->item(1)->line(0)->borrar()->toolTip(), "Borrar");
    EXPECT_EQ(s->item(1)->addPlatoButton()->toolTip(), "AÑADIR PLATO");
    EXPECT_EQ(s->tipoPlatoField()->text(), "");
    // each added dish writes the whole record, in its text form
    ASSERT_EQ(log.console().size(), 3);
    EXPECT_EQ(log.console().last(), textForm(expected));
    EXPECT_EQ(log.console().first(), "{nombre: , tiposPlato: [{nombre: , platos: [{nombre: , precio: }]}, "
                                     "{nombre: Primeros, platos: []}, {nombre: Primeros, platos: []}]}");
}

TEST_F(MenusScreen, AfterDeletingTheFirstTypeEachControlActsOnWhatStandsBesideIt)
{
    MenusState *s = open();
    for (const char *tipo : {"Entrantes", "Primeros", "Segundos"})
        addTipo(tipo);
    addPlato(0, 0, "Croquetas", "6");
    addPlato(1, 1, "Sopa", "4");
    addPlato(1, 1, "Gazpacho", "5");
    addPlato(2, 2, "Merluza", "12");
    addPlato(2, 2, "Pollo", "10");

    EXPECT_EQ(s->item(2)->line(1)->borrar()->accessibleName(), "Borrar plato Pollo de Segundos");
    EXPECT_EQ(s->item(1)->platoPrecio()->accessibleName(), "Precio del plato para Primeros");

    click(s->item(0)->borrar());
    ASSERT_EQ(s->itemCount(), 2);
    EXPECT_EQ(nombres(s->menuRecord()["tiposPlato"]), QStringList({"Primeros", "Segundos"}));
    // the names move with the places
    EXPECT_EQ(s->item(1)->nameField()->accessibleName(), "Nombre del tipo de plato 2");
    EXPECT_EQ(s->item(1)->addPlatoButton()->accessibleName(), "Añadir plato a Segundos");
    EXPECT_EQ(s->item(0)->nameField()->text(), "Primeros");
    EXPECT_EQ(s->item(1)->nameField()->text(), "Segundos");
    EXPECT_EQ(lineTexts(s->item(1)), QStringList({" Merluza| 12", " Pollo| 10"}));

    testsupport::LogCapture log;
    type(s->item(0)->nameField(), " platos");
    EXPECT_EQ(nombres(s->menuRecord()["tiposPlato"]), QStringList({"Primeros platos", "Segundos"}));
    // and with the name as it is typed
    EXPECT_EQ(s->item(0)->borrar()->accessibleName(), "Borrar tipo de plato Primeros platos");
    EXPECT_EQ(s->item(0)->line(1)->borrar()->accessibleName(), "Borrar plato Gazpacho de Primeros platos");
    EXPECT_EQ(log.console().size(), 7); // the record after each keystroke
    EXPECT_EQ(log.console().last(), textForm(s->menuRecord()));

    click(s->item(0)->line(1)->borrar());
    click(s->item(1)->line(0)->borrar());
    EXPECT_EQ(nombres(s->menuRecord()["tiposPlato"][0]["platos"]), QStringList({"Sopa"}));
    EXPECT_EQ(nombres(s->menuRecord()["tiposPlato"][1]["platos"]), QStringList({"Pollo"}));
    EXPECT_EQ(lineTexts(s->item(0)), QStringList({" Sopa| 4"}));
    EXPECT_EQ(lineTexts(s->item(1)), QStringList({" Pollo| 10"}));
    // the remaining line of the second type still deletes its own dish, and dishes go with their type
    type(s->precioField(), "15");
    addPlato(1, 1, "Flan", "3");
    // the line after a delete, with a member after the list
    EXPECT_EQ(log.console().last(), textForm(s->menuRecord()));
    click(s->item(1)->line(0)->borrar());
    EXPECT_EQ(lineTexts(s->item(1)), QStringList({" Flan| 3"}));
    click(s->item(0)->borrar());
    EXPECT_EQ(s->menuRecord()["tiposPlato"].dump(),
              R"([{"nombre":"Segundos","platos":[{"nombre":"Flan","precio":"3"}]}])");
    EXPECT_EQ(s->item(0)->nameField()->text(), "Segundos");
}

TEST_F(MenusScreen, AddDishHintsAreDrawnSmallerThanTheTopFieldsHints)
{
    MenusState *s = open();
    click(s->addTipoPlatoButton());
    // drawn at 12 against 14: both hints run from a capital's top to a descender's foot
    const int top = hintInkHeight(s->nombreField());
    const int dish = hintInkHeight(s->item(0)->platoNombre());
    ASSERT_GT(dish, 0);
    EXPECT_LT(dish, top);
    EXPECT_NEAR(double(dish) / top, 12.0 / 14.0, 0.1);
}

TEST_F(MenusScreen, PriceJoinsTheRecordWhenTypedAndTheTitleFollowsTheName)
{
    MenusState *s = open();
    EXPECT_EQ(s->menuRecord().dump(), R"({"nombre":"","tiposPlato":[]})");
    type(s->nombreField(), "Menu");
    EXPECT_EQ(s->titleLabel()->text(), "Menu");
    QTest::sendKeyEvent(QTest::Click, s->nombreField(), Qt::Key_unknown, QStringLiteral("ú"), {});
    EXPECT_EQ(s->titleLabel()->text(), "Menuú");
    QTest::keyClick(s->nombreField(), Qt::Key_Backspace);
    EXPECT_EQ(s->titleLabel()->text(), "Menu");
    EXPECT_FALSE(s->menuRecord().contains("precio"));

    type(s->precioField(), "9");
    QTest::keyClick(s->precioField(), Qt::Key_Backspace);
    EXPECT_EQ(s->menuRecord().dump(), R"({"nombre":"Menu","tiposPlato":[],"precio":""})");
}

TEST_F(MenusScreen, TypingKeepsFocusCursorWidgetsAndScroll)
{
    MenusState *s = open();
    for (int i = 0; i < 30; ++i) {
        s->addTipoPlato(QStringLiteral("tipo%1").arg(i));
        for (int j = 0; j < 3; ++j)
            s->addPlatos(i, Json{{"nombre", "plato"}, {"precio", "1"}});
    }
    s->setMensajePdfCreated(QtFuture::makeReadyFuture(Json{{"status", "success"}, {"mensaje", "hecho"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s->dateRow()->isHidden(); }, 5000));

    TipoPlatoItem *item = s->item(20);
    QCoreApplication::processEvents();
    s->tiposScroll()->ensureWidgetVisible(item->platoNombre());
    QCoreApplication::processEvents();
    const int scroll = s->tiposScroll()->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    const std::vector<std::pair<const char *, MenuEdit *>> fields = {
        {"menu name", s->nombreField()},          {"menu price", s->precioField()},
        {"dish-type entry", s->tipoPlatoField()}, {"date", s->fechaField()},
        {"dish-type name", item->nameField()},    {"dish name", item->platoNombre()},
        {"dish price", item->platoPrecio()},
    };
    for (auto [what, field] : fields) {
        SCOPED_TRACE(what);
        field->setFocus();
        field->setText(QStringLiteral("abcd"));
        field->setCursorPosition(2);
        type(field, "XY");
        EXPECT_EQ(field->text(), "abXYcd");
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->cursorPosition(), 4);
        EXPECT_EQ(s->tiposScroll()->verticalScrollBar()->value(), scroll);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(s->item(20), item);
    EXPECT_EQ(s->itemCount(), 30);
    EXPECT_EQ(textMember(s->menuRecord()["tiposPlato"][20], "nombre"), "abXYcd");
    EXPECT_EQ(textMember(s->menuRecord(), "fecha"), "abXYcd");
    EXPECT_EQ(s->tiposScroll()->verticalScrollBar()->value(), scroll);
}

TEST_F(MenusScreen, RepliesShowTheMessageAndBringAFreshDateRow)
{
    ScriptedService service({R"({"status":"success","mensaje":"Enviado"})",
                             R"({"status":"success","mensaje":""})",
                             R"({"status":"error","mensaje":"Sin permiso"})", "esto no es JSON"});
    MenusState *s = open({}, service.baseUrl()); // opened without idbar
    testsupport::LogCapture log;
    EXPECT_TRUE(s->messageLabel()->isHidden());
    EXPECT_TRUE(s->dateRow()->isHidden());
    EXPECT_TRUE(s->sendButton()->isVisible());

    click(s->sendButton());
    EXPECT_TRUE(log.console().contains("{nombre: , tiposPlato: [], fecha: , idBar: null}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->messageLabel()->isVisible(); }, 10000));
    EXPECT_EQ(service.bodies().value(0), R"({"nombre":"","tiposPlato":[],"fecha":"","idBar":null})");
    EXPECT_EQ(s->messageLabel()->text(), "Enviado ");
    EXPECT_TRUE(s->fechaField()->isVisible());
    EXPECT_EQ(s->fechaField()->text(), "");
    const QStringList console = log.console();
    EXPECT_EQ(console.mid(console.indexOf("controller: ")),
              QStringList({"controller: ", "{nombre: , tiposPlato: [], fecha: , idBar: null}"}));

    // a date in any form goes out as typed; an empty message hides the row
    type(s->fechaField(), "1 de mayo");
    click(s->publicarButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->dateRow()->isHidden(); }, 10000));
    EXPECT_EQ(service.bodies().value(1), R"({"nombre":"","tiposPlato":[],"fecha":"1 de mayo","idBar":null})");
    EXPECT_TRUE(s->messageLabel()->isHidden());

    // the price typed now joins after the members the send button set; a failure brings the row back empty
    type(s->precioField(), "12");
    click(s->sendButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->dateRow()->isVisible(); }, 10000));
    EXPECT_EQ(service.bodies().value(2),
              R"({"nombre":"","tiposPlato":[],"fecha":"","idBar":null,"precio":"12"})");
    EXPECT_EQ(s->messageLabel()->text(), "Sin permiso ");
    EXPECT_EQ(s->fechaField()->text(), "");

    // a reply that is not JSON only writes the console; the screen keeps what it shows
    log.clear();
    click(s->publicarButton());
    const auto failed = [&] {
        return log.console().filter(QRegularExpression("^service call /getPdf failed")).size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed() == 1; }, 10000));
    QTest::qWait(50);
    EXPECT_FALSE(log.console().contains("controller: "));
    EXPECT_EQ(s->mensajeText(), "Sin permiso");
    EXPECT_TRUE(s->dateRow()->isVisible());
}

// The whole journey on the stand-in: compose three dish types, send, find the PDF, publish with a date.
TEST_F(MenusScreen, ComposeSendAndPublishAgainstTheService)
{
    testsupport::StandIn &service = testsupport::StandIn::shared();
    const QString email = testsupport::uniqueEmail(QStringLiteral("menus"));
    const Json user = service.signIn(email, service.registerAccount(email));
    const QString token = textMember(user, "token");
    const QFuture<void> saved =
        SessionStore::instance().saveLogin(token, user, SessionStore::instance().generation());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 10000));
    const Json bar = service.post(QStringLiteral("/registrobar"),
                                  Json{{"nombre", "Bar Pepe"},
                                       {"tel", "915550000"},
                                       {"address", "Calle Mayor 1"},
                                       {"cp", "28013"},
                                       {"provincia", "Madrid"},
                                       {"municipio", "Madrid"},
                                       {"iduser", user["_id"]}},
                                  token);
    const QString idBar = textMember(bar["bares"][0], "_id");
    ASSERT_FALSE(idBar.isEmpty());

    Navigator navigator(routeTable());
    showActive(&navigator);
    auto *s = qobject_cast<MenusState *>(navigator.pushNamed(QStringLiteral("menus"), {{"idbar", idBar}}));
    ASSERT_NE(s, nullptr);
    testsupport::LogCapture log;
    const auto replies = [&] { return log.console().count(QStringLiteral("controller: ")); };

    click(s->sendButton());
    EXPECT_TRUE(log.console().contains("{nombre: , tiposPlato: [], fecha: , idBar: " + idBar + "}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies() == 1; }, 10000));
    EXPECT_TRUE(s->dateRow()->isVisible());
    EXPECT_EQ(s->fechaField()->text(), "");
    EXPECT_TRUE(s->messageLabel()->text().contains(email));

    type(s->nombreField(), "Menu del dia");
    type(s->precioField(), "15");
    const std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> carta = {
        {"Primeros", {{"Sopa castellana", "5"}, {"Ensalada mixta", "4"}}},
        {"Segundos", {{"Merluza a la plancha", "12"}}},
        {"Postres", {{"Flan casero", "3"}, {"Fruta", "2"}}},
    };
    for (size_t i = 0; i < carta.size(); ++i) {
        type(s->tipoPlatoField(), carta[i].first);
        click(s->addTipoPlatoButton());
        s->tipoPlatoField()->clear();
        for (const auto &[nombre, precio] : carta[i].second) {
            TipoPlatoItem *item = s->item(int(i));
            item->platoNombre()->clear();
            item->platoPrecio()->clear();
            type(item->platoNombre(), nombre);
            type(item->platoPrecio(), precio);
            click(item->addPlatoButton());
        }
    }
    const QDir outbox(service.outbox());
    const QStringList pdfsBefore = outbox.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    click(s->sendButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies() == 2; }, 10000));
    QStringList pdfs = outbox.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pdfs.size(), pdfsBefore.size() + 1);

    type(s->fechaField(), "2030-05-01");
    click(s->publicarButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies() == 3; }, 10000));
    EXPECT_TRUE(s->messageLabel()->text().startsWith("Menú publicado para el 2030-05-01"));
    EXPECT_EQ(log.console().last(), textForm(s->menuRecord()));
    EXPECT_TRUE(log.console().last().contains("fecha: 2030-05-01, idBar: " + idBar));

    // the service refuses a date in another form; its message shows and the row stays
    s->fechaField()->clear();
    type(s->fechaField(), "01/05/2030");
    click(s->publicarButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies() == 4; }, 10000));
    EXPECT_EQ(s->messageLabel()->text(), "La fecha debe tener la forma AAAA-MM-DD ");
    EXPECT_TRUE(s->dateRow()->isVisible());

    // send after publish: fecha is "" again while the date field keeps the typed date
    click(s->sendButton());
    EXPECT_TRUE(log.console().last().contains("fecha: , idBar: " + idBar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies() == 5; }, 10000));
    EXPECT_EQ(s->fechaField()->text(), "01/05/2030");
    EXPECT_EQ(textMember(s->menuRecord(), "fecha"), "");

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed: the PDF's text was not checked";
    QProcess extract;
    extract.start(pdftotext, {outbox.filePath(pdfs.last()), QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(10000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    for (const char *expected : {"Menu del dia", "Primeros", "Sopa castellana", "Ensalada mixta", "Segundos",
                                 "Merluza a la plancha", "Postres", "Flan casero", "Fruta"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " is not in the PDF:\n"
                                                            << text.toStdString();
}

} // namespace
