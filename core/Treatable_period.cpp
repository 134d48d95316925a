// The treatable period of a precipitation series.
#include "precipitation.h"

namespace homog {

void treatable_period(int s, int year_count, const Tuning& tuning, const StationName& station_name,
                      IntVector& station_quality, IntVector& period_start, IntVector& period_end,
                      const StationYearTable& raw_precipitation, StationYearTable& transformed_raw_precipitation,
                      MonthFlags& month_flags) {
  // Marking takes the period's valid months out of the count, so a later
  // candidate of the station is counted without them.
  applicable_period(s, year_count, month_flags, tuning, station_name, kTreatablePeriodWarning, station_quality,
                    period_start, period_end, [&](int first, int last) {
                      for (int y = first; y <= last; ++y) {
                        for (int m = 1; m <= 12; ++m) {
                          const float raw = raw_precipitation(s, y, m);
                          if (month_flags(s, y, m) == kFlagMissing) {
                            transformed_raw_precipitation(s, y, m) = raw;
                          } else {
                            month_flags(s, y, m) = kFlagValid;
                            transformed_raw_precipitation(s, y, m) =
                                precipitation_transform(raw, TransformOrder::nine_first);
                          }
                        }
                      }
                    });
}

}  // namespace homog
