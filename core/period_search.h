// The applicable-period search that every station reader runs.
#pragma once

#include <functional>
#include <string_view>

#include "array.h"
#include "network.h"
#include "tuning.h"

namespace homog {

// The two texts of the warning written when a second candidate period passes.
struct PeriodWarning {
  std::string_view first_text;
  std::string_view second_text;
};
inline constexpr PeriodWarning kApplicablePeriodWarning{" More than one applicable periods could be ",
                                                        "constructed for series: "};

// Finds the applicable period of station s from its month flags (flag 10 is a
// valid month, counted at the moment it is needed, so `on_accept` may take
// months out of the count), grades it, and calls `on_accept`(first, last) when
// the first candidate is accepted. Writes station_quality (10, 4, 2, or 0
// without a period), period_start and period_end (year_count and 0 without).
void applicable_period(int station, int year_count, const MonthFlags& month_flags, const Tuning& tuning,
                       const StationName& station_name, const PeriodWarning& warning,
                       IntVector& station_quality, IntVector& period_start, IntVector& period_end,
                       const std::function<void(int first, int last)>& on_accept);

}  // namespace homog
