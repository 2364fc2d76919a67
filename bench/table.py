#!/usr/bin/env python3
"""Makes the benchmark table from one bench/run-all run and puts it into bench/README.md.

Usage: bench/table.py RESULTS_DIR README
RESULTS_DIR holds what run-all collected: <bench>.json (Google Benchmark's JSON), startup.md,
navigation.txt, service.txt and machine.txt. Prints the table and writes it between the README's
table markers; the rest of the README stays as it is.
"""
import json
import re
import sys
from pathlib import Path

results = Path(sys.argv[1])
readme = Path(sys.argv[2])


def load_bench(name):
    """{benchmark name: entry}: the median over repetitions, or the one run when there was one."""
    path = results / f"{name}.json"
    if not path.exists():
        return {}
    try:
        benchmarks = json.loads(path.read_text()).get("benchmarks", [])
    except json.JSONDecodeError:  # the benchmark stopped half-way
        return {}
    runs, medians = {}, {}
    for b in benchmarks:
        if b.get("error_occurred"):
            continue
        # the name as the source gives it: without the run settings Google Benchmark appends
        name = "/".join(p for p in b["run_name"].split("/")
                        if not re.match(r"(min_time|min_warmup_time|iterations|repeats|threads|real_time)(:|$)", p))
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = b
        else:
            runs.setdefault(name, b)
    return {**runs, **medians}


B = {n: load_bench(n) for n in ("call_bench", "provincias_bench", "email_bench", "bares_bench",
                                  "menus_bench", "misbares_bench")}
# the costly shapes run in a process of their own, so that their peak is not what earlier benchmarks left
B["call_bench"].update(load_bench("call_bench_shapes"))


class Missing(Exception):
    pass


def entry(bench, name):
    e = B[bench].get(name)
    if e is None:
        raise Missing(f"{bench} {name}")
    return e


def ms(bench, name, key="real_time"):
    """A time or a counter in milliseconds (counters named *_ms are already)."""
    e = entry(bench, name)
    if key not in ("real_time", "cpu_time"):
        return float(e[key])
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[e["time_unit"]]
    return e[key] * scale


def f(x, digits=None):
    """A figure with about three significant digits."""
    if digits is None:
        digits = 2 if abs(x) < 10 else 1 if abs(x) < 100 else 0
    return f"{x:,.{digits}f}"


def verdict(ok):
    return "met" if ok else "**not met**"


rows = []  # (what, command, figure, reference, ratio, goal)


def row(what, command, make):
    try:
        figure, reference, ratio, goal = make()
    except (Missing, KeyError, ValueError, ZeroDivisionError, FileNotFoundError, StopIteration) as e:
        figure, reference, ratio, goal = f"no figure ({e})", "", "", ""
    rows.append((what, f"`{command}`", figure, reference, ratio, goal))


# --- start-up --------------------------------------------------------------------------------------
def startup(platform):
    text = (results / "startup.md").read_text()
    cells = {}
    for line in text.splitlines():
        parts = [p.strip() for p in line.strip().strip("|").split("|")]
        if len(parts) == 8 and parts[0] == platform:
            cells[parts[1]] = parts
    num = lambda s: float(re.search(r"[-+]?[\d.]+", s).group())
    wide, label, module = cells["560x700"], cells["label size"], cells["(client, then its HTTP module)"]
    return {"client": num(wide[3]), "wide": num(wide[2]), "label": num(label[2]),
            "rss": num(wide[6]), "rss_wide": num(wide[5]), "rss_label": num(label[5]),
            "module_ms": num(module[4]), "module_mib": num(module[7])}


for platform, name in (("offscreen", "offscreen"), ("xvfb", "Xvfb")):
    def make(platform=platform):
        s = startup(platform)
        r_label, r_wide, d_rss = s["client"] / s["label"], s["client"] / s["wide"], s["rss"] - s["rss_label"]
        return (f"{f(s['client'])} ms, peak RSS {f(s['rss'])} MiB",
                f"bare Qt label: {f(s['label'])} ms, {f(s['rss_label'])} MiB; bare window of the client's size: "
                f"{f(s['wide'])} ms, {f(s['rss_wide'])} MiB",
                f"{r_label:.2f}x, {d_rss:+.1f} MiB (window: {r_wide:.2f}x)",
                f"≤ 1.25x and ≤ +8 MiB against the label, ≤ 1.10x against the window: "
                f"{verdict(r_label <= 1.25 and d_rss <= 8 and r_wide <= 1.10)}")
    row(f"start-up to first painted frame, {name}", "bench/startup/run", make)

row("what the client does right after the first frame: Qt's Spanish catalogue installed, the HTTP module loaded",
    "bench/startup/run (startup_client --then-load-http)",
    lambda: (f"offscreen {startup('offscreen')['module_ms']:+.1f} ms, {startup('offscreen')['module_mib']:+.1f} MiB; "
             f"Xvfb {startup('xvfb')['module_ms']:+.1f} ms, {startup('xvfb')['module_mib']:+.1f} MiB",
             "", "", "reported"))

# --- calls -----------------------------------------------------------------------------------------
def common_call():
    call, bare = ms("call_bench", "BM_CommonCall"), ms("call_bench", "BM_BareHttplibPost")
    qnam = ms("call_bench", "BM_BareQnamPost")
    over = call - bare
    return (f"{f(call * 1000)} µs (CPU {f(ms('call_bench', 'BM_CommonCall', 'cpu_time') * 1000)} µs)",
            f"bare cpp-httplib POST {f(bare * 1000)} µs; bare Qt Network POST {f(qnam * 1000)} µs",
            f"{over:+.2f} ms a call", f"≤ +1 ms a call: {verdict(over <= 1)}")


row("one common call's round trip on loopback", "call_bench --benchmark_filter='CommonCall|Bare'", common_call)


def hanging():
    busy, idle = "BM_EventLoopTurnWithHangingCalls/10", "BM_EventLoopTurnWithHangingCalls/0"
    worst = ms("call_bench", busy, "worst_us") / 1000
    return (f"{f(ms('call_bench', busy) * 1000)} µs a timer tick, worst {f(worst)} ms",
            f"no call waiting: {f(ms('call_bench', idle) * 1000)} µs, worst {f(ms('call_bench', idle, 'worst_us') / 1000)} ms",
            f"{ms('call_bench', busy) / ms('call_bench', idle):.2f}x", f"worst ≤ 16 ms: {verdict(worst <= 16)}")


row("a timer tick on the UI thread while ten calls hang", "call_bench --benchmark_filter=HangingCalls", hanging)


def calls_at_cap():
    n = "BM_EventLoopTurnWhileAReplyAtTheCapArrives"
    cpu = ms("call_bench", n, "worst_turn_cpu_ms")
    return (f"most UI-thread CPU between two 1 ms ticks {f(cpu)} ms; longest gap between ticks "
            f"{f(ms('call_bench', n, 'worst_turn_ms'))} ms ({f(ms('call_bench', n, 'bars'), 0)} bars, "
            f"{f(ms('call_bench', n, 'reply_MiB'))} MiB)",
            "", "", f"≤ 16 ms: {verdict(cpu <= 16)}")


row("the calls' part alone at the size cap: transport and decoding, no screen (see MIS BARES below "
    "for the whole path)", "call_bench --benchmark_filter=AtTheCap", calls_at_cap)

def costly_shapes():
    def shape(n):
        return entry("call_bench", f"BM_DecodeShape/shape:{n}")
    members, nesting, bars_m, bars_n = (ms("call_bench", f"BM_DecodeShape/shape:{n}") for n in range(4))
    r_m, r_n = members / bars_m, nesting / bars_n
    peak = max(shape(0)["peak_MiB"], shape(1)["peak_MiB"])
    widest = ms("call_bench", "BM_DecodeShape/shape:4")
    peak = max(peak, shape(4)["peak_MiB"])
    r_w = widest / bars_n
    start = min(shape(n)["start_MiB"] for n in range(5))
    return (f"one record of 300,000 members ({f(shape(0)['reply_MiB'])} MiB, decoded): {f(members)} ms; "
            f"8 MiB of [ (refused): "
            f"{f(nesting)} ms; 8 MiB of records of 256 members (decoded): {f(widest)} ms; peak {f(peak)} MiB "
            f"(resident before: {f(start)} MiB)",
            f"plain lists of bars of the same sizes: {f(bars_m)} / {f(bars_n)} ms, peak "
            f"{f(max(shape(2)['peak_MiB'], shape(3)['peak_MiB']))} MiB",
            f"{r_m:.3f}x / {r_n:.3f}x / {r_w:.2f}x",
            f"≤ 4x and peak < 300 MiB: {verdict(max(r_m, r_n, r_w) <= 4 and peak < 300)}")


row("a reply of a costly shape (decoding alone): nesting refused as it is read, a wide record decoded "
    "whole; against a plain list of bars",
    "call_bench --benchmark_filter=DecodeShape", costly_shapes)


def quit_while_decoding():
    n = "BM_QuitWhileAReplyAtTheCapDecodes/manual_time"
    quit, whole = ms("call_bench", n), ms("call_bench", "BM_DecodeShape/shape:3")
    return (f"{f(quit)} ms ({f(ms('call_bench', n, 'reply_MiB'))} MiB list of bars, told to stop as it starts)",
            f"the same list decoded whole: {f(whole)} ms", f"{quit / whole:.3f}x",
            f"≤ 100 ms: {verdict(quit <= 100)}")


row("the quit while a reply at the size cap is being decoded: the application's services ended, the "
    "decode told to stop and waited for", "call_bench --benchmark_filter=QuitWhile", quit_while_decoding)

# --- provinces, bar form, e-mail rule ----------------------------------------------------------------
row("choose BURGOS, fill its 371 towns (the list alone)", "provincias_bench",
    lambda: (f"{f(ms('provincias_bench', 'BM_ChooseProvinceAndFillTowns') * 1000)} µs", "", "",
             f"≤ 5 ms: {verdict(ms('provincias_bench', 'BM_ChooseProvinceAndFillTowns') <= 5)}"))
row("look up the last province by name (ZARAGOZA, the longest walk) / the province names the bar form's "
    "drop-down takes", "provincias_bench --benchmark_filter='LookupLast|ProvinceChoices'",
    lambda: (f"{f(ms('provincias_bench', 'BM_LookupLastProvince') * 1e6)} ns / "
             f"{f(ms('provincias_bench', 'BM_ProvinceChoices') * 1000)} µs", "", "", "reported"))
row("one access to the province table (a read-only table: no code runs at start)", "provincias_bench",
    lambda: (f"{f(ms('provincias_bench', 'BM_TableAccess') * 1e6)} ns", "", "", "reported"))
row("choose BURGOS in the bar form's real combo box, fill and repaint", "bares_bench",
    lambda: (f"{f(ms('bares_bench', 'BM_ChooseProvinceBurgos') * 1000)} µs", "", "",
             f"≤ 5 ms: {verdict(ms('bares_bench', 'BM_ChooseProvinceBurgos') <= 5)}"))
row("open and close BURGOS's town list", "bares_bench",
    lambda: (f"{f(ms('bares_bench', 'BM_OpenBurgosTowns'))} ms", "", "", "reported"))


def email():
    rule = {k[5:]: ms("email_bench", k) for k in B["email_bench"] if k.startswith("Rule/")}
    pcre = {k[6:]: ms("email_bench", k) for k in B["email_bench"] if k.startswith("Pcre2/")}
    if not rule:
        raise Missing("email_bench Rule/*")
    worst = max(rule.values())
    return (f"{f(min(rule.values()), 3)} to {f(worst, 3)} ms a text",
            f"PCRE2 on the same texts: up to {f(max(pcre.values()))} ms" if pcre else "",
            f"up to 1/{max(pcre.values()) / worst:,.0f}" if pcre else "", f"≤ 50 ms each: {verdict(worst <= 50)}")


row("e-mail rule on the worst 32,767-character texts", "email_bench", email)

# --- composer ----------------------------------------------------------------------------------------
def keys(name, goal=True):
    def make():
        sizes = (10, 50, 200)
        def each(counter):
            return [ms("menus_bench", f"{name}/tipos:{n}/paint:0", counter) for n in sizes]
        med, p95, cpu95 = each("median_ms"), each("p95_ms"), each("cpu_p95_ms")
        fig = (f"median {' / '.join(f(x) for x in med)} ms, p95 {' / '.join(f(x) for x in p95)} ms "
               f"(UI CPU p95 {' / '.join(f(x) for x in cpu95)} ms)")
        ok = max(med) < 1 and max(cpu95) < 2
        whole = ms("menus_bench", f"{name}/tipos:200/paint:1", "median_ms")
        return (fig, f"the whole window repainted each time, 200 types: median {f(whole)} ms",
                f"200 / 10 types: {med[2] / med[0]:.2f}x",
                f"median < 1 ms, UI CPU p95 < 2 ms: {verdict(ok)}" if goal else "reported")
    return make


row("a key in the menu name, 10 / 50 / 200 dish types × 20 dishes, to the painted change",
    "menus_bench --benchmark_filter='KeyInMenuName.*paint:0'", keys("BM_KeyInMenuName"))
row("a key in the 40th dish type's name, 10 / 50 / 200 types", "menus_bench --benchmark_filter='KeyInDishTypeName.*paint:0'",
    keys("BM_KeyInDishTypeName"))
row("a key in the 40th dish type's add-dish name field, 10 / 50 / 200 types",
    "menus_bench --benchmark_filter='KeyInDishName.*paint:0'", keys("BM_KeyInDishName"))
row("a key in the 40th dish type's add-dish name field, its bar's kept menus proposing 500 dish names "
    "(the pop-up list shown, then hidden), 10 / 50 / 200 types",
    "menus_bench --benchmark_filter='KeyInRememberedDishName.*paint:0'", keys("BM_KeyInRememberedDishName"))



def two_languages():
    fields = (0, 1, 2)
    def each(paint, counter):
        return [ms("menus_bench", f"BM_TwoLanguagesKey/tipos:200/paint:{paint}/field:{k}", counter) for k in fields]
    med, p95, cpu95 = each(0, "median_ms"), each(0, "p95_ms"), each(0, "cpu_p95_ms")
    whole = each(1, "median_ms")
    bare = ms("menus_bench", "BM_KeyInDishTypeName/tipos:200/paint:0", "median_ms")
    return (f"median {' / '.join(f(x) for x in med)} ms, p95 {' / '.join(f(x) for x in p95)} ms "
            f"(UI CPU p95 {' / '.join(f(x) for x in cpu95)} ms)",
            f"the whole window (the pop-up for a translation) repainted each time: median "
            f"{' / '.join(f(x) for x in whole)} ms",
            f"dish type's name against no language: {med[1] / bare:.2f}x",
            f"median < 1 ms, p95 < 2 ms: {verdict(max(med) < 1 and max(p95) < 2)}")


row("two languages on, 200 dish types × 20 dishes each translated: a key in the menu name / the 40th dish "
    "type's name / a dish's translation in its pop-up", "menus_bench --benchmark_filter='TwoLanguagesKey.*paint:0'",
    two_languages)
row("add one dish to the last dish type, 10 / 50 / 200 types", "menus_bench --benchmark_filter='AddDish.*paint:0'",
    keys("BM_AddDishToLastType", goal=False))
row("the menu's text form alone, 10 / 50 / 200 types", "menus_bench --benchmark_filter=TextForm",
    lambda: (" / ".join(f(ms("menus_bench", f"BM_TextFormOfMenu/tipos:{n}"), 3) for n in (10, 50, 200)) + " ms",
             "", "", "reported"))

row("the printed menu written as a PDF (A4, laid out and paginated): 10 / 200 dish types × 20 dishes in "
    "Spanish; 200 × 20 with every name translated into two languages", "menus_bench --benchmark_filter=WriteMenuPdf",
    lambda: (" / ".join(f(ms("menus_bench", f"BM_WriteMenuPdf/tipos:{n}/languages:0")) for n in (10, 200))
             + f" ms; two languages: {f(ms('menus_bench', 'BM_WriteMenuPdf/tipos:200/languages:2'))} ms (CPU "
             + " / ".join(f(ms("menus_bench", f"BM_WriteMenuPdf/tipos:{n}/languages:0", "cpu_time")) for n in (10, 200))
             + f"; {f(ms('menus_bench', 'BM_WriteMenuPdf/tipos:200/languages:2', 'cpu_time'))} ms)",
             "", f"two languages / Spanish alone at 200 types: "
             f"{ms('menus_bench', 'BM_WriteMenuPdf/tipos:200/languages:2') / ms('menus_bench', 'BM_WriteMenuPdf/tipos:200/languages:0'):.2f}x",
             "reported"))


def composer():
    none, kept = ms("menus_bench", "BM_OpenComposer/library:0"), ms("menus_bench", "BM_OpenComposer/library:1")
    return (f"{f(kept)} ms with ten 50 × 20 menus kept", f"nothing kept: {f(none)} ms", f"{kept - none:+.1f} ms",
            f"within 5 ms of nothing kept: {verdict(kept - none <= 5)}")


row("open the composer to its first painted frame", "menus_bench --benchmark_filter='OpenComposer/'", composer)
row("open the composer until the reuse row is painted (the library read and parsed)",
    "menus_bench --benchmark_filter=UntilReuseRow",
    lambda: (f"{f(ms('menus_bench', 'BM_OpenComposerUntilReuseRow'))} ms", "", "", "reported"))
row("\"USAR MENÚ\" on a 50 × 20 menu, to the repainted window", "menus_bench --benchmark_filter='UseSentMenu/all:0'",
    lambda: (f"{f(ms('menus_bench', 'BM_UseSentMenu/all:0'))} ms; all 50 dish types built and painted: "
             f"{f(ms('menus_bench', 'BM_UseSentMenu/all:1'))} ms", "", "",
             f"< 100 ms: {verdict(ms('menus_bench', 'BM_UseSentMenu/all:0') < 100)}"))


def share_image():
    typical, big = ms("menus_bench", "BM_ShareImage/tipos:4"), ms("menus_bench", "BM_ShareImage/tipos:200")
    both = lambda counter: " / ".join(f(ms("menus_bench", f"BM_ShareImage/tipos:{n}", counter)) for n in (4, 200))
    return (f"{f(typical)} ms / {f(big)} ms (CPU of all threads {both('all_threads_cpu_ms')} ms; the press on "
            f"the UI thread {both('press_ms')} ms)", "", "",
            f"typical < 300 ms: {verdict(typical < 300)}; 200 × 20 ≤ 3 s: {verdict(big <= 3000)}")


row("\"IMAGEN MÓVIL\", two languages: from the press until the pictures (post and story pages) are written "
    "and the first is on the clipboard; a typical menu (4 dish types × 5 dishes) / the 200 × 20",
    "menus_bench --benchmark_filter=ShareImage", share_image)

# --- MIS BARES ---------------------------------------------------------------------------------------
row("MIS BARES, open to list painted, 10 / 100 / 1,000 bars (session read, list call on loopback, reply "
    "decoded and applied, screen painted)", "misbares_bench --benchmark_filter=OpenToListPainted",
    lambda: (" / ".join(f(ms("misbares_bench", f"BM_OpenToListPainted/bars:{n}", "median_ms"))
                        for n in (10, 100, 1000)) + " ms median", "", "",
             f"≤ 250 ms: {verdict(ms('misbares_bench', 'BM_OpenToListPainted/bars:1000', 'median_ms') <= 250)}"))
row("MIS BARES, a key in the edit form's name field with 10 / 1,000 bars listed, to the painted change",
    "misbares_bench --benchmark_filter=EditKey",
    lambda: (" / ".join(f(ms("misbares_bench", f"BM_EditKeyWithListed/bars:{n}", "median_ms")) for n in (10, 1000))
             + " ms median", "", "",
             f"< 4 ms: {verdict(ms('misbares_bench', 'BM_EditKeyWithListed/bars:1000', 'median_ms') < 4)}"))
row("MIS BARES, scrolling 1,000 bars a page at a time, each step to the repainted screen",
    "misbares_bench --benchmark_filter=ScrollAPage",
    lambda: (f"median {f(ms('misbares_bench', 'BM_ScrollAPage/bars:1000', 'median_ms'))} ms, p95 "
             f"{f(ms('misbares_bench', 'BM_ScrollAPage/bars:1000', 'p95_ms'))} ms", "", "",
             f"p95 ≤ 16 ms: {verdict(ms('misbares_bench', 'BM_ScrollAPage/bars:1000', 'p95_ms') <= 16)}"))


def arriving(cap):
    def make():
        names = [k for k in B["misbares_bench"] if k.startswith("BM_ListArrives/")]
        name = max(names, key=lambda k: ms("misbares_bench", k, "bars")) if cap else next(
            k for k in names if ms("misbares_bench", k, "bars") == 1000)
        get = lambda c: ms("misbares_bench", name, c)
        limit = 1000 if cap else 50
        turn = get("turn_ms")
        return (f"first bar painted {f(get('first_rows_ms'))} ms after the reply's last byte (after the press: "
                f"{f(get('open_to_rows_ms'))} ms); longest UI turn {f(turn)} ms (its CPU {f(get('turn_cpu_ms'))} ms); "
                f"longest wait of another thread's ping {f(get('ping_ms'))} ms",
                f"{f(get('bars'), 0)} bars, {f(get('reply_MiB'))} MiB", "",
                f"first rows ≤ {limit:,} ms: {verdict(get('first_rows_ms') <= limit)}"
                + (f"; longest turn ≤ 16 ms: {verdict(turn <= 16)}" if cap else ""))
    return make


row("MIS BARES receives, shows and closes a list of 1,000 bars: the whole path, server to painted rows",
    "misbares_bench --benchmark_filter=ListArrives", arriving(False))
row("MIS BARES receives, shows and closes a list at the reply size cap: the whole path",
    "misbares_bench --benchmark_filter=ListArrives", arriving(True))

# --- a long day ----------------------------------------------------------------------------------------
def memory():
    rss = {}
    for line in (results / "navigation.txt").read_text().splitlines():
        p = line.split()
        if len(p) == 4 and p[0].isdigit():
            rss[int(p[0])] = float(p[1])
    grow = rss[max(rss)] - rss[10]
    return (" / ".join(f"{rss[n]:.1f}" for n in sorted(rss)) + f" MiB after {' / '.join(f'{n:,}' for n in sorted(rss))}"
            " presses", "", f"{grow:+.1f} MiB", f"1,000 within 5 MiB of 10: {verdict(grow <= 5)}")


row("resident memory over a long day: drawer presses, the six entries in turn", "navigation_memory 1000", memory)

# --- the stand-in service ----------------------------------------------------------------------------
def service(kind):
    for line in (results / "service.txt").read_text().splitlines():
        if line.startswith(kind):
            return float(re.search(r":\s+([\d.]+) ms", line).group(1))
    raise Missing(f"service {kind}")


def signin():
    unknown, wrong = service("sign-in, unknown address"), service("sign-in, known address, wrong password")
    right = service("sign-in, known address, right password")
    r = unknown / wrong
    return (f"refused: unknown address {f(unknown)} ms, known address {f(wrong)} ms",
            f"right password: {f(right)} ms", f"{r:.2f}x",
            f"a refusal tells nothing, within 0.8x–1.25x: {verdict(0.8 <= r <= 1.25)}")


def silent():
    call, right = service("a call beside 24 silent ones"), service("sign-in, known address, right password")
    return (f"{f(call)} ms", f"one sign-in (one hash): {f(right)} ms", f"{call / right:.2f}x",
            f"≤ 2x one sign-in: {verdict(call <= 2 * right)}")


row("stand-in service: sign-in refused, by kind (interactive hashing)", "bench/service/run", signin)
row("stand-in service: a call while 24 connections sit silent", "bench/service/run", silent)

# --- the table ---------------------------------------------------------------------------------------
machine = (results / "machine.txt").read_text().strip()
lines = [machine, "",
         "| benchmark | command | figure | reference | ratio | goal |",
         "|---|---|---|---|---|---|"]
lines += ["| " + " | ".join(cell.replace("|", "\\|") for cell in r) + " |" for r in rows]
table = "\n".join(lines)
print(table)

begin, end = "<!-- table: written by bench/run-all -->", "<!-- end of table -->"
text = readme.read_text() if readme.exists() else f"# Benchmarks\n\n{begin}\n{end}\n"
if begin not in text or end not in text:
    sys.exit(f"{readme} has no table markers")
head, rest = text.split(begin, 1)
readme.write_text(head + begin + "\n" + table + "\n" + end + rest.split(end, 1)[1])
