// Writes a synthetic network into the working directory.
// Usage: make_network NAME STATIONS START_YEAR YEARS SEED [MISSING_DAY_RATE]
//        [STEPS_PER_STATION] [STAGGER_YEARS]
#include <cstdio>
#include <cstdlib>
#include <random>

#include "netgen.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s NAME STATIONS START_YEAR YEARS SEED [MISSING_DAY_RATE] [STEPS] [STAGGER]\n",
                 argv[0]);
    return 2;
  }
  homog::netgen::NetworkPlan plan;
  plan.network_name = argv[1];
  plan.station_count = std::atoi(argv[2]);
  plan.start_year = std::atoi(argv[3]);
  plan.year_count = std::atoi(argv[4]);
  plan.seed = static_cast<std::uint32_t>(std::atoi(argv[5]));
  if (argc > 6) plan.missing_day_rate = std::atof(argv[6]);
  const int steps = argc > 7 ? std::atoi(argv[7]) : 0;
  if (argc > 8) plan.stagger_years = std::atoi(argv[8]);
  std::mt19937 gen(plan.seed + 7);
  // Steps in every third station.
  for (int s = 3; s <= plan.station_count; s += 3)
    for (int k = 0; k < steps; ++k) {
      homog::netgen::Step st;
      st.station = s;
      st.year_index = 5 + static_cast<int>(gen() % static_cast<unsigned>(plan.year_count - 10));
      st.month = 1 + static_cast<int>(gen() % 12);
      st.size = ((gen() % 2) ? 1.0f : -1.0f) * (0.6f + static_cast<float>(gen() % 100) / 100.0f);
      plan.steps.push_back(st);
      std::printf("planted step: station %d after year index %d month %d size %.2f\n", st.station, st.year_index,
                  st.month, st.size);
    }
  homog::netgen::write_network(plan);
  homog::netgen::write_attab();
  return 0;
}
