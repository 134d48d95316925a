// Synthetic station networks for tests, benchmarks and the examples: a shared
// regional signal, independent noise per station, missing days and months,
// planted steps and outliers; deterministic for a given seed.
//
// Three elements:
// - temperature (mean or maximum): an annual cycle, a daily AR(1) regional
//   anomaly and station noise; level steps; outlier months in station 1.
// - minimum temperature: the same draws on a colder cycle whose regional
//   anomaly and station noise are wider in winter; level steps.
// - precipitation: daily amounts of at least 0 from a regional wet/dry Markov
//   process with regional amounts, a station scale and station noise;
//   multiplicative steps, on every month or on a set of calendar months.
//   Outside the dry season every complete monthly sum is at least 30.
//
// Files, in the working directory: per station "NAMEss.txt" (monthly) and
// "NAMEssd.txt" (daily), ss the two-digit station number; both start with
// the station name (40 characters). A missing day is written -99.9. A
// temperature month is the mean of its written days (-999.9 when more than 7
// are missing); a precipitation month is the sum of its written days (-99.9
// when one is missing). With plain names (precipitation only) the monthly
// files are "NAMEsss.txt" (sss three digits, at most 11 characters) and
// "names.dat" lists them, one (A11) record per station.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace homog::netgen {

enum class Element { temperature, minimum_temperature, precipitation };

// A level step of a temperature series.
struct Step {
  int station;     // 1-based
  int year_index;  // the last year index before the step (1-based)
  int month;       // the last month before the step
  float size;      // added to every value after the step
};

// A multiplicative step of a precipitation series.
struct FactorStep {
  int station;              // 1-based
  int month_index;          // the last month index before the step: (year index - 1) * 12 + month
  float factor;             // multiplies every daily amount after the step
  std::vector<int> months;  // the calendar months it acts on; empty: all twelve
};

struct NetworkPlan {
  Element element = Element::temperature;
  std::string network_name = "exnet";
  int station_count = 10;            // 1 to 99; to 800 with plain names
  int start_year = 1961;
  int year_count = 40;
  std::uint32_t seed = 1;
  double missing_day_rate = 0.01;    // isolated missing days
  double missing_month_rate = 0.005; // whole months missing
  double regional_sd = 2.5;          // temperature: daily regional anomaly
  double station_noise_sd = 0.8;     // temperature: independent daily noise
  std::vector<Step> steps;           // temperature: planted level steps
  std::vector<FactorStep> factor_steps;  // precipitation: planted factor steps
  std::vector<int> dry_months;       // precipitation: calendar months of a dry season
  int stagger_years = 0;             // station s starts (s mod 4) * stagger years later
  bool daily_files = true;           // write the ...d.txt files
  bool monthly_files = true;         // write the .txt monthly files
  bool plain_names = false;          // precipitation: "NAMEsss.txt" monthly files and "names.dat"
  std::vector<int> outlier_months;   // temperature: month indices of station 1 given +8 degrees
};

// Writes the station files into the working directory. Throws
// std::invalid_argument for a plan it cannot write and std::runtime_error
// when a file cannot be written.
void write_network(const NetworkPlan& plan);

// The steps that make_network plants: in every third station, steps_per_station
// steps at random months of the inner years (level steps of 0.6 to 1.6 in
// either sign for temperature; factors 1.2 to 1.5 or their inverses for
// precipitation, on the given calendar months, empty for all). Drawn from
// seed + 7.
void plant_steps(NetworkPlan& plan, int steps_per_station, const std::vector<int>& factor_step_months = {});

// The calendar months of the snowy season that snowy factor steps act on,
// November to March, and of the dry season of make_network, June to August.
std::vector<int> snowy_season_months();
std::vector<int> dry_season_months();

// The file name of station s under the plan: the monthly file, or the daily one.
std::string monthly_file_name(const NetworkPlan& plan, int station);
std::string daily_file_name(const NetworkPlan& plan, int station);

// Writes an "attab.dat": record i holds 1 / t(0.975, i) in F7.3.
void write_attab();
// The text of that table.
std::string attab_text();

}  // namespace homog::netgen
