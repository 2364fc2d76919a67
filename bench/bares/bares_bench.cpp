// Choosing a province on the bar registration screen, on the real widgets (offscreen): the screen
// records the choice and fills the municipality list with the province's towns. BURGOS has the
// most towns (371); the goal is under 5 ms for it, choice and repaint included.
#include "pages/bares/bares.h"
#include "providers/app_services.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

namespace {

// As the combo box does for a person's choice: the row becomes current, then `activated`.
void choose(QComboBox *list, const QString &name)
{
    const int row = list->findText(name);
    list->setCurrentIndex(row);
    emit list->activated(row);
}

void BM_ChooseProvinceBurgos(benchmark::State &state)
{
    BaresState screen;
    screen.resize(480, 860);
    screen.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        choose(screen.provinceList(), QStringLiteral("CEUTA")); // one town: the list changes every time
        QApplication::processEvents();
        state.ResumeTiming();
        choose(screen.provinceList(), QStringLiteral("BURGOS"));
        QApplication::processEvents(); // layout and repaint
    }
    state.counters["towns"] = double(screen.municipioList()->count());
}
BENCHMARK(BM_ChooseProvinceBurgos)->Unit(benchmark::kMicrosecond);

// Opening the municipality list of BURGOS and closing it again.
void BM_OpenBurgosTowns(benchmark::State &state)
{
    BaresState screen;
    screen.resize(480, 860);
    screen.show();
    choose(screen.provinceList(), QStringLiteral("BURGOS"));
    QApplication::processEvents();
    QComboBox *towns = screen.municipioList();
    for (auto _ : state) {
        towns->showPopup();
        QApplication::processEvents();
        towns->hidePopup();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenBurgosTowns)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppServices services;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
