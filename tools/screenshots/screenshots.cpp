// Writes a PNG of every screen of the client into a folder. With the address of a running service
// and an account's e-mail and password, it also signs in and shows the screens with data.
//
//   bar-screenshots <folder> [<serviceBaseUrl> <email> <password>]
#include "menu_model/codec.h"
#include "my_app.h"
#include "pages/bares/bares.h"
#include "pages/bares/misbares.h"
#include "pages/inicio/inicio.h"
#include "pages/login/login.h"
#include "pages/menus/allergen_picker.h"
#include "pages/menus/dish_memory.h"
#include "pages/menus/includes_row.h"
#include "pages/menus/language_choice.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menu_print.h"
#include "pages/menus/menu_translations.h"
#include "pages/menus/menus.h"
#include "pages/menus/share/share.h"
#include "pages/registro/registro.h"
#include "pages/usuario/usuario.h"
#include "providers/app_services.h"
#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

namespace {

// Shared by the helpers below; main fills all three before the first picture. `nav` lives inside
// `window`, so neither is used once the window is deleted.
QDir outDir;
QWidget *window = nullptr;
Navigator *nav = nullptr;

// Handling one event can post others, such as a layout request that leads to a repaint, so several
// passes are made. It does not wait for replies or timers still to come; waitFor does that.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Polls `done` about every 20 ms with the event loop running and gives up after `ms`. A condition
// that already holds costs no wait. `done` is called again after it succeeds, so it must bear
// repeated calls.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    // Asked once more, so a condition met during the last 20 ms still counts although the time is
    // up.
    return done();
}

void save(const QString &name, const QPixmap &image)
{
    const QString path = outDir.filePath(name + QStringLiteral(".png"));
    image.save(path);
    std::printf("%s\n", qPrintable(path));
    // Output to a pipe is buffered in blocks; the flush makes each path appear as soon as its
    // picture is done.
    std::fflush(stdout);
}

void shot(const QString &name)
{
    settle();
    save(name, window->grab());
}

// The window with a pop-up of it (a window of its own, which the window's grab leaves out) drawn in.
void shotWithPopup(const QString &name, QWidget *popup)
{
    settle();
    QPixmap image = window->grab();
    QPainter painter(&image);
    // The pop-up's corner goes through screen coordinates to the window's own: a pop-up at (300,
    // 400) over a window at (100, 50) is drawn at (200, 350).
    painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    // Painting on the pixmap has to end before it is handed on to be saved.
    painter.end();
    save(name, image);
}

// Opens a screen and returns its state object. `State` must match the class the route creates: for
// another class qobject_cast gives null, and callers use the result directly.
template <class State> State *push(const QString &route, const QVariantMap &args = {})
{
    auto *s = qobject_cast<State *>(nav->pushNamed(route, args));
    settle();
    return s;
}

// Types like a keyboard; Qt's ASCII key table has no accented letters, so those go as text events.
void type(QWidget *edit, const QString &text)
{
    // For "Menú", M, e and n go as key clicks and ú (0xFA, not below 0x80) as an event with text
    // only. Text goes in at the cursor, so a field whose content is to be replaced must be cleared
    // first.
    edit->setFocus();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(edit, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), {});
    }
}

// Picks an item as a user would. setCurrentIndex alone does not emit activated, which Qt keeps for
// the user's own choice, so it is emitted here for the slots that listen to it.
void choose(QComboBox *box, const QString &text)
{
    // The match is exact and case-sensitive; a text not in the list gives -1, which leaves nothing
    // selected.
    const int row = box->findText(text);
    box->setCurrentIndex(row);
    emit box->activated(row);
}

// Expects the start screen on top of the navigator. The forms are submitted with nothing typed, so
// the pictures show how they answer an empty entry.
void signedOutScreens()
{
    shot(QStringLiteral("inicio"));
    auto *home = qobject_cast<InicioState *>(nav->top());
    // Taken in turns, one side gets 1, 4 and 7 and the other 2 and 5. Numbers three apart form a
    // column of a three-wide board, which completes a line on the fifth click.
    for (int cell : {1, 2, 4, 5, 7})
        home->cellButton(cell)->click();
    shot(QStringLiteral("inicio-winner"));
    home->frame()->openDrawer();
    shot(QStringLiteral("drawer"));

    auto *login = push<LoginState>(QStringLiteral("login"));
    login->entrarButton()->click();
    shot(QStringLiteral("login-errors"));
    login->olvidoButton()->click();
    shot(QStringLiteral("login-reset"));
    push<RegistroState>(QStringLiteral("registro"))->registroButton()->click();
    shot(QStringLiteral("registro-errors"));
    push<UsuarioState>(QStringLiteral("usuario"));
    shot(QStringLiteral("usuario-signed-out"));
    auto *bares = push<BaresState>(QStringLiteral("bares"));
    bares->registroButton()->click();
    shot(QStringLiteral("bares-errors"));
    push<MisbaresState>(QStringLiteral("misbares"));
    shot(QStringLiteral("misbares-signed-out"));
    push<MenusState>(QStringLiteral("menus"));
    shot(QStringLiteral("menus"));
}

// Goes through the screens with an account, each step building on the one before: the bars must
// exist before they are listed, and a menu must be sent before it can be reused. It submits two
// bars and a menu to the service, so a run can change the account's data. A step that cannot go on
// prints a message and, through the comma operator, returns 1.
int signedInScreens(const QString &email, const QString &password)
{
    auto *login = push<LoginState>(QStringLiteral("login"));
    type(login->emailField()->edit(), email);
    type(login->passwordField()->edit(), password);
    login->entrarButton()->click();
    // The message line becoming visible counts as the answer; its text is not read here.
    if (!waitFor([&] { return !login->messageLine()->isHidden(); }))
        return std::fprintf(stderr, "screenshots: no answer to the sign-in\n"), 1;
    shot(QStringLiteral("login-signed-in"));

    auto *usuario = push<UsuarioState>(QStringLiteral("usuario"));
    // The result is not used: after ten seconds without data the screen is pictured as it stands.
    waitFor([&] { return !usuario->user().empty(); });
    shot(QStringLiteral("usuario"));

    const std::pair<const char *, const char *> bars[] = {{"BURGOS", "Aranda de Duero"},
                                                          {"SEVILLA", "Utrera"}};
    for (const auto &[provincia, municipio] : bars) {
        auto *bares = push<BaresState>(QStringLiteral("bares"));
        type(bares->field("nombre")->edit(), QStringLiteral("Bar de ") + QString::fromUtf8(municipio));
        type(bares->field("tel")->edit(), QStringLiteral("947000111"));
        type(bares->field("address")->edit(), QStringLiteral("Plaza Mayor 1"));
        type(bares->field("cp")->edit(), QStringLiteral("09400"));
        choose(bares->provinceList(), QString::fromUtf8(provincia));
        // Lets a refill of the town list that follows the choice of province finish before the
        // town is looked up in it.
        settle();
        choose(bares->municipioList(), QString::fromUtf8(municipio));
        bares->registroButton()->click();
        waitFor([&] { return bares->noMensajeLine()->isHidden(); });
        settle();
    }
    // Taken after the loop, so it shows the form as the second bar, Utrera, left it.
    shot(QStringLiteral("bares-registered"));

    auto *misbares = push<MisbaresState>(QStringLiteral("misbares"));
    waitFor([&] { return !misbares->items().empty(); });
    shot(QStringLiteral("misbares"));
    // Tested after the picture, which then shows the empty list that stopped the run. The front()
    // calls below need at least one bar.
    if (misbares->items().empty())
        return std::fprintf(stderr, "screenshots: no bars listed\n"), 1;
    misbares->items().front().editar->click();
    settle();
    shot(QStringLiteral("misbares-edit"));

    // a covered screen is released, so the bar is remembered for the second composer
    const Json &bar = misbares->bares().front();
    // Has to be filled before crearMenu is clicked: `bar` refers into the screen that the click
    // covers, while the map keeps its own values.
    const QVariantMap forBar{{QStringLiteral("idbar"), textMember(bar, "_id")},
                             {QStringLiteral("bar"), textMember(bar, "nombre").trimmed()},
                             {QStringLiteral("provincia"), textMember(bar, "provincia")}};
    misbares->items().front().crearMenu->click();
    // The click opened this screen, not push(), so its state is taken from the top of the
    // navigator.
    auto *menus = qobject_cast<MenusState *>(nav->top());
    if (!menus)
        return std::fprintf(stderr, "screenshots: the menu composer did not open\n"), 1;
    type(menus->nombreField(), QStringLiteral("Menú del día"));
    type(menus->precioField(), QStringLiteral("14.50"));
    // Later steps find these by position: section 1 is Principales, and dish 1 of section 0 is
    // Sopa castellana.
    const std::pair<const char *, std::vector<std::pair<const char *, const char *>>> tipos[] = {
        {"Entrantes", {{"Ensalada mixta", "6"}, {"Sopa castellana", "7"}}},
        {"Principales", {{"Lechazo asado", "18"}, {"Merluza a la romana", "15"}}},
        {"Postres", {{"Natillas", "4"}}},
    };
    for (const auto &[tipo, platos] : tipos) {
        menus->addTipoPlato(QString::fromUtf8(tipo));
        // The section just added is the last, so itemCount() - 1 is its index, 2 for Postres when
        // the composer started empty.
        for (const auto &[nombre, precio] : platos)
            menus->addPlatos(menus->itemCount() - 1, Json{{"nombre", nombre}, {"precio", precio}});
    }
    settle();
    shot(QStringLiteral("menus-composed"));
    menus->sendButton()->click();
    waitFor([&] { return !menus->mensajeText().isEmpty(); });
    shot(QStringLiteral("menus-reply"));

    // the menu sent, then changed: the next composer for the bar offers both back
    menus->addPlatos(menus->itemCount() - 1, Json{{"nombre", "Flan casero"}, {"precio", "4"}});
    // qWait keeps the event loop running, so a timer that stores the draft can fire; the 1500 ms
    // leave half a second to spare.
    QTest::qWait(1500); // the draft follows the menu within a second
    nav->pushNamed(QStringLiteral("menus"), forBar);
    auto *again = qobject_cast<MenusState *>(nav->top());
    if (!again || !waitFor([&] { return again->reuseRow()->isVisible(); }))
        return std::fprintf(stderr, "screenshots: no menus kept for the bar\n"), 1;
    shot(QStringLiteral("menus-reuse"));

    // yesterday's dishes by a few letters, allergen marks, and the menu printed here
    again->recuperarButton()->click();
    settle();
    // Lookup of a name before :: ignores variables, so this is the namespace although a local
    // pointer is also called menus.
    menus::TipoPlatoItem *principales = again->item(1);
    // the rows above the list have grown: bring the field, and the list below it, into view
    again->tiposScroll()->ensureWidgetVisible(principales->platoNombre(), 0, 200);
    settle();
    type(principales->platoNombre(), QStringLiteral("mer"));
    if (!again->platosCompleter() || !waitFor([&] { return again->platosCompleter()->popup()->isVisible(); }))
        return std::fprintf(stderr, "screenshots: no dishes proposed\n"), 1;
    shotWithPopup(QStringLiteral("menus-remembered"), again->platosCompleter()->popup());
    QTest::keyClick(principales->platoNombre(), Qt::Key_Escape);
    // Drops the three letters, so that the half-typed dish does not show in later pictures.
    principales->platoNombre()->clear();
    // Section, then dish, then the picker rows to tick: {0, {1, {0, 2}}} ticks rows 0 and 2 for
    // Sopa castellana.
    const std::pair<int, std::pair<int, std::vector<int>>> marks[] = {
        {0, {1, {0, 2}}}, {1, {0, {6}}}, {1, {1, {0, 2, 3}}}, {2, {0, {2, 6}}}};
    for (const auto &[i, dish] : marks) {
        again->editMarks(i, dish.first);
        // setChecked sets the mark whatever its state, where a click would clear one already set.
        for (int row : dish.second)
            again->allergenPicker()->boxes().at(row)->setChecked(true);
        again->allergenPicker()->close();
    }
    // Opened again for the picture, on the dish whose rows 0 and 2 were ticked above.
    again->editMarks(0, 1); // the list of a dish in view
    shotWithPopup(QStringLiteral("menus-marks"), again->allergenPicker());
    again->allergenPicker()->close();

    // the page in the customers' languages: Català and English on, what the price includes ticked,
    // the menu's name translated and a dish's translations being typed
    again->languageChoice()->box(QStringLiteral("ca"))->click();
    again->languageChoice()->box(QStringLiteral("en"))->click();
    again->includesRow()->box(0)->click();
    again->includesRow()->box(1)->click();
    settle();
    // Field 0 takes the Catalan text and field 1 the English, the same order as in the lists given
    // to translate() below.
    type(again->nombreTranslations()->field(0), QStringLiteral("Menú del dia"));
    type(again->nombreTranslations()->field(1), QStringLiteral("Set menu"));
    // Clicks the button, then fetches the pop-up it opened and fills as many fields as both it and
    // `texts` have. Without a pop-up nothing is typed. `close` is false when the pop-up must stay
    // up for a picture.
    const auto translate = [&](QAbstractButton *button, const QStringList &texts, bool close) {
        button->click();
        menus::TranslationsPopup *popup = again->translationsPopup();
        for (int k = 0; popup && k < popup->fieldCount() && k < texts.size(); ++k) {
            // type() adds to what is there, so any earlier translation is removed first.
            popup->field(k)->clear();
            type(popup->field(k), texts[k]);
        }
        if (popup && close)
            popup->close();
    };
    translate(again->item(0)->traducciones(), {QStringLiteral("Entrants"), QStringLiteral("Starters")}, true);
    translate(again->item(0)->line(0)->traducciones(),
              {QStringLiteral("Amanida variada"), QStringLiteral("Mixed salad")}, true);
    translate(again->item(0)->line(1)->traducciones(),
              {QStringLiteral("Sopa castellana"), QStringLiteral("Castilian garlic soup")}, false);
    shotWithPopup(QStringLiteral("menus-languages"), again->translationsPopup());
    again->translationsPopup()->close();
    again->imprimirButton()->click();
    QWidget *preview = nullptr;
    // The preview is a window of its own, so it is looked for among the visible top-level widgets
    // by its accessible name, which must match this text exactly.
    waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->accessibleName() == QStringLiteral("Vista previa de impresión"))
                preview = w;
        return preview != nullptr;
    });
    if (!preview)
        return std::fprintf(stderr, "screenshots: no print preview\n"), 1;
    preview->resize(820, 900);
    // Leaves time for redrawing at the new size that runs on timers, which settle() would not wait
    // for.
    QTest::qWait(300);
    settle();
    save(QStringLiteral("menus-print-preview"), preview->grab());
    preview->close();
    return 0;
}

// The menu of a bar in Girona that chose Catalan and English.
model::Menu gironaMenu()
{
    // The prices vary on purpose of coverage: "7,5" with a comma, "12.5" with a point and "a
    // consultar", which is no number. One dish, the butifarra, has no allergens member.
    Json menu = Json::parse(R"({"nombre":"Menú del día","precio":"14.5","fecha":"2026-12-17",
        "incluye":["pan","bebida","postre"],
        "traducciones":{"ca":"Menú del dia","en":"Set menu"},
        "tiposPlato":[
        {"nombre":"Primeros","traducciones":{"ca":"Primers","en":"Starters"},"platos":[
            {"nombre":"Escalivada con anchoas","precio":"7,5","alergenos":["Pescado"],
             "traducciones":{"ca":"Escalivada amb anxoves","en":"Roasted vegetables with anchovies"}},
            {"nombre":"Sopa de galets","precio":"6","alergenos":["Gluten","Huevos","Apio"],
             "traducciones":{"ca":"Sopa de galets","en":"Pasta shell soup"}}]},
        {"nombre":"Segundos","traducciones":{"ca":"Segons","en":"Main courses"},"platos":[
            {"nombre":"Merluza a la plancha","precio":"12.5","alergenos":["Pescado"],
             "traducciones":{"ca":"Lluç a la planxa","en":"Grilled hake"}},
            {"nombre":"Butifarra con judías","precio":"11",
             "traducciones":{"ca":"Botifarra amb mongetes","en":"Catalan sausage with white beans"}}]},
        {"nombre":"Postres","traducciones":{"ca":"Postres","en":"Desserts"},"platos":[
            {"nombre":"Crema catalana","precio":"a consultar","alergenos":["Huevos","Lácteos"],
             "traducciones":{"ca":"Crema catalana","en":"Catalan cream"}}]}]})");
    // A record that fromRecord gives no menu for ends as an empty menu, not as an error.
    return model::fromRecord(menu).value_or(model::Menu());
}

// Its printed page: the PDF's first page as a PNG (poppler's pdftoppm).
int bilingualPage()
{
    const QString pdf = outDir.filePath(QStringLiteral("menus-page-bilingual.pdf"));
    // The returned text is the error; empty means the PDF was written.
    const QString error = menus::writeMenuPdf(gironaMenu(), QStringLiteral("Bar La Plaça"), pdf,
                                              {QStringLiteral("ca"), QStringLiteral("en")});
    if (!error.isEmpty())
        return std::fprintf(stderr, "screenshots: the PDF was not written: %s\n", qPrintable(error)), 1;
    const QString png = outDir.filePath(QStringLiteral("menus-page-bilingual"));
    // With -singlefile pdftoppm adds only ".png" to the given name, without a page number, so the
    // file matches the path printed below.
    const int rc =
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                       QStringLiteral("80"), QStringLiteral("-singlefile"),
                                                       QStringLiteral("-f"), QStringLiteral("1"), pdf, png});
    // Removed before the result is looked at, so the PDF stays behind in neither case. A program
    // that cannot be started also gives a non-zero result, -2.
    QFile::remove(pdf);
    if (rc != 0)
        return std::fprintf(stderr, "screenshots: pdftoppm failed (poppler-utils)\n"), 1;
    std::printf("%s.png\n", qPrintable(png));
    return 0;
}

// The same menu as a picture for phones (the post's first page) and its door poster and table cards
// (the PDF's pages as PNGs).
int sharePictures()
{
    // The date is fixed, and equal to the menu's own `fecha`, so the pictures do not depend on the
    // day of the run.
    const share::Sheet sheet = share::sheetOf(
        gironaMenu(), QStringLiteral("Bar La Plaça"), {QStringLiteral("ca"), QStringLiteral("en")},
        QStringLiteral("https://barlaplaca.example/carta"), QDate(2026, 12, 17));
    const std::vector<QImage> post = share::sheetImages(sheet, share::kPostHeight);
    if (post.empty() || !post.front().save(outDir.filePath(QStringLiteral("menus-share-image.png"))))
        return std::fprintf(stderr, "screenshots: the picture was not made\n"), 1;
    std::printf("%s\n", qPrintable(outDir.filePath(QStringLiteral("menus-share-image.png"))));
    const QString pdf = outDir.filePath(QStringLiteral("menus-share.pdf"));
    if (const QString error = share::writePosterPdf(sheet, pdf); !error.isEmpty())
        return std::fprintf(stderr, "screenshots: the poster was not written: %s\n", qPrintable(error)), 1;
    int rc = 0;
    for (const auto &[page, name] : {std::pair{1, "menus-share-poster"}, std::pair{2, "menus-share-cards"}}) {
        const QString png = outDir.filePath(QString::fromLatin1(name));
        // Keeps the first failure: if page 1 ends with 1, page 2 is not converted and `rc` stays
        // 1. -f and -l with the same number pick that single page.
        rc = rc ? rc
                : QProcess::execute(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                     QStringLiteral("-singlefile"), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
                                     png});
        if (rc == 0)
            std::printf("%s.png\n", qPrintable(png));
    }
    QFile::remove(pdf);
    return rc == 0 ? 0 : (std::fprintf(stderr, "screenshots: pdftoppm failed (poppler-utils)\n"), 1);
}

} // namespace

// Returns 2 for a wrong number of arguments, 1 when a step fails and 0 otherwise.
int main(int argc, char **argv)
{
    // Has to come before QApplication, which chooses its platform when constructed. A value set by
    // the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before `state`, so it is destroyed after it.
    AppServices services;
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: bar-screenshots <folder> [<serviceBaseUrl> <email> <password>]\n");
        return 2;
    }
    outDir = QDir(QString::fromLocal8Bit(argv[1]));
    // Creates the folder together with any missing parents.
    outDir.mkpath(QStringLiteral("."));
    if (argc == 5) {
        // point this run at the given service without touching the user's own settings
        QStandardPaths::setTestModeEnabled(true);
        QSettings settings(QStringLiteral("bar-client"), QStringLiteral("bar-client"));
        settings.setValue(QStringLiteral("serviceBaseUrl"), QString::fromLocal8Bit(argv[2]));
        settings.sync();
    }
    applyTheme(app);

    MyAppState state;
    window = state.build();
    // BAR_SHOT_SIZE=WxH: the window as a smaller screen leaves it, e.g. a desktop whose text is at 200%
    if (const QStringList size = qEnvironmentVariable("BAR_SHOT_SIZE").split(QLatin1Char('x'));
        size.size() == 2)
        window->resize(size[0].toInt(), size[1].toInt());
    // The size is settled before the first show. "800x600" splits into two parts and resizes; an
    // unset variable does not give two parts, so the window keeps its own size.
    window->show();
    // The navigator is found inside the built window, and the helpers use it without a null test.
    nav = window->findChild<Navigator *>();
    // as the client does once its first frame is shown
    installQtSpanish();

    // Comes before signedInScreens, whose sign-in would change what these screens show.
    signedOutScreens();
    int rc = bilingualPage();
    if (rc == 0)
        rc = sharePictures();
    // Runs only with the service arguments and after both printed outputs succeeded; the first
    // failure decides the exit code.
    if (argc == 5 && rc == 0)
        rc = signedInScreens(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    // Deleted by hand while the application, the services and `state` still exist, since widgets
    // must not outlive QApplication.
    delete window;
    return rc;
}
