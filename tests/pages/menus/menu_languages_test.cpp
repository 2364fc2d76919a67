// What the owner adds for the customers' page: what the menu's price includes, the bar's languages
// (with the province's suggestion) and the translations of the menu's name, dish types and dishes,
// driven by keyboard through the composer against a scripted service, with the library in the run's
// own test data folder.
#include "pages/menus/composer_fixture.h"
#include "pages/menus/dish_memory.h"
#include "pages/menus/includes_row.h"
#include "pages/menus/language_choice.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menu_translations.h"
#include "pages/menus/menus.h"
#include "providers/app_services.h"
#include "providers/menu_library.h"
#include "support/typing.h"
#include "utils/icons.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using menus::TipoPlatoItem;

namespace {

using testsupport::click;
using testsupport::retype;
using testsupport::type;

// Lets a test work the composer as an owner with a keyboard does. The helpers build on one
// another: pressLanguage and translate both start with press, which insists on real focus, and
// both check that focus comes back to the button they started from. An ASSERT that fails in a
// helper ends only that helper: the test is marked as failed but goes on with its next line.
class MenuLanguages : public ComposerFixture
{
protected:
    // Without a province there is nothing to suggest a language from. The pointer returned still
    // belongs to m_state, so a test that opens the composer again takes the new pointer and drops
    // the old one, along with the items and boxes reached through it.
    MenusState *open(const QString &idBar, const QString &provincia = {})
    {
        ComposerFixture::open(idBar, {{QStringLiteral("provincia"), provincia}});
        m_state->resize(640, 760);
        return m_state.get();
    }
    // A press by keyboard: the focus on the control, then Space.
    void press(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        m_state->activateWindow();
        // Setting the focus in an inactive window only notes which child is to have it later, so
        // the window must be active first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_state.get()));
        w->setFocus();
        // QTest hands the key straight to the widget it is given, focused or not. Without this
        // check a control that refuses the focus would still seem to work by keyboard.
        ASSERT_EQ(m_state->focusWidget(), w) << w->accessibleName().toStdString();
        QTest::keyClick(w, Qt::Key_Space);
    }
    // A language's box pressed as the owner reaches it: the languages' button opens the list, the
    // focus goes down to the box, Space, and Escape closes the list again.
    void pressLanguage(menus::LanguageChoice *choice, const char *code)
    {
        press(choice->listButton());
        QWidget *list = choice->list();
        ASSERT_TRUE(list->isVisible());
        // the list opens on its first box
        EXPECT_EQ(list->focusWidget(), choice->box(QStringLiteral("ca")));
        QCheckBox *box = choice->box(QString::fromLatin1(code));
        // Down is pressed until the box has the focus: no times for "ca", where the list opens,
        // and at most six for the others. The limit ends the loop when a code can't be reached,
        // and the check after it then names that code.
        for (int i = 0; i < 6 && list->focusWidget() != box; ++i)
            QTest::keyClick(list->focusWidget(), Qt::Key_Down);
        ASSERT_EQ(list->focusWidget(), box) << code;
        QTest::keyClick(box, Qt::Key_Space);
        // Sent to the box, not to the list, because that is where the owner's focus is; the list
        // must close from there and give the focus back to its button.
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(m_state->focusWidget(), choice->listButton());
    }
    // Opens the translations of the button's record, types `texts` into its fields in order and closes
    // it with `closeKey`; the focus goes back to the button.
    void translate(QAbstractButton *button, const QStringList &texts, Qt::Key closeKey = Qt::Key_Escape)
    {
        // The button's name is read here before press can check for null, so callers first assert
        // that the button exists.
        SCOPED_TRACE(button->accessibleName().toStdString());
        press(button);
        menus::TranslationsPopup *popup = m_state->translationsPopup();
        ASSERT_TRUE(popup && popup->isVisible());
        EXPECT_EQ(popup->accessibleName(), button->accessibleName());
        // One text is needed for each language shown, in the fields' order: with Català and
        // English on, {"Segons", "Mains"} fills "ca" and then "en".
        ASSERT_EQ(popup->fieldCount(), texts.size());
        for (int k = 0; k < texts.size(); ++k) {
            // Focus is checked before each text: the popup must open on its first field, and each
            // Tab must lead to the next one. No Tab follows the last text, so the closing key is
            // pressed from the last field.
            ASSERT_EQ(popup->focusWidget(), popup->field(k));
            retype(popup->field(k), texts[k]);
            if (k + 1 < texts.size())
                QTest::keyClick(popup->field(k), Qt::Key_Tab);
        }
        QTest::keyClick(popup->focusWidget(), closeKey);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(m_state->focusWidget(), button);
    }
};

// Follows one menu from a plain send, through languages, ticks and translations, to a second send,
// the PDF, the library and two reopenings. The steps depend on each other: `plain` is taken before
// any language is on, and `composed` and `drafted` are what the reopened composer is compared
// with.
TEST_F(MenuLanguages, TicksAndTranslationsAreKeptWithTheMenuButNeverSent)
{
    MenusState *s = open("bar-g", "GIRONA");
    ASSERT_TRUE(s->languageChoice()->suggestionLine()->isVisible());
    EXPECT_EQ(s->languageChoice()->acceptButton()->accessibleName(), "Añadir Català a la carta");
    EXPECT_TRUE(s->nombreTranslations()->isHidden());
    retype(s->nombreField(), "Menú del día");
    retype(s->precioField(), "14,5");
    retype(s->tipoPlatoField(), "Segundos");
    click(s->addTipoPlatoButton());
    TipoPlatoItem *item = s->item(0);
    retype(item->platoNombre(), "Merluza a la plancha");
    retype(item->platoPrecio(), "14");
    click(item->addPlatoButton());
    EXPECT_EQ(item->traducciones(), nullptr); // no language yet: no button
    // The body of the menu before it has ticks or translations. The second send must give exactly
    // the same text, which shows that none of the additions reach the service.
    const QString plain = sendAndTakeBody();

    press(s->languageChoice()->acceptButton());
    EXPECT_FALSE(s->languageChoice()->suggestionLine()->isVisible());
    // the focus on the one stop of the page's languages, which says those chosen
    EXPECT_EQ(s->focusWidget(), s->languageChoice()->listButton());
    EXPECT_EQ(s->languageChoice()->listButton()->accessibleName(),
              "Carta también en (dos como máximo): Català");
    EXPECT_TRUE(s->languageChoice()->box("ca")->isChecked());
    pressLanguage(s->languageChoice(), "en");
    EXPECT_EQ(s->languageChoice()->listButton()->text(), "Català, English");
    EXPECT_EQ(s->printLanguages(), QStringList({"ca", "en"}));
    ASSERT_EQ(s->nombreTranslations()->fieldCount(), 2);
    EXPECT_EQ(s->nombreTranslations()->field(1)->accessibleName(), "NOMBRE en English");
    // Tab goes from the name to its translations, then to the price
    for (const auto &[from, to] :
         {std::pair<QWidget *, QWidget *>{s->nombreField(), s->nombreTranslations()->field(0)},
          {s->nombreTranslations()->field(0), s->nombreTranslations()->field(1)},
          {s->nombreTranslations()->field(1), s->precioField()}}) {
        // QApplication::focusWidget() is null while no window of the application is active, so
        // each of the three steps makes sure of the window again.
        m_state->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_state.get()));
        from->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), from);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(s->focusWidget(), to) << from->accessibleName().toStdString();
    }
    retype(s->nombreTranslations()->field(0), "Menú del dia");

    menus::IncludesRow *ticks = s->includesRow();
    ASSERT_EQ(ticks->boxCount(), 4);
    EXPECT_EQ(ticks->box(0)->accessibleName(), "Incluye pan");
    // Box 3 is pressed twice, on and off again, so only boxes 0 and 2 stay ticked and the record
    // lists "pan" and "postre".
    press(ticks->box(0));
    press(ticks->box(2));
    press(ticks->box(3));
    press(ticks->box(3));
    EXPECT_EQ(s->menuRecord()["incluye"].dump(), R"(["pan","postre"])");

    ASSERT_NE(item->traducciones(), nullptr);
    EXPECT_EQ(item->traducciones()->accessibleName(), "Traducciones de Segundos");
    translate(item->traducciones(), {"Segons", "Mains"});
    EXPECT_EQ(item->traducciones()->accessibleDescription(), "Català: Segons. English: Mains.");
    QAbstractButton *dish = item->line(0)->traducciones();
    ASSERT_NE(dish, nullptr);
    EXPECT_EQ(dish->accessibleName(), "Traducciones de Merluza a la plancha");
    // The English field is left empty, and Return closes the popup in place of Escape. The empty
    // text is not stored: the description says "sin traducir" and the dish's record below has "ca"
    // alone.
    translate(dish, {"Lluç a la planxa", ""}, Qt::Key_Return);
    EXPECT_EQ(dish->accessibleDescription(), "Català: Lluç a la planxa. English: sin traducir.");
    const Json composed = s->menuRecord();
    // The whole record is compared as text, so the order of its keys counts too. The price stays
    // as typed, "14,5"; it is the printed page that shows "14,50".
    EXPECT_EQ(
        composed.dump(),
        R"({"nombre":"Menú del día","tiposPlato":[{"nombre":"Segundos","platos":[{"nombre":"Merluza a la plancha","precio":"14","traducciones":{"ca":"Lluç a la planxa"}}],"traducciones":{"ca":"Segons","en":"Mains"}}],"precio":"14,5","fecha":"","idBar":"bar-g","traducciones":{"ca":"Menú del dia"},"incluye":["pan","postre"]})");
    EXPECT_EQ(sendAndTakeBody(), plain);

    // "GUARDAR PDF" prints the page in the bar's languages
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("carta.pdf"));
    s->savePdf(pdf);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s->frame()->snackBarText().isEmpty(); }, 20000));
    QProcess pdftotext;
    // The "-" makes pdftotext write to its standard output. The program has to be installed where
    // the test runs: if it can't start, the wait returns false and the test stops here.
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QString page = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char *shown : {"Lluç a la planxa", "Segons", "IVA inclòs", "VAT included", "14,50"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown;

    // kept in the sent menu and in the draft, with the bar's languages
    MenuShelf shelf = shelfOf("bar-g");
    // Two menus were sent, the plain one and the one with translations. The newest comes first, so
    // the front one must equal `composed`.
    ASSERT_EQ(shelf.sent.size(), 2u);
    EXPECT_EQ(model::toRecord(shelf.sent.front().menu).dump(), composed.dump());
    EXPECT_EQ(shelf.languages, PageLanguages({{"ca", "en"}, ""}));
    s->nombreField()->setFocus();
    QTest::keyClick(s->nombreField(), Qt::Key_Exclam); // a draft newer than the sent menu
    const Json drafted = s->menuRecord();

    for (const bool fromDraft : {true, false}) {
        SCOPED_TRACE(fromDraft ? "RECUPERAR BORRADOR" : "USAR MENÚ");
        s = open("bar-g", "GIRONA");
        EXPECT_FALSE(s->languageChoice()->suggestionLine()->isVisible());
        EXPECT_TRUE(s->languageChoice()->box("en")->isChecked());
        click(fromDraft ? s->recuperarButton() : s->usarButton());
        // The draft's name has the extra "!", so the two records differ, and a button that brought
        // back the wrong one would fail on "nombre".
        const Json &from = fromDraft ? drafted : composed;
        for (const char *key : {"nombre", "tiposPlato", "traducciones", "incluye"})
            EXPECT_EQ(s->menuRecord()[key].dump(), from[key].dump()) << key;
        EXPECT_EQ(s->includesRow()->ticked(), QStringList({"pan", "postre"}));
        EXPECT_EQ(s->nombreTranslations()->field(0)->text(), "Menú del dia");
        ASSERT_NE(s->item(0)->line(0)->traducciones(), nullptr);
        EXPECT_EQ(s->item(0)->line(0)->traducciones()->accessibleDescription(),
                  "Català: Lluç a la planxa. English: sin traducir.");
    }

    // every language off: the fields and buttons go, the translations stay in the record
    pressLanguage(s->languageChoice(), "ca");
    pressLanguage(s->languageChoice(), "en");
    EXPECT_TRUE(s->nombreTranslations()->isHidden());
    EXPECT_EQ(s->item(0)->traducciones(), nullptr);
    EXPECT_EQ(s->item(0)->line(0)->traducciones(), nullptr);
    EXPECT_EQ(s->menuRecord()["traducciones"].dump(), R"({"ca":"Menú del dia"})");
    EXPECT_TRUE(s->printLanguages().isEmpty());
}

// A suggestion has two ways of being turned down, the decline button and unticking the suggested
// language once accepted. Both must end in the library as the second part of PageLanguages, with
// the chosen languages in the first.
TEST_F(MenuLanguages, TheProvinceSuggestsALanguageUntilTheOwnerDeclinesIt)
{
    const struct
    {
        // An empty `suggested` means that no suggestion may appear, as for a province without one
        // or a bar with no province. Each case has its own bar, so what one turns down can't reach
        // the next.
        const char *bar, *provincia, *suggested;
    } cases[] = {
        {"bar-bcn", "BARCELONA", "ca"}, {"bar-vgo", "PONTEVEDRA", "gl"},
        {"bar-pam", "NAVARRA", "eu"},   {"bar-bnd", "ALICANTE - ALACANT", "ca"},
        {"bar-mad", "MADRID", ""},      {"bar-sin", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bar);
        MenusState *s = open(c.bar, c.provincia);
        menus::LanguageChoice *choice = s->languageChoice();
        const QString code = QString::fromLatin1(c.suggested);
        ASSERT_EQ(choice->suggestionLine()->isVisible(), !code.isEmpty());
        if (code.isEmpty())
            continue;
        press(choice->declineButton());
        EXPECT_FALSE(choice->suggestionLine()->isVisible());
        // The button just pressed goes away with its line, so the focus must move to a control
        // that stays.
        EXPECT_EQ(s->focusWidget(), choice->listButton());
        EXPECT_FALSE(choice->box(code)->isChecked());
        // Opening the same bar again shows that the refusal was read back from the library and not
        // just remembered by the first composer.
        s = open(c.bar, c.provincia);
        EXPECT_FALSE(s->languageChoice()->suggestionLine()->isVisible());
        EXPECT_EQ(shelfOf(c.bar).languages, PageLanguages({{}, code}));
    }

    // two languages at most: a third is refused, and turning off the suggested one declines it
    MenusState *s = open("bar-gi", "GIRONA");
    menus::LanguageChoice *choice = s->languageChoice();
    pressLanguage(choice, "en");
    pressLanguage(choice, "fr");
    EXPECT_FALSE(choice->suggestionLine()->isVisible()); // no room left
    pressLanguage(choice, "de");
    EXPECT_FALSE(choice->box("de")->isChecked());
    EXPECT_EQ(s->printLanguages(), QStringList({"en", "fr"}));
    // With "fr" off there is room again, and the suggestion returns because being hidden for lack
    // of room didn't count as declining it.
    pressLanguage(choice, "fr");
    ASSERT_TRUE(choice->suggestionLine()->isVisible());
    press(choice->acceptButton());
    // "ca" was ticked by the accept button, so this press unticks it. What is kept goes from "en"
    // and "ca" chosen to "en" chosen and "ca" declined.
    pressLanguage(choice, "ca");
    EXPECT_EQ(shelfOf("bar-gi").languages, PageLanguages({{"en"}, "ca"}));
}

// The library is filled first, and the dish type and the dish are then picked from the completers'
// lists, so whatever the record holds beyond the letters typed came from the sent menu.
TEST_F(MenuLanguages, ARememberedDishOrDishTypeBringsItsTranslations)
{
    const MenuLibrary library{Json("bar-r")};
    library.setLanguages({{"ca"}, ""});
    library.addSent(
        menuOf(Json::parse(
            R"({"nombre":"Lunes","tiposPlato":[{"nombre":"Segundos","traducciones":{"ca":"Segons"},"platos":[{"nombre":"Merluza a la plancha","precio":"14","traducciones":{"ca":"Lluç a la planxa","en":"Grilled hake"}}]}]})")),
        QDateTime::currentDateTimeUtc());
    // The write must be done before the composer opens, or it could read the library without this
    // menu.
    AppServices::instance().settleLibrary();

    MenusState *s = open("bar-r");
    retype(s->tipoPlatoField(), "seg");
    // Down goes to the first suggestion and Return takes it. The keys are sent to the popup, which
    // is what has the keyboard while it is open.
    QTest::keyClick(s->tiposCompleter()->popup(), Qt::Key_Down);
    QTest::keyClick(s->tiposCompleter()->popup(), Qt::Key_Return);
    click(s->addTipoPlatoButton());
    TipoPlatoItem *item = s->item(0);
    type(item->platoNombre(), "merl");
    QTest::keyClick(s->platosCompleter()->popup(), Qt::Key_Down);
    QTest::keyClick(s->platosCompleter()->popup(), Qt::Key_Return);
    // Return in the name adds the dish without the price having been typed: the "14" in the record
    // came with the remembered dish.
    QTest::keyClick(item->platoNombre(), Qt::Key_Return);
    // the English one stays with the dish, for the day the bar adds English
    EXPECT_EQ(
        s->menuRecord()["tiposPlato"].dump(),
        R"([{"nombre":"Segundos","platos":[{"nombre":"Merluza a la plancha","precio":"14","traducciones":{"ca":"Lluç a la planxa","en":"Grilled hake"}}],"traducciones":{"ca":"Segons"}}])");
    ASSERT_NE(item->line(0)->traducciones(), nullptr);
    // Only "ca" is on for this bar, so the description leaves out the English text that the record
    // still carries.
    EXPECT_EQ(item->line(0)->traducciones()->accessibleDescription(), "Català: Lluç a la planxa.");
    EXPECT_EQ(item->traducciones()->accessibleDescription(), "Català: Segons.");

    // a name typed by hand is another dish; the fields were cleared by the addition
    EXPECT_TRUE(item->platoPrecio()->text().isEmpty());
    retype(item->platoNombre(), "Merluza rebozada");
    retype(item->platoPrecio(), "14");
    // "Merluza rebozada" begins like the remembered dish, so suggestions may be open. Escape goes
    // to the popup if it shows and otherwise to the name field; the cast gives both choices one
    // type.
    QTest::keyClick(s->platosCompleter()->popup()->isVisible() ? s->platosCompleter()->popup()
                                                               : static_cast<QWidget *>(item->platoNombre()),
                    Qt::Key_Escape);
    click(item->addPlatoButton());
    // The new dish has the same type and price as the remembered one, yet no "traducciones" key:
    // translations come with the name that was picked, not with a similar one.
    EXPECT_EQ(s->menuRecord()["tiposPlato"][0]["platos"][1].dump(),
              R"({"nombre":"Merluza rebozada","precio":"14"})");
}

} // namespace
