// Synthetic station networks for tests, benchmarks and the example: a shared
// regional signal, independent noise per station, missing days and months,
// planted steps and outliers; deterministic for a given seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace homog::netgen {

struct Step {
  int station;     // 1-based
  int year_index;  // the last year index before the step (1-based)
  int month;       // the last month before the step
  float size;      // added to every value after the step
};

struct NetworkPlan {
  std::string network_name = "exnet";
  int station_count = 10;
  int start_year = 1961;
  int year_count = 40;
  std::uint32_t seed = 1;
  double missing_day_rate = 0.01;    // isolated missing days
  double missing_month_rate = 0.005; // whole months missing
  double regional_sd = 2.5;          // daily regional anomaly
  double station_noise_sd = 0.8;     // independent daily noise
  std::vector<Step> steps;           // planted level steps
  int stagger_years = 0;             // station s starts (s mod 4) * stagger years later
  bool daily_files = true;           // write the ...d.txt files
  bool monthly_files = true;         // write the .txt monthly files (means of days)
  std::vector<int> outlier_months;   // month indices of station 1 given +8 degrees
};

// Writes the station files into the working directory.
void write_network(const NetworkPlan& plan);
// Writes an "attab.dat": record i holds 1 / t(0.975, i) in F7.3.
void write_attab();
// The text of that table.
std::string attab_text();

}  // namespace homog::netgen
