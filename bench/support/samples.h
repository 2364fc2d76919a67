#pragma once

// Per-event times for the screen benchmarks: wall clock, and the CPU time of the calling (UI) thread.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// CPU time of the calling thread so far.
inline std::int64_t threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// So the report carries the median and the slow tail, not only the mean: wall clock,
// and the CPU time of this (the UI) thread alone, which a machine busy with other work leaves nearly
// untouched (the console writer's thread is not in it).
class Samples
{
public:
    void start()
    {
        m_t0 = Clock::now();
        m_cpu0 = threadCpuMs();
    }
    void stop()
    {
        m_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - m_t0).count());
        m_cpu.push_back(threadCpuMs() - m_cpu0);
    }
    void report(benchmark::State &st)
    {
        put(st, "", m_ms);
        put(st, "cpu_", m_cpu);
    }

private:
    using Clock = std::chrono::steady_clock;
    static double threadCpuMs() { return double(threadCpuNs()) / 1e6; }
    static void put(benchmark::State &st, const std::string &prefix, std::vector<double> ms)
    {
        if (ms.empty())
            return;
        std::sort(ms.begin(), ms.end());
        st.counters[prefix + "median_ms"] = ms[ms.size() / 2];
        st.counters[prefix + "p95_ms"] = ms[ms.size() * 95 / 100];
    }
    Clock::time_point m_t0;
    double m_cpu0 = 0;
    std::vector<double> m_ms, m_cpu;
};

} // namespace bench
