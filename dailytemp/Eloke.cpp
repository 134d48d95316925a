// Reader of the monthly station files.
#include "dailytemp.h"
#include "period_search.h"
#include "run.h"
#include "station_file.h"

namespace homog {

// Reads each station's monthly file, searches for its applicable period and turns the valid months
// of that period into anomalies. The file has to be read first because the search works on the
// flags it sets. The conversion runs inside the search, as a callback given the first and last
// year.
void eloke(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
           IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
           MonthFlags& month_flags, RealTable& monthly_means, const Tuning& tuning, StationNames& station_names,
           int year_offset) {
  for (int s = 1; s <= station_count; ++s) {
    // Start at year_count and end at 0 describe an empty period until the search sets a real one.
    period_start(s) = year_count;
    period_end(s) = 0;
    station_quality(s) = 10;
    const std::string file_name = station_file_name(network_name, s, "");
    read_monthly_station_file({file_name, kInputReadErrorText, kMonthlyTemperatureRule}, s, year_count,
                              year_offset, station_names(s), monthly_series, month_flags);
    // On the first accepted candidate its valid months get flag 1 and become
    // anomalies from their calendar month's mean over the period.
    applicable_period(s, year_count, month_flags, tuning, station_names(s), kApplicablePeriodWarning,
                      station_quality, period_start, period_end, [&](int first, int last) {
                        for (int m = 1; m <= 12; ++m) {
                          float sum = 0.0f;
                          int count = 0;
                          // The mean has to be complete before anything is subtracted, hence two
                          // passes. The flag changed in this pass marks the months the next one
                          // converts: values 2, 4 and 6 give a mean of 4 and anomalies -2, 0 and
                          // 2.
                          for (int y = first; y <= last; ++y) {
                            if (month_flags(s, y, m) == kFlagValidOutside) {
                              month_flags(s, y, m) = kFlagValid;
                              sum += monthly_series(s, y, m);
                              ++count;
                            }
                          }
                          monthly_means(s, m) = sum / static_cast<float>(count);
                          for (int y = first; y <= last; ++y)
                            if (month_flags(s, y, m) == kFlagValid) monthly_series(s, y, m) -= monthly_means(s, m);
                        }
                      });
  }
}

}  // namespace homog
