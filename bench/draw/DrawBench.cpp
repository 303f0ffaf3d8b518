// The draw's work for 10, 50 and 200 members.
//
// - BM_TodaysDraw: the plain draw (RealRaffle), the baseline of each size.
// - BM_DrawWithRules: what a group with exchange rules costs: every member with 3 exclusions and
//   last edition's pairs to avoid, the possibility check (bipartite matching) and the draw.
// The program ends with each size's figure as a ratio of the baseline of the same size.
#include "backend/draw/ConstrainedRaffle.h"
#include "common/Log.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <numeric>
#include <string>

namespace {

using quorrel::draw::AllowedPairs;
using quorrel::draw::ForbiddenPair;

// Three excluded receivers per member and a previous edition, the same in every run.
std::vector<ForbiddenPair> groupRules(std::int32_t count)
{
    quorrel::draw::SeededRandom random(2026);
    std::vector<std::int32_t> previous;
    RealRaffle(count, previous, random);
    std::vector<ForbiddenPair> forbidden;
    for (std::int32_t receiver = 0; receiver < count; ++receiver)
        forbidden.push_back({previous[static_cast<std::size_t>(receiver)], receiver});
    for (std::int32_t giver = 0; giver < count; ++giver)
        for (int excluded = 0; excluded < 3;) {
            const std::int32_t receiver = random.Range(0, count);
            const ForbiddenPair pair{giver, receiver};
            if (receiver == giver || std::find(forbidden.begin(), forbidden.end(), pair) != forbidden.end())
                continue;
            forbidden.push_back(pair);
            ++excluded;
        }
    return forbidden;
}

void BM_TodaysDraw(benchmark::State& state)
{
    const auto count = static_cast<std::int32_t>(state.range(0));
    quorrel::draw::SeededRandom random(1);
    std::vector<std::int32_t> result;
    for (auto _ : state) {
        RealRaffle(count, result, random);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_TodaysDraw)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_DrawWithRules(benchmark::State& state)
{
    const auto count = static_cast<std::int32_t>(state.range(0));
    const auto forbidden = groupRules(count);
    quorrel::draw::SeededRandom random(1);
    std::vector<std::int32_t> result;
    for (auto _ : state) {
        const AllowedPairs rules(count, forbidden);
        if (!quorrel::draw::DrawPossible(rules))
            state.SkipWithError("no draw possible");
        quorrel::draw::ConstrainedRaffle(rules, result, random);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_DrawWithRules)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// The console report, then each size's figure as a ratio of today's draw of that size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.iterations > 0)
                _seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* size : {"10", "50", "200"}) {
            const double baseline = _seconds["BM_TodaysDraw/" + std::string(size)];
            const double rules = _seconds["BM_DrawWithRules/" + std::string(size)];
            if (baseline > 0)
                std::printf("%s members: draw with rules %.1f us = %.1f x today's draw (%.2f us)\n", size, rules * 1e6,
                            rules / baseline, baseline * 1e6);
        }
    }

private:
    std::map<std::string, double> _seconds;
};

} // namespace

int main(int argc, char** argv)
{
    // As a normal run logs: the debug lines are not written.
    quorrel::log::setMinimumLevel(quorrel::log::Level::Info);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
