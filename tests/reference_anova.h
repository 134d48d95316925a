// Plain versions of the network ANOVAs for the comparison tests: every system
// is a dense n x n matrix filled step by step in the order the algorithms
// state and solved by the plain elimination, every loop runs over the whole
// table it describes. Same arguments as the routines they check.
#pragma once

#include "array.h"
#include "network.h"

namespace homog::reference {

// The annual ANOVA of element 13 (or `element`) and its corrections.
void anova1ev(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
              const IntVector& homog_start, const IntVector& homog_end, const IntVector& reduced_count,
              IntTable& reduced_year, const StationYearTable& series, RealTable& correction, int element);

void corriga(int station_count, int year_count, const IntVector& period_start, const IntVector& homog_end,
             const StationYearTable& first_table, const StationYearTable& second_table,
             const RealTable& annual_level_correction, const RealTable& annual_amplitude_correction,
             StationYearTable& corrected_first_table, StationYearTable& corrected_second_table,
             const RealVector& seasonal_profile);

// Slice `omitted` of the leave-one-out series: the level (anova1c), then the
// amplitude (anova2c).
void anova1c(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             Array<float, 4>& leave_one_out_series);
void anova2c(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             Array<float, 4>& leave_one_out_series, const RealVector& seasonal_profile);

// The monthly level ANOVA; a station whose period_end is 0 is not walked.
void anova1(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
            const WorkingBreaks& breaks, const StationYearTable& anova_input_series,
            StationYearTable& level_corrected_series, const ReferenceSections& sections,
            const SectionSeries& relative_series, SectionSeries& level_corrected_relative_series,
            MonthFlags& month_flags, Array<float, 3>& level_correction, RealTable& level_jump, RealTable& break_sd,
            RealTable& section_sd, int anova_mode);

// The monthly level ANOVA of the minimum temperature with its break test.
void anovau(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
            const WorkingBreaks& breaks, const StationYearTable& anova_input_series,
            StationYearTable& homogenised_series, const ReferenceSections& sections,
            const SectionSeries& relative_series, SectionSeries& level_corrected_relative_series,
            MonthFlags& month_flags, RealTable& break_score, IntTable& break_keep, Array<float, 3>& level_correction,
            RealTable& level_jump, RealTable& section_sd, const RealVector& significance_table, int& anova_mode);

// The monthly amplitude ANOVA and the break test.
void anova2(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
            const StationYearTable& level_corrected_series, StationYearTable& homogenised_series,
            const ReferenceSections& sections, const SectionSeries& level_corrected_relative_series,
            SectionSeries& homogenised_relative_series, Array<float, 3>& amplitude_correction,
            const RealTable& level_jump, RealTable& amplitude_jump, IntTable& break_keep, RealTable& break_score,
            const RealTable& break_sd, int& anova_mode, const RealVector& significance_table,
            const SeasonalTables& seasonal, float contrast_scale);

// The monthly level ANOVA of one season of the precipitation programs.
void anovap(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
            const StationYearTable& transformed_precipitation, const IntVector& season_of_month, int season,
            StationYearTable& level_correction, RealTable& level_jump, MonthFlags& month_flags);

// The seasonality index alone (months 1..12 of the homogenised years of every
// homogenised station), as the amplitude ANOVA forms it.
void seasonality_index(int station_count, int year_count, const IntVector& homog_start, const IntVector& homog_end,
                       const StationYearTable& level_corrected_series, const SeasonalTables& seasonal,
                       Array<float, 3>& index);

}  // namespace homog::reference
