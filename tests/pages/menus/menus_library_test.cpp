// Menus kept on this computer: the composer's draft and the sent menus, driven through the composer's
// widgets against a scripted service, with the files in the run's own test data folder.
#include "pages/menus/composer_fixture.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menus.h"
#include "providers/app_services.h"
#include "providers/menu_library.h"
#include "providers/scripted_server.h"
#include "support/log_capture.h"
#include "support/printing.h"
#include "support/services.h"
#include "support/typing.h"
#include "utils/icons.h"
#include "utils/widgets.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using menus::TipoPlatoItem;

namespace {

using testsupport::click;
using testsupport::retype;

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Permissions that anyone but the owner has.
QFileDevice::Permissions othersMay(const QString &path)
{
    return QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

QStringList comboItems(QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

class MenuLibraryScreen : public ComposerFixture
{
protected:
    // Presses `button` and waits for the service's reply to reach the screen.
    void sendWith(QAbstractButton *button)
    {
        const QString reply = QStringLiteral("recibido %1").arg(m_server.received().size() + 1);
        click(button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_state->mensajeText() == reply; }, 10000));
    }
    void compose(const QString &nombre, const QString &precio,
                 const std::vector<std::pair<QString, QStringList>> &carta)
    {
        retype(m_state->nombreField(), nombre);
        retype(m_state->precioField(), precio);
        for (const auto &[tipo, platos] : carta) {
            retype(m_state->tipoPlatoField(), tipo);
            click(m_state->addTipoPlatoButton());
            TipoPlatoItem *item = m_state->item(m_state->itemCount() - 1);
            for (const QString &plato : platos) {
                retype(item->platoNombre(), plato);
                retype(item->platoPrecio(), QString::number(plato.size()));
                click(item->addPlatoButton());
            }
        }
    }
};

TEST_F(MenuLibraryScreen, TheDraftSurvivesClosingAndComesBackForItsOwnBarOnly)
{
    MenusState *s = open("bar-a");
    EXPECT_TRUE(s->reuseRow()->isHidden());
    compose("Menu del dia", "15", {{"Primeros", {"Sopa", "Ensalada"}}, {"Segundos", {"Merluza"}}});
    // kept while the composer is still open, so a crash loses at most the last second
    const QString file = MenuLibrary(Json("bar-a")).path();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileBytes(file).contains("Merluza"); }, 5000));
    EXPECT_EQ(othersMay(file), QFileDevice::Permissions());
    EXPECT_EQ(othersMay(MenuLibrary::folder()), QFileDevice::Permissions());
    // and the last change is kept when the composer closes
    retype(s->precioField(), "15,50");
    const Json composed = s->menuRecord();

    // opening and closing without a change leaves the draft as it is
    s = open("bar-a");
    s = open("bar-a");
    ASSERT_TRUE(s->reuseRow()->isVisible());
    EXPECT_TRUE(s->draftLabel()->text().startsWith("Borrador del "));
    EXPECT_FALSE(s->sentMenus()->isVisible());
    EXPECT_EQ(s->menuRecord().dump(), R"({"nombre":"","tiposPlato":[]})"); // nothing filled until asked

    s->recuperarButton()->setFocus();
    QTest::keyClick(s->recuperarButton(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->menuRecord().dump(), composed.dump());
    EXPECT_EQ(s->nombreField()->text(), "Menu del dia");
    EXPECT_EQ(s->precioField()->text(), "15,50");
    EXPECT_EQ(s->titleLabel()->text(), "Menu del dia");
    ASSERT_EQ(s->itemCount(), 2);
    EXPECT_EQ(s->item(1)->nameField()->text(), "Segundos");
    EXPECT_EQ(s->item(0)->line(1)->nombre()->text(), " Ensalada");
    EXPECT_TRUE(s->reuseRow()->isHidden());

    s = open("bar-b");
    EXPECT_TRUE(s->reuseRow()->isHidden());
    EXPECT_FALSE(QFile::exists(MenuLibrary(Json("bar-b")).path()));
}

TEST_F(MenuLibraryScreen, SentMenusAreListedNewestFirstTenAtMostEachOnce)
{
    MenusState *s = open("bar-c");
    compose("Menu 1", "10", {{"Primeros", {"Sopa"}}});
    sendWith(s->sendButton());
    for (int n = 2; n <= 11; ++n) {
        retype(s->nombreField(), QStringLiteral("Menu %1").arg(n));
        sendWith(s->sendButton());
    }
    // the same content again, now published: listed once, first, with the date it went out for
    retype(s->nombreField(), "Menu 5");
    sendWith(s->sendButton());
    QTest::keyClicks(s->fechaField(), "2026-12-17");
    sendWith(s->publicarButton());

    s = open("bar-c");
    ASSERT_TRUE(s->reuseRow()->isVisible());
    EXPECT_FALSE(s->draftLabel()->isVisible()); // the draft is what went out last
    const QString today = QDate::currentDate().toString("dd/MM ");
    QStringList expected = {today + "Menu 5"};
    for (int n : {11, 10, 9, 8, 7, 6, 4, 3, 2})
        expected << today + QStringLiteral("Menu %1").arg(n);
    EXPECT_EQ(comboItems(s->sentMenus()), expected);

    const QFuture<MenuShelf> shelf = MenuLibrary(Json("bar-c")).read();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shelf.isFinished(); }, 10000));
    EXPECT_EQ(shelf.result().sent.front().fecha, "2026-12-17");
    EXPECT_EQ(shelf.result().sent.at(1).fecha, "");

    s->sentMenus()->setFocus();
    QTest::keyClick(s->sentMenus(), Qt::Key_Down);
    ASSERT_EQ(s->sentMenus()->currentText(), today + "Menu 11");
    click(s->usarButton());
    EXPECT_EQ(
        s->menuRecord().dump(),
        R"({"nombre":"Menu 11","tiposPlato":[{"nombre":"Primeros","platos":[{"nombre":"Sopa","precio":"4"}]}],"precio":"10"})");
    EXPECT_TRUE(s->reuseRow()->isHidden());
}

TEST_F(MenuLibraryScreen, AMenuUsedAgainSendsWhatTypingItByHandSends)
{
    MenusState *s = open("bar-d");
    compose("Menu del dia", "", {{"Primeros", {"Sopa", "Gazpacho"}}, {"", {""}}, {"Postres", {}}});
    retype(s->precioField(), "12,50"); // the price joins after the dish types
    sendWith(s->sendButton());
    const QByteArray byHand = m_server.received().back().body;

    s = open("bar-d");
    compose("otro", "", {{"Entrantes", {"Croquetas"}}}); // replaced by the menu that is used
    click(s->usarButton());
    sendWith(s->sendButton());
    EXPECT_EQ(m_server.received().back().body, byHand);
    EXPECT_EQ(s->item(0)->lineCount(), 2);
    EXPECT_EQ(s->itemCount(), 3);
}

// A long menu used again shows its first dish types at once and builds the others between events.
TEST_F(MenuLibraryScreen, ALongMenuUsedAgainCanBeEditedWhileItsListIsStillBuilding)
{
    Json menu = Json{{"nombre", "Carta"}, {"tiposPlato", Json::array()}};
    for (int i = 1; i <= 30; ++i)
        menu["tiposPlato"].push_back(
            Json{{"nombre", "Tipo " + std::to_string(i)},
                 {"platos", Json::array({Json{{"nombre", "Plato"}, {"precio", "1"}}})}});
    for (bool editAtOnce : {false, true}) {
        SCOPED_TRACE(editAtOnce ? "edited at once" : "left to build");
        MenusState *s = open("bar-e");
        s->useMenu(menu);
        EXPECT_EQ(s->menuRecord()["tiposPlato"].size(), 30u);
        ASSERT_GE(s->itemCount(), 1);
        Json expected = menu["tiposPlato"];
        if (editAtOnce) { // a dish type shown, one not shown yet, and one more at the end
            click(s->item(0)->borrar());
            s->deltipoPlato(20);
            s->addTipoPlato("Postres");
            expected.erase(0);
            expected.erase(20);
            expected.push_back(Json{{"nombre", "Postres"}, {"platos", Json::array()}});
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s->buildingItems(); }, 10000));
        EXPECT_EQ(s->menuRecord()["tiposPlato"].dump(), expected.dump());
        ASSERT_EQ(s->itemCount(), int(expected.size()));
        for (int i = 0; i < s->itemCount(); ++i) {
            EXPECT_EQ(s->item(i)->nameField()->text(),
                      toQString(expected[size_t(i)]["nombre"].get<std::string>()));
            EXPECT_EQ(s->item(i)->lineCount(), int(expected[size_t(i)]["platos"].size()));
        }
    }
}

TEST_F(MenuLibraryScreen, ABadFileIsSetAsideAndTheComposerWorksWithoutIt)
{
    const QByteArray good =
        R"({"borrador":{"guardado":"2026-12-16T08:00:00.000Z","menu":{"nombre":"x","tiposPlato":[]}},"enviados":[]})";
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool folder = false;    // a folder stands where the file should be
        bool badExists = false; // an earlier bad file is already set aside
    } cases[] = {
        {"empty", ""},
        {"truncated", good.left(good.size() / 2), false, true},
        {"not JSON", "\xff\xfe garbage"},
        {"a list", "[]"},
        {"dish without price",
         R"({"enviados":[{"enviado":"2026-12-16T08:00:00Z","fecha":"","menu":{"nombre":"x","tiposPlato":[{"nombre":"a","platos":[{"nombre":"b"}]}]}}]})"},
        {"a date that is not one",
         R"({"borrador":{"guardado":"ayer","menu":{"nombre":"x","tiposPlato":[]}}})"},
        {"deeply nested", QByteArray(200000, '[') + QByteArray(200000, ']')},
        {"unreadable", "", true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = QStringLiteral("bad-%1").arg(++n);
        const QString path = MenuLibrary(Json(toStd(id))).path();
        if (c.folder)
            QDir().mkpath(path);
        else
            writeFile(path, c.bytes);
        if (c.badExists)
            writeFile(path + ".bad", "older");
        const QString setAside = path + (c.badExists ? ".1.bad" : ".bad");

        testsupport::LogCapture log;
        MenusState *s = open(id);
        EXPECT_TRUE(s->reuseRow()->isHidden());
        const QStringList lines = log.console().filter(QRegularExpression("^menu library: "));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.front().endsWith("set aside as " + setAside)) << lines.front().toStdString();
        EXPECT_TRUE(QFileInfo::exists(setAside));
        EXPECT_EQ(fileBytes(setAside), c.bytes); // a folder reads as nothing, like the empty file

        // the composer goes on as for a bar with nothing kept, and keeps a new draft in a sound file
        compose("Nuevo", "9", {{"Primeros", {"Sopa"}}});
        s = open(id);
        EXPECT_TRUE(s->draftLabel()->isVisible());
        EXPECT_EQ(fileBytes(path + ".bad"), c.badExists ? QByteArray("older") : c.bytes);
    }
}

TEST(MenuLibraryFiles, AnIdNamesAFileInTheFolderAndNeverAPath)
{
    const struct
    {
        Json id;
        QString name;
    } cases[] = {
        {"64f1c0ffee_AB-9", "bar-64f1c0ffee_AB-9.json"},
        {"../../.ssh/id", "bar-%2E%2E%2F%2E%2E%2F%2Essh%2Fid.json"},
        {"a b~c\\d:", "bar-a%20b%7Ec%5Cd%3A.json"},
        {"caña", "bar-ca%C3%B1a.json"},
        {"", "bar-.json"},
        {42, "bar-42.json"},
        {nullptr, "sin-bar.json"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MenuLibrary::fileName(c.id), c.name) << c.id.dump();
        EXPECT_EQ(QFileInfo(MenuLibrary(c.id).path()).path(), MenuLibrary::folder());
    }
    // a very long id is named by its hash, short enough for any file system
    const QString longName = MenuLibrary::fileName(std::string(3000, '/'));
    EXPECT_TRUE(QRegularExpression("^barh-[0-9a-f]{64}\\.json$").match(longName).hasMatch())
        << longName.toStdString();
    EXPECT_NE(longName, MenuLibrary::fileName(std::string(2999, '/')));
}

// The bar's page languages live in its file beside the menus: kept across the menus' own changes,
// and a member this client did not write never costs the menus.
TEST(MenuLibraryFiles, PageLanguagesAreKeptBesideTheMenus)
{
    QStandardPaths::setTestModeEnabled(true);
    AppServices::instance().settleLibrary();
    const auto shelfOf = [](const MenuLibrary &library) {
        const QFuture<MenuShelf> read = library.read();
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 10000));
        return read.result();
    };
    const MenuLibrary library(Json("idiomas"));
    QFile::remove(library.path());
    const Json menu = {{"nombre", "Carta"}, {"tiposPlato", Json::array()}};
    library.setLanguages({{"ca", "en"}, "ca"});
    library.saveDraft(menuOf(menu), QDateTime::currentDateTimeUtc());
    library.addSent(menuOf(menu), QDateTime::currentDateTimeUtc());
    MenuShelf shelf = shelfOf(library);
    EXPECT_EQ(shelf.languages, PageLanguages({{"ca", "en"}, "ca"}));
    EXPECT_EQ(shelf.sent.size(), 1u);
    library.setLanguages({});
    shelf = shelfOf(library);
    EXPECT_EQ(shelf.languages, PageLanguages());
    EXPECT_TRUE(shelf.draft.has_value());
    EXPECT_FALSE(fileBytes(library.path()).contains("idiomas")); // nothing chosen, nothing written

    for (const QByteArray &idiomas :
         {QByteArray(R"("idiomas":"ca")"), QByteArray(R"("idiomas":{"elegidos":[1,"en"],"rechazado":3})")}) {
        SCOPED_TRACE(idiomas.toStdString());
        writeFile(
            library.path(),
            R"({"enviados":[{"enviado":"2026-12-16T08:00:00.000Z","fecha":"","menu":{"nombre":"x","tiposPlato":[]}}],)" +
                idiomas + "}");
        shelf = shelfOf(library);
        EXPECT_EQ(shelf.sent.size(), 1u);
        EXPECT_FALSE(QFile::exists(library.path() + ".bad"));
        EXPECT_EQ(shelf.languages.declined, "");
    }
    EXPECT_EQ(shelf.languages.chosen, QStringList{"en"});
}

// Two clients open at once on the same bar: each one's drafts and sent menus survive the other's.
TEST(MenuLibraryFiles, TwoProcessesWritingOneBarsFileKeepBothMenus)
{
    QStandardPaths::setTestModeEnabled(true);
    const Json id = "compartido";
    AppServices::instance().settleLibrary();
    QFile::remove(MenuLibrary(id).path());
    QProcess writers[2];
    const char *tags[] = {"Ana", "Eva"};
    for (int w = 0; w < 2; ++w)
        writers[w].start(QStringLiteral(LIBRARY_WRITER),
                         {QCoreApplication::organizationName(), QCoreApplication::applicationName(),
                          QStringLiteral("compartido"), tags[w], QStringLiteral("5")});
    for (QProcess &writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(60000));
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    }

    const QFuture<MenuShelf> read = MenuLibrary(id).read();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 10000));
    QStringList sent;
    for (const SentMenu &m : read.result().sent)
        sent << m.menu.nombre;
    sent.sort();
    EXPECT_EQ(sent, QStringList({"Ana 0", "Ana 1", "Ana 2", "Ana 3", "Ana 4", "Eva 0", "Eva 1", "Eva 2",
                                 "Eva 3", "Eva 4"}));
    EXPECT_TRUE(read.result().draft.has_value());
}

model::Menu plainMenu(const char *nombre)
{
    model::Menu menu;
    menu.nombre = QString::fromUtf8(nombre);
    return menu;
}

MenuShelf shelfOf(const MenuLibrary &library)
{
    const QFuture<MenuShelf> read = library.read();
    EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 10000));
    return read.result();
}

// A computer whose clock ran ahead and was then put right: what was saved after the correction is
// what counts, for the draft and for whether it is offered over the last sent menu; the stamps stay.
TEST(MenuLibraryFiles, TheLatestSaveCountsWhateverTheClockSaid)
{
    QStandardPaths::setTestModeEnabled(true);
    AppServices::instance().settleLibrary();
    const MenuLibrary library(Json("reloj"));
    QFile::remove(library.path());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime ahead = now.addDays(3);

    library.saveDraft(plainMenu("adelantado"), ahead);
    library.saveDraft(plainMenu("corregido"), now);
    MenuShelf shelf = shelfOf(library);
    EXPECT_EQ(shelf.draft->nombre, QStringLiteral("corregido"));
    EXPECT_EQ(shelf.draftSavedAt.toMSecsSinceEpoch(), now.toMSecsSinceEpoch());

    library.addSent(plainMenu("enviado"), ahead);
    library.saveDraft(plainMenu("después"), now);
    shelf = shelfOf(library);
    EXPECT_EQ(shelf.draft->nombre, QStringLiteral("después"));
    EXPECT_TRUE(shelf.offersDraft());
}

// The window closed while a change waited to be tried again: it is tried once more before the
// process ends, or one console line names the bar whose menu could not be kept.
TEST(MenuLibraryFiles, AtQuitAChangeWaitingForItsRetryIsWrittenOrNamed)
{
    QStandardPaths::setTestModeEnabled(true);
    for (const bool putRight : {true, false}) {
        SCOPED_TRACE(putRight ? "the folder is back before quitting" : "the folder is still missing");
        AppServices::instance().settleLibrary();
        const QString folder = MenuLibrary::folder();
        QDir(folder).removeRecursively();
        writeFile(folder, "a file where the folder goes"); // every change fails until it is gone
        const MenuLibrary library(Json("al-cerrar"));

        testsupport::LogCapture log;
        library.saveDraft(plainMenu("último"), QDateTime::currentDateTimeUtc());
        // from here on the event loop never turns again, as after the window closed
        library.read().waitForFinished(); // the first try is over
        if (putRight)
            QFile::remove(folder);
        testsupport::restartServices();
        const QStringList lines = log.console().filter(QRegularExpression("^menu library: "));
        QFile::remove(folder);

        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.front().endsWith("written again later")) << lines.front().toStdString();
        if (putRight) {
            EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
            EXPECT_EQ(shelfOf(library).draft->nombre, QStringLiteral("último"));
        } else {
            ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines.back().startsWith("menu library: the draft of bar al-cerrar could not be kept"))
                << lines.back().toStdString();
        }
    }
}

} // namespace
