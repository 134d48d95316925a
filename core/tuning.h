// The tuning constants that a main program fixes and passes down, and the
// named set of each program family. The member defaults are the set of the
// mean and maximum temperature programs. Every real is the 32-bit real nearest
// to the decimal.
#pragma once

namespace homog {

struct Tuning {
  // Applicable-period search of the station readers.
  int total_count_q4 = 330;
  int total_count_q2 = 222;
  int total_count_min = 114;
  int min_period_span = 9;
  int month_count_q4 = 25;
  int month_count_q2 = 17;
  int month_count_min = 9;
  // Short-term inhomogeneities, merging, secondary detection.
  int min_break_distance = 5;
  int max_short_ih_length = 24;
  int seasonal_fit_min_length = 10;
  int comparison_window_years = 2;
  int ih_search_width = 12;
  // Detection windows.
  int detection_window = 9;
  int month_search_width = 24;
  int network_break_window = 2;
  int secondary_half_window = 30;
  // Reference sections.
  float weight_sum_grade4 = 7.0f;
  float weight_sum_grade2 = 4.0f;
  float min_reference_r = 0.4f;
  float coherence_r2 = 1.0f;
  float coherence_r3 = 0.6f;
  float coherence_r4 = 0.48f;
  float coherence_r5 = 0.4f;
  // Short-term inhomogeneity search.
  float short_ih_threshold = 30.0f;
  float length_exponent = 0.75f;
  float seasonal_balance = 0.75f;
  // Detection and reduction.
  float contrast_scale = 2.236068f;  // the square root of 5
  float penalty_factor = 1.0f;
  float penalty_ceiling = 2.0f;
  float penalty_drop = 1.05f;
  float penalty_exponent = 17.0f;
  float reduction_threshold_1 = 1.65f;
  float reduction_threshold_2 = 3.5f;
  // Secondary detection.
  float secondary_penalty = 1.8f;
  float secondary_z_threshold = 2.0f;
  float secondary_mean_threshold = 1.4f;
};

// Mean and maximum temperature (dailytemp, monthlytemp).
inline constexpr Tuning kTemperatureTuning{};

// Minimum temperature (dailytmin, monthlytmin): one detected series per
// station, so wider short-term search and stiffer penalties. The seasonal
// fields (seasonal_fit_min_length, seasonal_balance, contrast_scale,
// reduction_threshold_2) are not read.
inline constexpr Tuning kMinimumTemperatureTuning{
    .ih_search_width = 14,
    .penalty_factor = 1.4f,
    .penalty_ceiling = 2.6f,
    .penalty_drop = 1.3f,
    .penalty_exponent = 20.0f,
    .secondary_penalty = 2.0f,
    .secondary_z_threshold = 2.15f,
    .secondary_mean_threshold = 1.5f,
};

// Precipitation (dailyprec, monthlyprec). The programs read the period
// search, the detection windows, the reference-section constants and the
// fields set here; the short-term and secondary fields are not read.
//
// With a snowy season treated apart: season 1 (the months outside it) is
// reduced with 3.5 and season 2 with 1.65. contrast_scale depends on the length
// of the snowy season and is set by precipitation_tuning (seasons.h).
inline constexpr Tuning kPrecipitationTwoSeasonTuning{
    .contrast_scale = 0.0f,
    .penalty_factor = 1.0f,
    .penalty_ceiling = 2.0f,
    .penalty_drop = 1.05f,
    .penalty_exponent = 17.0f,
    .reduction_threshold_1 = 3.5f,
    .reduction_threshold_2 = 1.65f,
};
// One season for the whole year: one detected series, no contrast and no
// second reduction.
inline constexpr Tuning kPrecipitationOneSeasonTuning{
    .contrast_scale = 0.0f,
    .penalty_factor = 1.4f,
    .penalty_ceiling = 2.6f,
    .penalty_drop = 1.3f,
    .penalty_exponent = 20.0f,
    .reduction_threshold_1 = 1.65f,
    .reduction_threshold_2 = 0.0f,
};

}  // namespace homog
