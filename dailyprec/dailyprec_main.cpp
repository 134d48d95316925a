// The main program of dailyprec: the dialogue, the seasons, the pipeline on
// the monthly or the daily station files, and the final output with the
// corrected daily files.
#include <iostream>

#include "dailyprec.h"
#include "run.h"
#include "tables.h"

namespace homog {

void dailyprec_main() {
  Console console(std::cin, std::cout);
  PrecipitationAnswers answers;
  precipitation_dialogue(console, answers, kDailyPrecipitationForm);
  const Seasons seasons = derive_seasons(answers.first_snowy_month, answers.last_snowy_month);
  const Tuning tuning = precipitation_tuning(seasons);
  const int year_offset = answers.start_year - 1;
  RealVector significance_table;
  read_significance_table(significance_table);

  const PrecipitationPreparation monthly_files = [](auto&&... arguments) { prepap1(arguments...); };
  const PrecipitationPreparation daily_files = prepapd1;
  const std::string_view name = answers.network_name;
  const int S = answers.station_count;
  const int Y = answers.year_count;
  precipitation_pipeline(
      S, Y, name, year_offset, seasons, tuning, significance_table, answers.output_items,
      answers.monthly_input == 1 ? monthly_files : daily_files, [&](PrecipitationResults& r) {
        if (r.season_count == 1)
          finaludp(S, Y, name, r.period_start, r.period_end, r.break_count, r.homog_start, r.homog_end,
                   r.break_year, r.break_month, r.level_jump_1, r.level_correction, r.result_series_unfilled,
                   r.result_series_homog_filled, r.corrected_precipitation, r.month_flags, r.station_names,
                   year_offset, answers.output_items, answers.one_column_output);
        else
          finalodp(S, Y, name, r.period_start, r.period_end, r.break_count, r.homog_start, r.homog_end,
                   r.break_year, r.break_month, r.level_jump_1, r.level_jump_2, &r.level_correction,
                   r.result_series_unfilled, r.result_series_homog_filled, r.corrected_precipitation,
                   r.month_flags, r.station_names, year_offset, answers.output_items, answers.one_column_output,
                   kPrecipitationItemIndicators);
      });
  completion_message(answers.network_name);
}

}  // namespace homog
