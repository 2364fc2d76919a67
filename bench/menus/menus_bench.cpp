// Keystroke and add-dish cost on the menu composer with real widgets, offscreen: from the key event (or
// the click) to the repainted window, the console lines a key writes on their way out meanwhile; and
// opening the composer with menus kept for its bar, and using one of them.
// Run: QT_QPA_PLATFORM=offscreen <build>/bench/menus/menus_bench
#include "menu_model/codec.h"
#include "menu_model/languages.h"
#include "my_app.h"
#include "pages/menus/dish_memory.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menu_print.h"
#include "pages/menus/menu_translations.h"
#include "pages/menus/menus.h"
#include "pages/menus/share/share_row.h"
#include "providers/app_services.h"
#include "providers/menu_library.h"
#include "utils/icons.h"
#include "utils/log.h"
#include "utils/screen_frame.h"
#include "utils/text_form.h"

#include <benchmark/benchmark.h>

#include "support/screen_bench.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>

namespace {

constexpr int kPlatos = 20;

// One composer per size and bar for the whole run: building 200 dish types is not what is measured.
// Dropped before the application object goes, like any widget.
std::map<std::pair<int, std::string>, std::unique_ptr<MenusState>> screens;

void awaitLibrary(MenusState *s, const Json &bar);

// "bar-1" has nothing kept; a bar with kept menus gets its proposals before it is measured.
MenusState *composer(int tipos, const Json &bar = "bar-1")
{
    auto &slot = screens[{tipos, bar.get<std::string>()}];
    if (!slot) {
        slot = std::make_unique<MenusState>(
            QVariantMap{{QStringLiteral("idbar"), toQString(bar.get<std::string>())}});
        for (int i = 0; i < tipos; ++i) {
            slot->addTipoPlato(QStringLiteral("Tipo %1").arg(i + 1));
            for (int j = 0; j < kPlatos; ++j)
                slot->addPlatos(i, Json{{"nombre", "Merluza a la plancha"}, {"precio", "12,50"}});
        }
        slot->resize(560, 760);
        slot->show();
        QCoreApplication::processEvents();
        awaitLibrary(slot.get(), bar);
    }
    return slot.get();
}

using bench::Samples;
using bench::settleAndPaint;

// Second argument: what is painted after the input, a bench::Paint (0: what it changed, as the event
// loop does; 1: the whole window; 2: the whole window grabbed).
bench::Paint paintMode(const benchmark::State &st)
{
    return bench::Paint(st.range(1));
}

void typeInto(benchmark::State &st, MenusState *s, QLineEdit *field)
{
    bench::typeInto(st, s, field, paintMode(st));
}

void BM_KeyInMenuName(benchmark::State &st)
{
    MenusState *s = composer(int(st.range(0)));
    typeInto(st, s, s->nombreField());
}

void BM_KeyInDishTypeName(benchmark::State &st)
{
    MenusState *s = composer(int(st.range(0)));
    menus::TipoPlatoItem *item = s->item(std::min(39, s->itemCount() - 1)); // the 40th
    s->tiposScroll()->ensureWidgetVisible(item->nameField());
    QCoreApplication::processEvents();
    typeInto(st, s, item->nameField());
}

// The add-dish row's name field of the 40th dish type: it only keeps the pending dish name.
void BM_KeyInDishName(benchmark::State &st)
{
    MenusState *s = composer(int(st.range(0)));
    menus::TipoPlatoItem *item = s->item(std::min(39, s->itemCount() - 1));
    s->tiposScroll()->ensureWidgetVisible(item->platoNombre());
    QCoreApplication::processEvents();
    typeInto(st, s, item->platoNombre());
}

// The same field for a bar whose kept menus hold 500 distinct dish names, as many as are proposed:
// "a" matches them all and shows the pop-up list, the next key (erasing it) hides it.
void BM_KeyInRememberedDishName(benchmark::State &st);

void BM_AddDishToLastType(benchmark::State &st)
{
    MenusState *s = composer(int(st.range(0)));
    const int last = s->itemCount() - 1;
    menus::TipoPlatoItem *item = s->item(last);
    s->tiposScroll()->ensureWidgetVisible(item->addPlatoButton());
    QCoreApplication::processEvents();
    Samples samples;
    for (auto _ : st) {
        samples.start();
        QTest::mouseClick(item->addPlatoButton(), Qt::LeftButton);
        settleAndPaint(s, paintMode(st));
        samples.stop();
        st.PauseTiming();
        s->delPlato(last, item->lineCount() - 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        st.ResumeTiming();
    }
    samples.report(st);
}

// The console line a dish-type name edit and an added dish write: the whole record in its text form.
void BM_TextFormOfMenu(benchmark::State &st)
{
    const Json &menu = composer(int(st.range(0)))->menuRecord();
    for (auto _ : st)
        benchmark::DoNotOptimize(textFormSafe(menu));
}

// A bar with ten sent menus of 50 dish types x 20 dishes each kept; a bar with nothing kept.
const Json kLibraryBar = "bar-con-menus";
const Json kEmptyBar = "bar-sin-menus";

Json bigMenu(int n)
{
    Json menu =
        Json{{"nombre", "Menú " + std::to_string(n)}, {"tiposPlato", Json::array()}, {"precio", "15"}};
    for (int i = 0; i < 50; ++i) {
        Json platos = Json::array();
        for (int j = 0; j < kPlatos; ++j)
            platos.push_back(Json{{"nombre", "Merluza a la plancha " + std::to_string(i * kPlatos + j)},
                                  {"precio", "12,50"}});
        menu["tiposPlato"].push_back(
            Json{{"nombre", "Tipo " + std::to_string(i + 1)}, {"platos", std::move(platos)}});
    }
    return menu;
}

void fillLibrary()
{
    const MenuLibrary library(kLibraryBar);
    for (int n = 1; n <= 10; ++n)
        library.addSent(*model::fromRecord(bigMenu(n)), QDateTime::currentDateTimeUtc());
    AppServices::instance().settleLibrary();
}

std::unique_ptr<MenusState> openComposer(const Json &bar)
{
    auto s = std::make_unique<MenusState>(
        QVariantMap{{QStringLiteral("idbar"), toQString(bar.get<std::string>())}});
    s->resize(560, 760);
    s->show();
    settleAndPaint(s.get(), bench::Paint::Whole);
    return s;
}

// Waits, off the clock, for the composer's read of its library to land.
void awaitLibrary(MenusState *s, const Json &bar)
{
    const QFuture<MenuShelf> after = MenuLibrary(bar).read();
    while (!after.isFinished())
        QThread::yieldCurrentThread();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(s->reuseRow()->isVisible());
}

// From creating the composer to its first painted frame; the library is read on its own thread.
void BM_OpenComposer(benchmark::State &st)
{
    const Json &bar = st.range(0) ? kLibraryBar : kEmptyBar;
    Samples samples;
    for (auto _ : st) {
        samples.start();
        std::unique_ptr<MenusState> s = openComposer(bar);
        samples.stop();
        st.PauseTiming();
        awaitLibrary(s.get(), bar);
        s.reset();
        st.ResumeTiming();
    }
    samples.report(st);
}

// From creating the composer until its reuse row is painted: the read and parse on the library's thread
// included. The UI thread is free meanwhile.
void BM_OpenComposerUntilReuseRow(benchmark::State &st)
{
    Samples samples;
    for (auto _ : st) {
        samples.start();
        std::unique_ptr<MenusState> s = openComposer(kLibraryBar);
        while (!s->reuseRow()->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settleAndPaint(s.get(), bench::Paint::Whole);
        samples.stop();
        st.PauseTiming();
        s.reset();
        st.ResumeTiming();
    }
    samples.report(st);
}

void BM_KeyInRememberedDishName(benchmark::State &st)
{
    MenusState *s = composer(int(st.range(0)), kLibraryBar);
    if (!s->platosCompleter()) {
        st.SkipWithError("nothing proposed");
        return;
    }
    menus::TipoPlatoItem *item = s->item(std::min(39, s->itemCount() - 1));
    s->tiposScroll()->ensureWidgetVisible(item->platoNombre());
    QCoreApplication::processEvents();
    typeInto(st, s, item->platoNombre());
}

// Every name of the menu translated into Catalan and English, as a bar in Girona keeps it.
void translateAll(Json &menu)
{
    menu["traducciones"] = {{"ca", "Menú del dia"}, {"en", "Set menu"}};
    for (Json &tipo : menu["tiposPlato"]) {
        tipo["traducciones"] = {{"ca", "Segons plats"}, {"en", "Main courses"}};
        for (Json &plato : tipo["platos"])
            plato["traducciones"] = {{"ca", "Lluç a la planxa"}, {"en", "Grilled hake"}};
    }
}

// A bar whose printed page adds Català and English, with a menu of `tipos` dish types x 20 dishes, each
// name translated into both: its translations buttons and the menu name's two fields stand.
const Json kTwoLanguagesBar = "bar-dos-idiomas";

MenusState *twoLanguagesComposer(int tipos, int platos = kPlatos)
{
    auto &slot = screens[{tipos * 1000 + platos, kTwoLanguagesBar.get<std::string>()}];
    if (slot)
        return slot.get();
    MenuLibrary(kTwoLanguagesBar).setLanguages({{QStringLiteral("ca"), QStringLiteral("en")}, {}});
    AppServices::instance().settleLibrary();
    const Json both = {{"ca", "Lluç a la planxa"}, {"en", "Grilled hake"}};
    Json menu = Json{{"nombre", "Carta"}, {"tiposPlato", Json::array()}, {"traducciones", both}};
    for (int i = 0; i < tipos; ++i) {
        Json dishes = Json::array();
        for (int j = 0; j < platos; ++j)
            dishes.push_back(
                Json{{"nombre", "Merluza a la plancha"}, {"precio", "12,50"}, {"traducciones", both}});
        menu["tiposPlato"].push_back(Json{{"nombre", "Tipo " + std::to_string(i + 1)},
                                          {"platos", std::move(dishes)},
                                          {"traducciones", both}});
    }
    slot = std::make_unique<MenusState>(
        QVariantMap{{QStringLiteral("idbar"), toQString(kTwoLanguagesBar.get<std::string>())}});
    slot->resize(560, 760);
    slot->show();
    awaitLibrary(slot.get(), kTwoLanguagesBar);
    slot->useMenu(menu);
    while (slot->buildingItems())
        QCoreApplication::processEvents();
    settleAndPaint(slot.get(), bench::Paint::Whole);
    return slot.get();
}

// The keys of BM_KeyInDishTypeName and BM_KeyInMenuName with two languages on, and a key in a dish's
// translation, in the pop-up its translations button opens (the 40th dish type's first dish).
void BM_TwoLanguagesKey(benchmark::State &st)
{
    MenusState *s = twoLanguagesComposer(int(st.range(0)));
    if (s->printLanguages().size() != 2 || !s->item(0)->line(0)->traducciones()) {
        st.SkipWithError("languages not on");
        return;
    }
    menus::TipoPlatoItem *item = s->item(std::min(39, s->itemCount() - 1));
    switch (st.range(2)) {
    case 0:
        typeInto(st, s, s->nombreField());
        break;
    case 1:
        s->tiposScroll()->ensureWidgetVisible(item->nameField());
        QCoreApplication::processEvents();
        typeInto(st, s, item->nameField());
        break;
    default: {
        s->tiposScroll()->ensureWidgetVisible(item->line(0));
        QCoreApplication::processEvents();
        item->line(0)->traducciones()->click();
        menus::TranslationsPopup *popup = s->translationsPopup();
        QCoreApplication::processEvents();
        // the pop-up is a window of its own: the one painted (the key changes nothing the composer
        // shows while the dish keeps a translation)
        bench::typeInto(st, popup, popup->field(0), paintMode(st));
        popup->close();
        break;
    }
    }
}

// "GUARDAR PDF"'s work, on its pool thread: the printed menu laid out, paginated and written; in
// Spanish alone, or with every name translated into the two languages the bar chose (languages:2).
void BM_WriteMenuPdf(benchmark::State &st)
{
    Json record = composer(int(st.range(0)))->menuRecord();
    record["incluye"] = {"pan", "bebida", "postre", "café"};
    QStringList chosen;
    if (st.range(1) == 2) {
        translateAll(record);
        chosen = {QStringLiteral("ca"), QStringLiteral("en")};
    }
    const model::Menu menu = *model::fromRecord(record);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("menu.pdf"));
    for (auto _ : st)
        if (!menus::writeMenuPdf(menu, QStringLiteral("Bar Tito"), path, chosen).isEmpty())
            st.SkipWithError("not written");
}

// "IMAGEN MÓVIL" pressed in the composer of a bar whose page adds Català and English: from the
// press until the pictures (the post's and the story's pages) are written and the first is on the
// clipboard, as the transient message says. A typical menu (4 dish types x 5 dishes) and the 200 x 20.
void BM_ShareImage(benchmark::State &st)
{
    const int tipos = int(st.range(0));
    MenusState *s = twoLanguagesComposer(tipos, tipos == 4 ? 5 : kPlatos);
    auto *row = s->findChild<share::ShareRow *>();
    // the press itself (what the UI thread does before the work leaves it) and the CPU time of every
    // thread, which is what a loaded machine stretches
    double press = 0, threads = 0;
    const auto processCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (auto _ : st) {
        s->frame()->showSnackBar(QString());
        QGuiApplication::clipboard()->clear();
        const double cpuBefore = processCpu();
        QElapsedTimer pressing;
        pressing.start();
        QTest::mouseClick(row->imageButton(), Qt::LeftButton);
        press += double(pressing.nsecsElapsed()) / 1e6;
        // waiting as the event loop does, without taking a core from the workers
        while (!s->frame()->snackBarText().startsWith(QStringLiteral("Imagen copiada")))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        threads += processCpu() - cpuBefore;
        if (QGuiApplication::clipboard()->image().isNull())
            st.SkipWithError("nothing on the clipboard");
    }
    st.counters["press_ms"] = press / double(st.iterations());
    st.counters["all_threads_cpu_ms"] = threads / double(st.iterations());
}

// "USAR MENÚ" on a sent menu of 50 dish types x 20 dishes: to the repainted window (all:0), and until
// the items of all dish types stand, built a few per turn of the event loop, and are painted (all:1).
void BM_UseSentMenu(benchmark::State &st)
{
    Samples samples;
    for (auto _ : st) {
        st.PauseTiming();
        std::unique_ptr<MenusState> s = openComposer(kLibraryBar);
        awaitLibrary(s.get(), kLibraryBar);
        st.ResumeTiming();
        samples.start();
        QTest::mouseClick(s->usarButton(), Qt::LeftButton);
        settleAndPaint(s.get(), bench::Paint::Whole);
        while (st.range(0) && s->buildingItems()) {
            QCoreApplication::processEvents();
            settleAndPaint(s.get(), bench::Paint::Whole);
        }
        samples.stop();
        st.PauseTiming();
        while (s->buildingItems())
            QCoreApplication::processEvents();
        if (s->itemCount() != 50)
            st.SkipWithError("the menu was not used");
        s.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        st.ResumeTiming();
    }
    samples.report(st);
}

// dish types (20 dishes each) x paint mode
#define MENUS_SIZES                                                                                          \
    ArgsProduct({{10, 50, 200}, {0, 1, 2}})->ArgNames({"tipos", "paint"})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_KeyInMenuName)->MENUS_SIZES;
BENCHMARK(BM_KeyInDishTypeName)->MENUS_SIZES;
BENCHMARK(BM_KeyInDishName)->MENUS_SIZES;
BENCHMARK(BM_KeyInRememberedDishName)->MENUS_SIZES;
BENCHMARK(BM_AddDishToLastType)->MENUS_SIZES;
// field: 0 the menu's name, 1 the 40th dish type's name, 2 a dish's Català in its pop-up
BENCHMARK(BM_TwoLanguagesKey)
    ->ArgsProduct({{200}, {0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"tipos", "paint", "field"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFormOfMenu)->Arg(10)->Arg(50)->Arg(200)->ArgName("tipos")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMenuPdf)
    ->Args({10, 0})
    ->Args({200, 0})
    ->Args({200, 2})
    ->ArgNames({"tipos", "languages"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenComposer)->Arg(0)->Arg(1)->ArgName("library")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenComposerUntilReuseRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareImage)->Arg(4)->Arg(200)->ArgName("tipos")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UseSentMenu)->Arg(0)->Arg(1)->ArgName("all")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // the library's files go to a folder of this run's own
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    // and the pictures for phones to a Pictures folder of its own
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs"))); dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_PICTURES_DIR=\"" + config.filePath(QStringLiteral("Imagenes")).toLocal8Bit() +
                   "\"\n");
    QApplication app(argc, argv);
    AppServices services;
    applyTheme(app);
    fillLibrary();
    // The console lines take the client's own way, through the writer thread, to standard output,
    // which is /dev/null here; the report goes to the standard output the program was given.
    std::ofstream report("/dev/fd/" + std::to_string(dup(STDOUT_FILENO)));
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    screens.clear();
    applog::flushConsole();
    return 0;
}
