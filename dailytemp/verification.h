// The benchmark verification routines: error statistics between the first
// ("er") and second ("fr") version of the monthly series of test networks, and
// their improvement over given reference errors. No program calls them; the
// results are returned in the arguments.
//
// Vectors passed as pointers are 0-based in memory and hold values 1..n in
// order. A value below -100 is missing (exactly -100 is valid).
#pragma once

#include <string>
#include <string_view>

#include "file_stream.h"
#include "records.h"

namespace homog {

// Per-station errors over network_count networks of station_count stations:
// mean_errors = mean monthly RMS, mean annual RMS, RMS of the annual trend
// errors; improvement in percent of each reference error (0 where it is 0).
void versur(int network_count, int station_count, int year_count, const float reference_errors[3],
            float mean_errors[3], float improvement[3]);

// Errors of one station: the RMS differences of the valid monthly and annual
// pairs (-999.9 when there is no valid pair) and 100 x |trend difference|.
void verif1a(const float* first_monthly, const float* second_monthly, const float* first_annual,
             const float* second_annual, int n_months, int n_years, float& monthly_rms, float& annual_rms,
             float& trend_error);

// Least-squares trend of the valid values against their index 1..n; the
// centre of the abscissa is that of all n indices.
void lintrf(const float* values, int n, float& slope, int& trend_sign);

// Errors of the trends of the network-mean series (1..99 stations):
// trend_errors = annual means over all years, the last 100, 75 and 50 years,
// June-August means over all years and the last 50; improvement in percent of
// each reference error of at least 0.001 (else 0).
void versut(int network_count, int station_count, int year_count, const float reference_errors[6],
            float trend_errors[6], float improvement[6]);

// Least-squares trend of all n values against their index 1..n.
void lintre(const float* values, int n, float& slope, int& trend_sign);

// ------------------------------------------------------------------ helpers

// A test-file value below -100 is missing; exactly -100 is valid.
inline bool valid_test_value(float x) { return x >= -100.0f; }

// True when no month of either file's year is missing.
inline bool complete_year(const float first[12], const float second[12]) {
  for (int m = 0; m < 12; ++m)
    if (!valid_test_value(first[m]) || !valid_test_value(second[m])) return false;
  return true;
}

// Mean of n values, summed in order in 32 bits.
inline float mean_of(const float* values, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += values[i];
  return sum / static_cast<float>(n);
}

// A mean over an empty set is 0.
inline float mean_or_zero(float sum, int count) { return count > 0 ? sum / static_cast<float>(count) : 0.0f; }

// The sign of a trend fitted to count values: 1 above the limit
// 1.99 x its standard error + 0.00001, -1 below minus the limit, else 0;
// always 0 for fewer than 3 values (the error divides by count - 2).
int trend_sign_of(float slope, float residual_ss, float sxx, int count);

// "er" or "fr" + network number (3 digits) + station number (2 digits) + ".txt".
std::string test_file_name(std::string_view prefix, int network, int station);

// The two files of one test station, read a year record at a time.
class TestFilePair {
 public:
  TestFilePair(int network, int station);
  // Reads the next record of the "er" file, then of the "fr" file: a year
  // (ignored) and 12 monthly values each. End of a file stops the run with
  // " koraveg" on the console, an unreadable record with " I/O hiba".
  void read_year(float first[12], float second[12]);

 private:
  InputFile first_file_;
  InputFile second_file_;
  FreeReader first_;
  FreeReader second_;
};

}  // namespace homog
