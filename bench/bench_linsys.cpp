// Solving ANOVA-shaped systems of the monthly network model (E time effects
// plus D segment levels of 99 stations) and dense random systems.
// Arguments: E, D (D = 0: a dense random system of E unknowns), threads (the
// most the solver may use; small systems are solved by the calling thread).
#include <benchmark/benchmark.h>

#include <random>

#include "../tests/anova_system.h"
#include "core.h"

namespace {

using homog::dim;

void fill_dense(int n, homog::RealTable& matrix, homog::RealVector& rhs) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (int i = 1; i <= n; ++i) {
    rhs(i) = value(rng);
    for (int j = 1; j <= n; ++j) matrix(i, j) = value(rng);
  }
}

void BM_linsys(benchmark::State& state) {
  const int e = static_cast<int>(state.range(0));
  const int d = static_cast<int>(state.range(1));
  const int n = e + d;
  homog::set_linsys_threads(static_cast<int>(state.range(2)));
  homog::RealTable matrix(dim(n), dim(n));
  homog::RealVector rhs(dim(n)), solution(dim(n));
  for (auto _ : state) {
    state.PauseTiming();
    if (d == 0)
      fill_dense(n, matrix, rhs);
    else
      homog::test::fill_anova_system({e, d, 99, 3}, matrix, rhs);
    state.ResumeTiming();
    homog::linsys(solution, matrix, rhs, n);
    benchmark::DoNotOptimize(solution.data());
  }
}

BENCHMARK(BM_linsys)
    ->ArgNames({"E", "D", "threads"})
    // The size of the systems of a 99-station, 200-year daily network.
    ->ArgsProduct({{200}, {100, 180}, {1, 8}})
    // Dense systems around the size from which a team of threads starts.
    ->ArgsProduct({{1600, 2400, 3200}, {0}, {1, 4, 8}})
    ->ArgsProduct({{1200}, {300}, {1, 8}})
    ->ArgsProduct({{2400}, {1100, 3000, 7200}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
