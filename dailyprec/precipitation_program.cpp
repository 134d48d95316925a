// The stages that the precipitation programs (dailyprec, monthlyprec) run
// alike around their final outputs: the dialogue, the seasons with their
// tuning set, the significance table, the pipeline and the completion line.
#include <iostream>

#include "dailyprec.h"
#include "run.h"
#include "tables.h"

namespace homog {

void precipitation_program(const PrecipitationForm& form, const PrecipitationProgramOutput& output) {
  Console console(std::cin, std::cout);
  PrecipitationAnswers answers;
  precipitation_dialogue(console, answers, form);
  const Seasons seasons = derive_seasons(answers.first_snowy_month, answers.last_snowy_month);
  const Tuning tuning = precipitation_tuning(seasons);
  const int year_offset = answers.start_year - 1;
  RealVector significance_table;
  read_significance_table(significance_table);

  const PrecipitationPreparation monthly_files = [](auto&&... arguments) { prepap1(arguments...); };
  const PrecipitationPreparation daily_files = prepapd1;
  const bool monthly_input = !form.monthly_data_question || answers.monthly_input == 1;
  precipitation_pipeline(answers.station_count, answers.year_count, answers.network_name, year_offset, seasons,
                         tuning, significance_table, answers.output_items,
                         monthly_input ? monthly_files : daily_files,
                         [&](PrecipitationResults& results) { output(answers, results); });
  completion_message(answers.network_name);
}

}  // namespace homog
