// The minimum-temperature routines, in pipeline order. The minimum
// temperature is corrected in its level alone: station-year rows use elements
// 1..13 (the months and the annual mean), detection reads element 13 alone,
// and element 14 of every table is neither read nor written. Each routine is
// the temperature routine it is named after in its level-only form; anovau is
// the one of its own, the level correction with its break test.
//
// The tuning set of these programs is kMinimumTemperatureTuning (tuning.h);
// the one-series detection (homogfu, maindetu, optsgmu, hopontu, ssebrku) and
// the one-series pre-detection predetu are in core.h.
#pragma once

#include <functional>
#include <string_view>

#include "array.h"
#include "core.h"
#include "dailytemp.h"
#include "network.h"
#include "tuning.h"

namespace homog {

// ------------------------------------------------------- input stage

// intpt1 without the seasonality index: element 13 is the annual mean of the
// filled months inside the period (-999.9 outside it); element 14 is untouched.
void intpt1u(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& input_series,
             StationYearTable& output_series, MonthFlags& month_flags);
// relati1 forming elements 1..13.
void relati1u(int station_count, int year_count, int candidate, IntVector& station_quality,
              const IntVector& period_start, const IntVector& period_end, const StationYearTable& series,
              const RealVector& weights, ReferenceSections& sections, SectionSeries& relative_series,
              const SectionSearch& search);
// outlpl with plain costs: the window weight is L^length_exponent, the edges
// are refined by optsgiu.
void outlplu(int station_count, int year_count, const IntVector& station_quality, const IntVector& period_start,
             const IntVector& period_end, const ReferenceSections& sections, const SectionSeries& relative_series,
             MonthFlags& month_flags, ShortBreakList& short_breaks, const Tuning& tuning, int outlier_filtering);
// optsgi with plain sums of squares for every segment (n up to 200).
void optsgiu(const float* refine_series, int n, int ih_first, int ih_last, int& edge_count, int* edge_positions,
             int ih_search_width);
// prepar1d with intpt1u, relati1u and outlplu.
void prepad1u(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
              IntVector& period_start, IntVector& period_end, DailyTable& daily_series,
              DailyTable& filled_daily_series, StationYearTable& monthly_series,
              StationYearTable& first_filled_series, StationYearTable& final_filled_series, MonthFlags& month_flags,
              RealTable& monthly_means, const Tuning& tuning, StationNames& station_names,
              const IntTable& days_in_month, int year_offset, int monthly_input, int outlier_filtering);

// ------------------------------------------------ pre-homogenisation

// ieaiez with one size table; the end entries of a filtered list are
// covered_start - 1 and covered_end, the coverage before clipping.
void ieaiezu(int station_count, int year_count, IntVector& annual_break_count, IntTable& annual_break_year,
             RealTable& annual_break_size_1, IntTable& annual_break_section, const IntVector& covered_start,
             const IntVector& covered_end, IntVector& homog_start, IntVector& homog_end, int& network_start,
             int& network_end, int& middle_gap_flag, int span);
// relszor of element 13 alone.
void relszoru(int station_count, const IntVector& annual_break_count, const ReferenceSections& sections,
              const SectionSeries& relative_series, RealTable& section_sd_1);
// corriga of the level alone: elements 1..13 of both tables.
void corrigu(int station_count, int year_count, const IntVector& period_start, const IntVector& homog_end,
             const StationYearTable& first_table, const StationYearTable& second_table,
             const RealTable& annual_level_correction, StationYearTable& corrected_first_table,
             StationYearTable& corrected_second_table);
// intpt2 of the level alone: elements 1..13, the raw scale less the annual
// level correction.
void intpt2u(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const StationYearTable& monthly_series, StationYearTable& corrected_final_filled_series,
             StationYearTable& anova_input_series, StationYearTable& prehom_filled_series, MonthFlags& month_flags,
             const IntTable& neighbour_index, const RealTable& neighbour_corr,
             const RealTable& annual_level_correction);
// anova1c copying elements 1..13 (element 14 of the slice is untouched).
void anovauc(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             Array<float, 4>& leave_one_out_series);
// prehom1 in its level-only form: relati1u, predetu, ieaiezu, relszoru, one
// reduction, anova1ev, corrigu, outlplu, intpt2u and anovauc. On return
// final_filled_series holds prehom_filled_series.
void prehom1u(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
              const IntVector& period_end, IntVector& homog_start, IntVector& homog_end, int& network_start,
              int& network_end, const StationYearTable& monthly_series, const StationYearTable& first_filled_series,
              StationYearTable& final_filled_series, StationYearTable& anova_input_series,
              Array<float, 4>& leave_one_out_series, MonthFlags& month_flags, ShortBreakList& short_breaks,
              RealTable& neighbour_corr, IntTable& neighbour_index, RealTable& reference_weights,
              ReferenceSections& sections, const Tuning& tuning, const RealVector& significance_table,
              std::string_view network_name, const StationNames& station_names, int year_offset,
              int outlier_filtering, const int* output_items);

// ------------------------------------------------- detection and correction

// relati3 forming elements 1..13.
void relati3u(int station_count, const IntVector& homog_end, const StationYearTable& series,
              const Array<float, 4>& leave_one_out_series, const RealTable& reference_weights,
              const ReferenceSections& sections, SectionSeries& relative_series);

// The monthly level ANOVA with its break test, at once the first correction
// (anova_mode 2: no test), the first pass of the final loop (3: section_sd
// recomputed, every break tested) and its re-runs after a removal (4: the
// kept section_sd through the shortened break_section). A break whose score
// is below 0.476 gets break_keep 0 and the mode becomes 5; such a pass leaves
// homogenised_series equal to anova_input_series, level_correction without
// its backward extension and no flag 11. Modes 2 and 3 write
// level_corrected_relative_series from the correction before its extension.
// period_end: a station without an applicable period (0) is not walked.
void anovau(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
            const WorkingBreaks& breaks, const StationYearTable& anova_input_series,
            StationYearTable& homogenised_series, const ReferenceSections& sections,
            const SectionSeries& relative_series, SectionSeries& level_corrected_relative_series,
            MonthFlags& month_flags, RealTable& break_score, IntTable& break_keep, Array<float, 3>& level_correction,
            RealTable& level_jump, RealTable& section_sd, const RealVector& significance_table, int& anova_mode);

// seconde on level_corrected_relative_series, its windows segmented by optsgsu.
void secondeu(int station_count, int year_count, ShortBreakList& short_breaks, const WorkingBreaks& breaks,
              const IntVector& homog_start, const IntVector& homog_end, const ReferenceSections& sections,
              const SectionSeries& level_corrected_relative_series, MonthFlags& month_flags, const Tuning& tuning,
              int outlier_filtering);
// optsgs with plain sums of squares for every segment (n up to 200).
void optsgsu(const float* values, int n, int& edge_count, int* edge_positions, float penalty);

// intpt3 of the level alone: elements 1..13, the raw scale less level_correction.
void intpt3u(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& monthly_series,
             StationYearTable& anova_input_series, const StationYearTable& homogenised_series,
             const MonthFlags& month_flags, const Array<float, 3>& level_correction);

// ------------------------------------------------------------ pipeline

// A step of the caller between the second merge and the final correction
// loop, given the neighbour ranking of the pre-homogenisation (monthlytmin
// refills anova_input_series there with intpt3u).
using StepBeforeLoop = std::function<void(const IntTable& neighbour_index, const RealTable& neighbour_corr)>;

// From the input stage's series to the end of the final correction loop:
// prehom1u, relati3u (the leave-one-out table is freed after it) and homogfu,
// the first merge, the first anovau pass (anova_mode 2), secondeu, the second
// merge, the caller's step when given, and the final loop of anovau with
// kivesz. first_filled_series becomes homogenised_series, final_filled_series
// prehom_filled_series; correction.anova_mode is 3 on return when no break
// failed in the loop, 4 when the loop removed some. The amplitude tables of
// `correction` stay empty.
void minimum_temperature_pipeline(int station_count, int year_count, std::string_view network_name,
                                  IntVector& station_quality, const IntVector& period_start,
                                  const IntVector& period_end, const StationYearTable& monthly_series,
                                  StationYearTable& first_filled_series, StationYearTable& final_filled_series,
                                  StationYearTable& anova_input_series, MonthFlags& month_flags,
                                  const Tuning& tuning, const RealVector& significance_table,
                                  const StationNames& station_names, int year_offset, int outlier_filtering,
                                  const int* output_items, NetworkCorrection& correction,
                                  const StepBeforeLoop& before_loop = nullptr);

// The raw anomaly files of a minimum-temperature run (output item 8), then
// minimum_temperature_pipeline with kMinimumTemperatureTuning on its tables.
void homogenise_minimum_temperature(TemperatureRun& run, const StepBeforeLoop& before_loop = nullptr);

// ------------------------------------------------------- final output

// finalod whose break records carry the level jump alone (18 characters).
void finalodu(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const WorkingBreaks& breaks, const IntVector& homog_start,
              const IntVector& homog_end, const RealTable& level_jump, StationYearTable& homogenised_series,
              const DailyTable& homogenised_daily_series, DailyTable& homogenised_filled_daily_series,
              MonthFlags& month_flags, const RealTable& monthly_means, const IntTable& days_in_month,
              const StationNames& station_names, int year_offset, const int* output_items, int one_column_output);

void dailytmin_main();

// ---------------------------------------------------------- no caller

// spatr selecting months by value: both values at least -99.0, whatever the flags.
void spatrd(int station_count, const IntVector& period_start, const IntVector& period_end,
            const StationYearTable& series, IntTable& neighbour_index, RealTable& neighbour_corr);

}  // namespace homog
