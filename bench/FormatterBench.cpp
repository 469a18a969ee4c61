// The number formatter: a 10-digit number (named suffix, no letter table), a
// 30-digit number with the letter table already built, and the one-time build of
// the table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "state/NumericalFormatter.h"

namespace {

using Velkor::Numbers::BigInteger;
using Velkor::Numbers::NumericalFormatter;

void FormatTenDigitNumber(benchmark::State& state) {
    NumericalFormatter formatter;
    const std::int64_t number = 1234567890;
    for (auto _ : state) benchmark::DoNotOptimize(formatter.Format(number));
}
BENCHMARK(FormatTenDigitNumber);

void FormatThirtyDigitNumberWithTableBuilt(benchmark::State& state) {
    NumericalFormatter formatter;
    const BigInteger number("123456789012345678901234567890");
    formatter.PrecomputeValues();
    for (auto _ : state) benchmark::DoNotOptimize(formatter.Format(number));
}
BENCHMARK(FormatThirtyDigitNumberWithTableBuilt);

// First letter suffix of a fresh formatter: the table build (the release of the
// table afterwards is not timed).
void FormatterLetterTableBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto formatter = std::make_unique<NumericalFormatter>();
        formatter->PrecomputeValues();
        benchmark::DoNotOptimize(formatter->HackedValues().data());
        state.PauseTiming();
        formatter.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 531441);
}
BENCHMARK(FormatterLetterTableBuild)->Unit(benchmark::kMillisecond);

}  // namespace
