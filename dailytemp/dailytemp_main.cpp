// The main program of dailytemp.
#include <iostream>

#include "dailytemp.h"
#include "tables.h"

namespace homog {

void dailytemp_main() {
  Console console(std::cin, std::cout);
  DialogueAnswers answers;
  startup_dialogue(console, answers);

  const SeasonalTables seasonal = build_seasonal_tables();
  const int year_offset = answers.start_year - 1;
  const int S = answers.station_count;
  const int Y = answers.year_count;
  const IntTable days_in_month = make_days_in_month(year_offset, Y);
  RealVector significance_table;
  read_significance_table(significance_table);
  const MidMonthTables mid_month = build_mid_month_tables();
  const Tuning tuning;

  IntVector station_quality(dim(S)), period_start(dim(S)), period_end(dim(S));
  StationYearTable monthly_series(dim(S), dim(Y), dim(kElements));
  MonthFlags month_flags(dim(S), dim(Y), dim(12));
  RealTable monthly_means(dim(S), dim(12));
  StationNames station_names(dim(S));
  DailyTable daily_series(dim(S), dim(Y), dim(12), dim(31));
  if (answers.monthly_input == 1) {
    MonthFlags day_completeness(dim(S), dim(Y), dim(12));
    eloke(S, Y, answers.network_name, station_quality, period_start, period_end, monthly_series, month_flags,
          monthly_means, tuning, station_names, year_offset);
    eloked1(S, Y, answers.network_name, period_start, period_end, daily_series, day_completeness, station_names,
            days_in_month, year_offset);
  } else {
    eloked(S, Y, answers.network_name, station_quality, period_start, period_end, monthly_series, daily_series,
           month_flags, tuning, station_names, days_in_month, year_offset);
  }
  (void)seasonal;
  (void)mid_month;
}

}  // namespace homog
