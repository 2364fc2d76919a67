// Dishes remembered from the bar's kept menus, and the allergen marks of each dish: driven through the
// composer's widgets against a scripted service, with the library in the run's own test data folder.
#include "pages/menus/allergen_picker.h"
#include "pages/menus/composer_fixture.h"
#include "pages/menus/dish_memory.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menus.h"
#include "providers/app_services.h"
#include "providers/menu_library.h"
#include "providers/scripted_server.h"
#include "support/printing.h"
#include "support/typing.h"
#include "utils/icons.h"
#include "utils/widgets.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using menus::TipoPlatoItem;

namespace {

using testsupport::click;
using testsupport::retype;
using testsupport::type;

Json plato(const char *nombre, const char *precio, std::vector<const char *> marks = {})
{
    Json p{{"nombre", nombre}, {"precio", precio}};
    if (!marks.empty())
        p["alergenos"] = marks;
    return p;
}

Json carta(const char *nombre, std::vector<std::pair<const char *, Json>> tipos)
{
    Json menu{{"nombre", nombre}, {"tiposPlato", Json::array()}, {"precio", "15"}};
    for (auto &[tipo, platos] : tipos)
        menu["tiposPlato"].push_back(Json{{"nombre", tipo}, {"platos", platos}});
    return menu;
}

QStringList proposals(QCompleter *completer)
{
    QStringList out;
    if (!completer || !completer->popup()->isVisible())
        return out;
    for (int r = 0; r < completer->completionModel()->rowCount(); ++r)
        out << completer->completionModel()->index(r, 0).data().toString();
    return out;
}

// A key where a person's key goes: to the pop-up list while it shows (it passes typing on to the field).
void press(QCompleter *completer, QWidget *field, Qt::Key key)
{
    QWidget *popup = completer ? completer->popup() : nullptr;
    QTest::keyClick(popup && popup->isVisible() ? popup : field, key);
}

// What a screen reader is saying now: the notification showing in the window (each message hides the
// one before).
QString said(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        if (i && i->role() == QAccessible::Notification && !i->state().invisible)
            return i->text(QAccessible::Name);
    }
    return {};
}

class DishesRemembered : public ComposerFixture
{
protected:
    // A bar with two sent menus and a newer draft: the draft's "Merluza a la plancha" is the one of
    // last time (14, gluten and fish), the older sent one's (12, fish) is not.
    static void keepThreeMenus(const QString &idBar)
    {
        const MenuLibrary library{Json(toStd(idBar))};
        const QDateTime now = QDateTime::currentDateTimeUtc();
        library.addSent(
            menuOf(carta("Lunes",
                         {{"Primeros", Json::array({plato("Sopa castellana", "5", {"Gluten"})})},
                          {"Segundos", Json::array({plato("Merluza a la plancha", "12", {"Pescado"})})}})),
            now.addDays(-2));
        library.addSent(
            menuOf(carta("Martes", {{"Segundos", Json::array({plato("Merluza en salsa verde", "13",
                                                                    {"Pescado", "Moluscos"})})},
                                    {"Postres", Json::array({plato("Flan", "3", {"Huevos", "Lácteos"})})}})),
            now.addDays(-1));
        library.saveDraft(
            menuOf(carta("Miércoles", {{"Primeros", Json::array({plato("Ensalada mixta", "4")})},
                                       {"Segundos", Json::array({plato("Merluza a la plancha", "14",
                                                                       {"Pescado", "Gluten"})})}})),
            now);
        AppServices::instance().settleLibrary();
    }

    // Opens the composer of `idBar`, once its kept menus have arrived unless `keptRead` is false.
    MenusState *open(const QString &idBar, bool keptRead = true)
    {
        return ComposerFixture::open(idBar, {}, keptRead);
    }
    TipoPlatoItem *addTipo(const QString &nombre)
    {
        retype(m_state->tipoPlatoField(), nombre);
        press(m_state->tipoPlatoField()->completer(), m_state->tipoPlatoField(), Qt::Key_Escape);
        click(m_state->addTipoPlatoButton());
        return m_state->item(m_state->itemCount() - 1);
    }
    // Presses the dish's allergen button and checks `marks` in the list it opens, by keyboard.
    void mark(TipoPlatoItem *item, int j, const QStringList &marks)
    {
        SCOPED_TRACE(QStringLiteral("dish %1, marks %2").arg(j).arg(marks.join(',')).toStdString());
        QAbstractButton *button = item->line(j)->alergenos();
        m_state->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_state.get()));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        menus::AllergenPicker *picker = m_state->allergenPicker();
        ASSERT_TRUE(picker && picker->isVisible());
        ASSERT_EQ(picker->accessibleName(), button->accessibleName());
        // Down from the first, Space where the state is not the one wanted
        for (QCheckBox *box : picker->boxes()) {
            ASSERT_EQ(picker->focusWidget(), box);
            if (marks.contains(box->accessibleName()) != box->isChecked())
                QTest::keyClick(box, Qt::Key_Space);
            QTest::keyClick(box, Qt::Key_Down);
        }
        QTest::keyClick(picker->focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(picker->isVisible());
        // the window's focus goes back to the button (offscreen, the window itself may stay inactive)
        EXPECT_EQ(m_state->focusWidget(), button);
    }
};

TEST_F(DishesRemembered, TypedTextProposesKeptNamesAnywhereIgnoringCaseAndAccentsNewestFirst)
{
    keepThreeMenus("bar-r");
    MenusState *s = open("bar-r");
    TipoPlatoItem *item = addTipo("Segundos");
    ASSERT_NE(s->platosCompleter(), nullptr);
    EXPECT_EQ(s->platosCompleter()->popup()->accessibleName(), "Platos anteriores");
    EXPECT_EQ(s->tiposCompleter()->popup()->accessibleName(), "Tipos de plato anteriores");

    const struct
    {
        const char *typed;
        QStringList platos;
    } dishes[] = {
        {"merl", {"Merluza a la plancha", "Merluza en salsa verde"}},
        {"MERLUZA", {"Merluza a la plancha", "Merluza en salsa verde"}},
        {"plancha", {"Merluza a la plancha"}},
        {"sálsa", {"Merluza en salsa verde"}},
        {"ÑA", {"Sopa castellana"}}, // as "na"
        {"a",
         {"Ensalada mixta", "Merluza a la plancha", "Merluza en salsa verde", "Flan", "Sopa castellana"}},
        {"castellana", {"Sopa castellana"}},
        {"xyz", {}},
    };
    for (const auto &c : dishes) {
        SCOPED_TRACE(c.typed);
        retype(item->platoNombre(), QString::fromUtf8(c.typed));
        EXPECT_EQ(proposals(s->platosCompleter()), c.platos);
        press(s->platosCompleter(), item->platoNombre(), Qt::Key_Escape);
        EXPECT_FALSE(s->platosCompleter()->popup()->isVisible());
    }
    const struct
    {
        const char *typed;
        QStringList tipos;
    } types[] = {
        {"seg", {"Segundos"}},
        {"PRI", {"Primeros"}},
        {"os", {"Primeros", "Segundos", "Postres"}},
    };
    for (const auto &c : types) {
        SCOPED_TRACE(c.typed);
        retype(s->tipoPlatoField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(proposals(s->tiposCompleter()), c.tipos);
        press(s->tiposCompleter(), s->tipoPlatoField(), Qt::Key_Escape);
    }
}

TEST_F(DishesRemembered, ChoosingFillsNameLastPriceAndMarksByKeyboard)
{
    keepThreeMenus("bar-c");
    MenusState *s = open("bar-c");

    // the dish type, chosen: Down enters the list, Return chooses
    retype(s->tipoPlatoField(), "seg");
    press(s->tiposCompleter(), s->tipoPlatoField(), Qt::Key_Down);
    press(s->tiposCompleter(), s->tipoPlatoField(), Qt::Key_Return);
    EXPECT_EQ(s->tipoPlatoField()->text(), "Segundos");
    click(s->addTipoPlatoButton());
    ASSERT_EQ(s->itemCount(), 1);
    EXPECT_EQ(textMember(s->menuRecord()["tiposPlato"][0], "nombre"), "Segundos");

    TipoPlatoItem *item = s->item(0);
    type(item->platoNombre(), "merl");
    press(s->platosCompleter(), item->platoNombre(), Qt::Key_Down);
    press(s->platosCompleter(), item->platoNombre(), Qt::Key_Return);
    EXPECT_FALSE(s->platosCompleter()->popup()->isVisible());
    EXPECT_EQ(item->platoNombre()->text(), "Merluza a la plancha");
    EXPECT_EQ(item->platoPrecio()->text(), "14");
    EXPECT_EQ(item->lineCount(), 0); // chosen, not added yet: the owner may still change it
    QTest::keyClick(item->platoNombre(), Qt::Key_Return);
    ASSERT_EQ(item->lineCount(), 1);
    EXPECT_EQ(s->menuRecord()["tiposPlato"][0]["platos"][0].dump(),
              R"({"nombre":"Merluza a la plancha","precio":"14","alergenos":["Gluten","Pescado"]})");
    ASSERT_NE(item->line(0)->marks(), nullptr);
    EXPECT_EQ(item->line(0)->marks()->text(), "GLU · PES");
    EXPECT_EQ(item->line(0)->marks()->accessibleName(), "Alérgenos: Gluten, Pescado");
    EXPECT_EQ(item->line(0)->alergenos()->accessibleName(), "Alérgenos de Merluza a la plancha");
    // the line's own stop says the dish whole
    EXPECT_EQ(item->line(0)->accessibleName(), "Merluza a la plancha, 14, Alérgenos: Gluten, Pescado");

    // the addition cleared the fields for the next dish
    EXPECT_TRUE(item->platoNombre()->text().isEmpty());
    EXPECT_TRUE(item->platoPrecio()->text().isEmpty());
    // a name changed after choosing is another dish: the marks stay with the one chosen
    retype(item->platoNombre(), "Merluza rebozada");
    press(s->platosCompleter(), item->platoNombre(), Qt::Key_Escape);
    retype(item->platoPrecio(), "14");
    click(item->addPlatoButton());
    EXPECT_EQ(s->menuRecord()["tiposPlato"][0]["platos"][1].dump(),
              R"({"nombre":"Merluza rebozada","precio":"14"})");
    EXPECT_EQ(item->line(1)->marks(), nullptr);
}

// Tab with the list of proposals open goes on to the price, and what is typed next lands there, also
// a key that reaches the list as it closes: a blind owner types on without waiting to hear where the
// focus is.
TEST_F(DishesRemembered, TabWithTheProposalsOpenGoesOnAndTheNextKeysFollow)
{
    keepThreeMenus("bar-t");
    MenusState *s = open("bar-t");
    // a dish type nothing kept proposes: no list of its own left open
    retype(s->tipoPlatoField(), "Cenas");
    click(s->addTipoPlatoButton());
    ASSERT_EQ(s->itemCount(), 1);
    TipoPlatoItem *item = s->item(0);
    item->platoNombre()->setFocus();
    type(item->platoNombre(), "merl");
    ASSERT_TRUE(s->platosCompleter()->popup()->isVisible());
    QWidget *list = s->platosCompleter()->popup();
    press(s->platosCompleter(), item->platoNombre(), Qt::Key_Tab);
    ASSERT_FALSE(list->isVisible());
    // the window system hides the list's window a moment after Qt does: a key typed at once still
    // comes to the list, then the rest to the focus
    QTest::keyClicks(list, QStringLiteral("9"));
    for (const char *key : {",", "5"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(key));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(item->platoNombre()->text(), "merl");
    EXPECT_EQ(item->platoPrecio()->text(), "9,5");
    EXPECT_EQ(QApplication::focusWidget(), item->platoPrecio());
}

// A clock that ran ahead and was put right: the menu kept after the correction is the latest, whatever
// its stamp says, and its dish is the one proposed.
TEST_F(DishesRemembered, AfterAClockCorrectionTheMenuKeptLastIsProposed)
{
    const MenuLibrary library{Json("bar-reloj")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    library.addSent(
        menuOf(
            carta("Ayer", {{"Segundos", Json::array({plato("Merluza a la plancha", "12", {"Pescado"})})}})),
        now.addDays(2));
    library.saveDraft(
        menuOf(carta("Hoy", {{"Segundos", Json::array({plato("Merluza a la plancha", "14", {"Gluten"})})}})),
        now);
    MenusState *s = open("bar-reloj");
    TipoPlatoItem *item = addTipo("Segundos");
    type(item->platoNombre(), "merl");
    press(s->platosCompleter(), item->platoNombre(), Qt::Key_Down);
    press(s->platosCompleter(), item->platoNombre(), Qt::Key_Return);
    EXPECT_EQ(item->platoPrecio()->text(), "14");
    click(item->addPlatoButton());
    EXPECT_EQ(s->menuRecord()["tiposPlato"][0]["platos"][0].dump(),
              R"({"nombre":"Merluza a la plancha","precio":"14","alergenos":["Gluten"]})");
}

// Qt hands a completer to a field only as the focus comes in: with the kept menus arriving while the
// focus is already in the second dish type's field, the list belonged to the first one's.
TEST_F(DishesRemembered, TheListServesTheFieldThatHasTheFocusAsTheKeptMenusArrive)
{
    keepThreeMenus("bar-f");
    // held, the library keeps the composer's read of the kept menus waiting
    QLockFile held(MenuLibrary(Json("bar-f")).path() + QStringLiteral(".lock"));
    ASSERT_TRUE(held.lock());
    MenusState *s = open("bar-f", false);
    TipoPlatoItem *primeros = addTipo("Primeros");
    TipoPlatoItem *segundos = addTipo("Segundos");
    segundos->platoNombre()->setFocus();
    ASSERT_TRUE(segundos->platoNombre()->hasFocus());
    ASSERT_EQ(s->platosCompleter(), nullptr);
    held.unlock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->platosCompleter() != nullptr; }, 10000));

    type(segundos->platoNombre(), "merl");
    EXPECT_EQ(proposals(s->platosCompleter()),
              QStringList({"Merluza a la plancha", "Merluza en salsa verde"}));
    // the list opens below the field typed in, and that field shows the proposal highlighted
    const QPoint under = segundos->platoNombre()->mapToGlobal(QPoint(0, segundos->platoNombre()->height()));
    EXPECT_LT((s->platosCompleter()->popup()->geometry().topLeft() - under).manhattanLength(), 8);
    press(s->platosCompleter(), segundos->platoNombre(), Qt::Key_Down);
    EXPECT_EQ(segundos->platoNombre()->text(), "Merluza a la plancha");
    press(s->platosCompleter(), segundos->platoNombre(), Qt::Key_Return);
    EXPECT_EQ(segundos->platoNombre()->text(), "Merluza a la plancha");
    EXPECT_EQ(segundos->platoPrecio()->text(), "14");
    EXPECT_EQ(primeros->platoNombre()->text(), "");
    EXPECT_EQ(primeros->platoPrecio()->text(), "");

    // and the first dish type's field, once the focus moves there
    primeros->platoNombre()->setFocus();
    type(primeros->platoNombre(), "sopa");
    press(s->platosCompleter(), primeros->platoNombre(), Qt::Key_Down);
    press(s->platosCompleter(), primeros->platoNombre(), Qt::Key_Return);
    EXPECT_EQ(primeros->platoNombre()->text(), "Sopa castellana");
    EXPECT_EQ(segundos->platoNombre()->text(), "Merluza a la plancha");
}

// What a screen reader is given to say for the composer's tools: how many are proposed, each
// proposal's place, what a choice filled in, each addition, each allergen as a check box and the
// dish's marks once the list closes.
TEST_F(DishesRemembered, ProposalsChoicesAdditionsAndMarksAreSaid)
{
    keepThreeMenus("bar-h");
    MenusState *s = open("bar-h");
    const auto saidNow = [&] { return said(s); };
    const auto place = [](QCompleter *completer) {
        return completer->popup()->currentIndex().data(Qt::AccessibleTextRole).toString();
    };

    retype(s->tipoPlatoField(), "seg");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return saidNow() == "1 tipo de plato anterior, flecha abajo para elegir";
    })) << saidNow().toStdString();
    press(s->tiposCompleter(), s->tipoPlatoField(), Qt::Key_Down);
    EXPECT_EQ(place(s->tiposCompleter()), "Segundos, 1 de 1");
    press(s->tiposCompleter(), s->tipoPlatoField(), Qt::Key_Return);
    EXPECT_EQ(saidNow(), "Segundos");
    click(s->addTipoPlatoButton());
    EXPECT_EQ(saidNow(), "Segundos añadido");

    TipoPlatoItem *item = s->item(0);
    item->platoNombre()->setFocus();
    // the count of the typing's end, not of each key on the way ("m" proposes three)
    type(item->platoNombre(), "merl");
    EXPECT_TRUE(QTest::qWaitFor([&] { return saidNow() == "2 platos anteriores, flecha abajo para elegir"; }))
        << saidNow().toStdString();
    EXPECT_EQ(saidLately(s).filter("platos anteriores"),
              QStringList{"2 platos anteriores, flecha abajo para elegir"});
    const struct
    {
        Qt::Key key;
        const char *place;
    } moves[] = {{Qt::Key_Down, "Merluza a la plancha, 1 de 2"},
                 {Qt::Key_Down, "Merluza en salsa verde, 2 de 2"},
                 {Qt::Key_Up, "Merluza a la plancha, 1 de 2"}};
    for (const auto &m : moves) {
        press(s->platosCompleter(), item->platoNombre(), m.key);
        EXPECT_EQ(place(s->platosCompleter()), m.place);
    }
    press(s->platosCompleter(), item->platoNombre(), Qt::Key_Return);
    EXPECT_EQ(saidNow(), "Merluza a la plancha, 14");
    QTest::keyClick(item->platoNombre(), Qt::Key_Return);
    EXPECT_EQ(saidNow(), "Merluza a la plancha añadido a Segundos");

    mark(item, 0, {"Gluten", "Crustáceos"});
    // the marks are heard once, as the button they are described on takes the focus back
    EXPECT_NE(saidNow(), "Alérgenos: Gluten, Crustáceos");
    EXPECT_EQ(item->line(0)->alergenos()->accessibleDescription(), "Alérgenos: Gluten, Crustáceos");
    for (QCheckBox *box : s->allergenPicker()->boxes()) {
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(box);
        EXPECT_EQ(heard->role(), QAccessible::CheckBox);
        EXPECT_EQ(heard->state().checked,
                  box->accessibleName() == "Gluten" || box->accessibleName() == "Crustáceos");
    }
    mark(item, 0, {});
    EXPECT_EQ(saidNow(), "Sin alérgenos");
    EXPECT_EQ(item->line(0)->alergenos()->accessibleDescription(), "");
}

TEST_F(DishesRemembered, NothingIsProposedForABarWithNothingKept)
{
    MenusState *s = open("bar-vacio");
    TipoPlatoItem *item = addTipo("Primeros");
    type(item->platoNombre(), "merl");
    EXPECT_EQ(s->platosCompleter(), nullptr);
    EXPECT_EQ(item->platoNombre()->completer(), nullptr);
    EXPECT_EQ(s->tipoPlatoField()->completer(), nullptr);
}

TEST_F(DishesRemembered, MarksAreKeptInTheDraftAndTheSentMenusButNeverSent)
{
    MenusState *s = open("bar-m");
    // the fresh composer's body, as it always was
    EXPECT_EQ(sendAndTakeBody(), R"({"nombre":"","tiposPlato":[],"fecha":"","idBar":"bar-m"})");

    retype(s->nombreField(), "Carta");
    TipoPlatoItem *item = addTipo("Primeros");
    for (const char *nombre : {"Sopa", "Gazpacho"}) {
        retype(item->platoNombre(), nombre);
        retype(item->platoPrecio(), "5");
        click(item->addPlatoButton());
    }
    const QString unmarked = sendAndTakeBody();
    mark(item, 0, {"Gluten", "Apio"});
    mark(item, 1, {"Sulfitos"});
    mark(item, 1, {}); // all unchecked again: the record is as before any mark
    EXPECT_EQ(item->line(0)->marks()->text(), "GLU · API");
    EXPECT_FALSE(item->line(1)->marks()->isVisible());
    EXPECT_EQ(
        s->menuRecord()["tiposPlato"][0]["platos"].dump(),
        R"([{"nombre":"Sopa","precio":"5","alergenos":["Gluten","Apio"]},{"nombre":"Gazpacho","precio":"5"}])");
    EXPECT_EQ(sendAndTakeBody(), unmarked);

    // the sent menu keeps them, and so does the draft
    MenuShelf shelf = shelfOf("bar-m");
    ASSERT_FALSE(shelf.sent.empty());
    EXPECT_EQ(model::toRecord(shelf.sent.front().menu)["tiposPlato"][0]["platos"][0]["alergenos"].dump(),
              R"(["Gluten","Apio"])");
    mark(item, 1, {"Huevos"});
    const Json composed = s->menuRecord();
    s = open("bar-m"); // closing keeps the draft
    shelf = shelfOf("bar-m");
    EXPECT_EQ(recordOf(shelf.draft)["tiposPlato"].dump(), composed["tiposPlato"].dump());

    // both come back with the menu used again
    click(s->recuperarButton());
    EXPECT_EQ(s->menuRecord()["tiposPlato"].dump(), composed["tiposPlato"].dump());
    EXPECT_EQ(s->item(0)->line(0)->marks()->text(), "GLU · API");
    EXPECT_EQ(s->item(0)->line(1)->marks()->text(), "HUE");
    s = open("bar-m");
    click(s->usarButton());
    EXPECT_EQ(
        s->menuRecord()["tiposPlato"][0]["platos"].dump(),
        R"([{"nombre":"Sopa","precio":"5","alergenos":["Gluten","Apio"]},{"nombre":"Gazpacho","precio":"5"}])");
    EXPECT_EQ(s->item(0)->line(0)->marks()->accessibleName(), "Alérgenos: Gluten, Apio");
}

TEST_F(DishesRemembered, AnOlderFileWithoutMarksReadsAsBefore)
{
    const QByteArray older =
        R"({"borrador":{"guardado":"2026-12-15T08:00:00.000Z","menu":{"nombre":"Viejo","tiposPlato":[{"nombre":"Primeros","platos":[{"nombre":"Sopa","precio":"5"}]}]}},)"
        R"("enviados":[{"enviado":"2026-12-14T08:00:00.000Z","fecha":"","menu":{"nombre":"Antiguo","tiposPlato":[{"nombre":"Segundos","platos":[{"nombre":"Merluza","precio":"12"}]}],"fecha":"","idBar":"bar-o"}}]})";
    const QString path = MenuLibrary(Json("bar-o")).path();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(older);
    file.close();

    MenusState *s = open("bar-o");
    EXPECT_FALSE(QFile::exists(path + ".bad"));
    ASSERT_TRUE(s->recuperarButton()->isVisible());
    click(s->usarButton());
    EXPECT_EQ(
        s->menuRecord().dump(),
        R"({"nombre":"Antiguo","tiposPlato":[{"nombre":"Segundos","platos":[{"nombre":"Merluza","precio":"12"}]}]})");
    EXPECT_EQ(s->item(0)->line(0)->marks(), nullptr);
    type(s->item(0)->platoNombre(), "SOP");
    EXPECT_EQ(proposals(s->platosCompleter()), QStringList{"Sopa"});
}

TEST(DishMemory, FoldedTextIgnoresCaseAndAccents)
{
    EXPECT_EQ(menus::foldedText("MERLÚZA à la Plancha"), "merluza a la plancha");
    EXPECT_EQ(menus::foldedText("Caña"), "cana");
    EXPECT_EQ(menus::foldedText("Lácteos"), menus::foldedText("LACTEOS"));
}

} // namespace
