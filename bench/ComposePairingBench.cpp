// Time per call of the pairing query for each of its three result shapes.
#include <benchmark/benchmark.h>

#include "PairingQuery.h"

namespace {

void Compose(benchmark::State& state, SignIndex first, SignIndex second) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(second);
        ResultLines lines = ComposePairing(first, second);
        benchmark::DoNotOptimize(lines);
    }
}

}  // namespace

BENCHMARK_CAPTURE(Compose, reading, 0, 6);
BENCHMARK_CAPTURE(Compose, no_partner, 0, -1);
BENCHMARK_CAPTURE(Compose, coverage, 5, 0);
