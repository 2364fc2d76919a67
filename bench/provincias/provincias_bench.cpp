// Choosing a province on the bar screen: the lookup by name and the town names a combo box takes.
// The table itself is constant data, so first use costs no more than any later one.
#include "providers/getstates_provider.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ChooseProvinceAndFillTowns(benchmark::State &state)
{
    for (auto _ : state) {
        const Provincia &p = provinciaPorNombre("BURGOS");
        QStringList towns = townChoices(p);
        benchmark::DoNotOptimize(towns);
    }
    state.counters["towns"] = double(provinciaPorNombre("BURGOS").townCount);
}
BENCHMARK(BM_ChooseProvinceAndFillTowns)->Unit(benchmark::kMicrosecond);

// The last province: the longest walk of the lookup.
void BM_LookupLastProvince(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(&provinciaPorNombre("ZARAGOZA"));
}
BENCHMARK(BM_LookupLastProvince);

void BM_ProvinceChoices(benchmark::State &state)
{
    for (auto _ : state) {
        QStringList names = provinceChoices();
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_ProvinceChoices)->Unit(benchmark::kMicrosecond);

// Reaching the whole table: no initialisation runs, so this is a pointer and a size.
void BM_TableAccess(benchmark::State &state)
{
    for (auto _ : state) {
        auto table = tablaProvincias();
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_TableAccess);

} // namespace

BENCHMARK_MAIN();
