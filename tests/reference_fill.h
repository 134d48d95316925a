// Plain versions of the gap filling after correction, written as the
// algorithms read, for comparison with the system's intpt2 and intpt3: every
// local level is searched afresh, in the station and year order of the
// in-place filling, and a dropped neighbour stays in the sums with weight 0.
//
// The level of an entry whose second search also falls short is the mean of
// the values that search found (0 when none).
#pragma once

#include "network.h"

namespace homog::reference {

void intpt2(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const StationYearTable& monthly_series, StationYearTable& corrected_final_filled_series,
            StationYearTable& anova_input_series, StationYearTable& prehom_filled_series, MonthFlags& month_flags,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const RealTable& annual_level_correction,
            const RealTable& annual_amplitude_correction, const SeasonalTables& seasonal);

void intpt3(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& monthly_series,
            StationYearTable& anova_input_series, const StationYearTable& homogenised_series,
            const MonthFlags& month_flags, const Array<float, 3>& level_correction,
            const Array<float, 3>& amplitude_correction, const RealVector& seasonal_profile);

}  // namespace homog::reference
