// The gap filling of monthlytmin before its final correction loop.
#include "monthlytmin.h"

namespace homog {

StepBeforeLoop gap_filling_before_loop(TemperatureRun& run) {
  return [&run](const IntTable& neighbour_index, const RealTable& neighbour_corr) {
    intpt3u(run.answers.station_count, run.answers.year_count, run.period_start, run.period_end, neighbour_index,
            neighbour_corr, run.monthly_series, run.anova_input_series, run.homogenised_series, run.month_flags,
            run.correction.level_correction);
  };
}

}  // namespace homog
