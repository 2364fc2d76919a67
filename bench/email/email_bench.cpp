// The e-mail rule on the worst texts a line edit can hold (32,767 characters), next to PCRE2 on
// the same texts for comparison. Run: email_bench [--benchmark_filter=Rule]
#include "pages/login/validate_email.h"

#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kLimit = 32767;

QString filled(const QString &unit, const QString &tail = {})
{
    QString text = unit.repeated(kLimit / unit.size() + 1);
    text.truncate(kLimit - tail.size());
    return text + tail;
}

struct Worst
{
    const char *name;
    std::function<QString()> make;
    bool matches;
};

const Worst kWorst[] = {
    // one long dot-atom run that ends just before an "@" with no domain
    {"dot_atom_run", [] { return filled(QStringLiteral("abcdefgh"), QStringLiteral("@")); }, false},
    {"chain_a.a.a@", [] { return filled(QStringLiteral("a."), QStringLiteral("a@")); }, false},
    {"chain_a.@", [] { return filled(QStringLiteral("a.@")); }, false},
    // a valid address only at the very end of the run
    {"chain_then_address", [] { return filled(QStringLiteral("a."), QStringLiteral("a@b.c")); }, true},
    // backslash runs inside a bracketed tag, never closed
    {"tag_backslashes", [] { return QStringLiteral("a@[1.1.1.1a:") + filled(QStringLiteral("\\")).mid(12); }, false},
    {"tag_backslash_pairs_closed", [] { return filled(QStringLiteral("a@[1.1.1.1a:\\\\\\\\\\\\"), QStringLiteral("]")); }, true},
    {"quoted_run", [] { return filled(QStringLiteral("\"\\\"a"), QStringLiteral("\"@")); }, false},
    // one hyphenated domain label that never reaches a dot
    {"domain_label_run", [] { return QStringLiteral("a@") + filled(QStringLiteral("b-")).mid(2); }, false},
};

void rule(benchmark::State &state, const Worst &w)
{
    const QString text = w.make();
    if (text.size() != kLimit || containsEmail(text) != w.matches) {
        state.SkipWithError("wrong fixture or wrong answer");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(validateEmail(text));
    state.counters["chars"] = double(text.size());
}

void pcre2(benchmark::State &state, const Worst &w)
{
    const QRegularExpression re(QString::fromLatin1(kEmailPattern));
    const QString text = w.make();
    bool sound = true;
    for (auto _ : state) {
        const QRegularExpressionMatch m = re.match(text);
        sound = m.isValid() && m.hasMatch() == w.matches;
        benchmark::DoNotOptimize(m);
    }
    state.counters["sound"] = sound ? 1 : 0; // 0: an error or a wrong answer
}

const int registered = [] {
    for (const Worst &w : kWorst) {
        benchmark::RegisterBenchmark((std::string("Rule/") + w.name).c_str(), rule, std::cref(w))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Pcre2/") + w.name).c_str(), pcre2, std::cref(w))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
