// The precipitation pieces that every precipitation program shares: the
// transform, the treatable period with its marking, the ratio gap filling and
// the transform of the filled series.
//
// raw_precipitation, transformed_raw_precipitation, filled_precipitation and
// transformed_precipitation are (station, year index, element) tables whose
// elements 1..12 are the months; they may have any station extent and more
// elements (the rest is not touched).
#pragma once

#include "array.h"
#include "network.h"
#include "period_search.h"
#include "seasons.h"
#include "tuning.h"

namespace homog {

// T(x) = ln x for x >= 30, else ln(9 + 0.4x + 0.01x^2), in 32-bit. The order
// of the additions below 30 is the caller's: (9 + 0.4x) + 0.01x^2 in the input
// stage, (0.4x + 0.01x^2) + 9 in the later corrections.
enum class TransformOrder { nine_first, nine_last };
float precipitation_transform(float x, TransformOrder order);

inline constexpr PeriodWarning kTreatablePeriodWarning{
    " More than one treatable periods could be ", "constructed with long data gap between them, for series: "};

// The treatable period of station s from its month flags (10 valid, 9
// missing): the applicable-period search with the precipitation warning. On
// the first accepted candidate N..M every month of years N..M is marked and
// transformed at once: a missing month (flag 9) keeps its raw value in
// transformed_raw_precipitation, a valid one gets flag 1 and T of its raw
// value. Nothing outside N..M is transformed.
void treatable_period(int station, int year_count, const Tuning& tuning, const StationName& station_name,
                      IntVector& station_quality, IntVector& period_start, IntVector& period_end,
                      const StationYearTable& raw_precipitation, StationYearTable& transformed_raw_precipitation,
                      MonthFlags& month_flags);

// Ratio gap filling: months 1..12 of every station and year are copied from
// raw to filled; inside each station's period every month with flag above 3
// gets level(s) * (sum of r^2 * x / level) / W from the neighbours of the
// ranking (levels below 1.0 taken as 1.0; W at least 0.64; 0 without a
// neighbour). No flag is changed: a filled month keeps flag 9.
void intpt1p(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const IntTable& neighbour_index, const RealTable& neighbour_corr,
             const StationYearTable& raw_precipitation, StationYearTable& filled_precipitation,
             const MonthFlags& month_flags);

// T of every month in each station's period, and, with seasons, T of each
// year's sum of the filled months of season 1 (element 1) and of season 2
// (element 2, written only with two seasons). Years outside the period are not
// written. Without seasons (null) no seasonal sums are formed and
// transformed_seasonal_precipitation may be null.
void transz1(int station_count, const IntVector& period_start, const IntVector& period_end, const Seasons* seasons,
             const StationYearTable& filled_precipitation, StationYearTable& transformed_precipitation,
             StationYearTable* transformed_seasonal_precipitation);

}  // namespace homog
