// The network correlations of the screening at its full size: spatr and
// tkulbm with the screening rule on 800 stations over 200 years (starts
// staggered by 4 years, 1 % of the months missing), on 1 and on 8 threads
// (argument), and the same pair of routines with the rule on the pair
// vectors, which gathers the pairs before it sums them (argument 0: 1 thread).
#include <benchmark/benchmark.h>

#include <random>

#include "core.h"
#include "precscreen.h"

namespace homog {
namespace {

constexpr int kS = 800, kY = 200;

struct Network {
  StationYearTable series{dim(kS), dim(kY), dim(12)};
  MonthFlags flags{dim(kS), dim(kY), dim(12)};
  IntVector start{dim(kS)}, end{dim(kS)};
  Network() {
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int s = 1; s <= kS; ++s) {
      start(s) = 1 + (s % 4) * 4;
      end(s) = kY;
      for (int y = 1; y <= kY; ++y)
        for (int m = 1; m <= 12; ++m) {
          series(s, y, m) = 4.0f + 0.5f * noise(rng);
          flags(s, y, m) = percent(rng) == 0 ? 9 : 1;
        }
    }
  }
};

const Network& network() {
  static const Network net;
  return net;
}

void BM_spatr(benchmark::State& state) {
  const Network& net = network();
  IntTable index(dim(kS), dim(kS));
  RealTable corr(dim(kS), dim(kS));
  set_linsys_threads(state.range(0) == 0 ? 1 : static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (state.range(0) == 0)
      spatr(kS, net.start, net.end, net.series, net.flags, index, corr, screening::korrel);
    else
      spatra(kS, net.start, net.end, net.series, net.flags, index, corr);
    benchmark::DoNotOptimize(corr.data());
  }
  set_linsys_threads(0);
}
BENCHMARK(BM_spatr)->Arg(0)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_tkulbm(benchmark::State& state) {
  const Network& net = network();
  RealTable weights(dim(kS), dim(kS)), corr(dim(kS), dim(kS));
  set_linsys_threads(state.range(0) == 0 ? 1 : static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (state.range(0) == 0)
      tkulbm(kS, net.flags, net.start, net.end, net.series, weights, corr, screening::korrel);
    else
      tkulba(kS, net.flags, net.start, net.end, net.series, weights, corr);
    benchmark::DoNotOptimize(corr.data());
  }
  set_linsys_threads(0);
}
BENCHMARK(BM_tkulbm)->Arg(0)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
