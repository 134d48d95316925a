// The pre-homogenisation of the temperature programs: with seasonal tables the
// form of the mean and maximum temperature (level and seasonal amplitude),
// without them the level-only form of the minimum temperature.
#include "core.h"
#include "prehom.h"
#include "run.h"

namespace homog {

void prehom1(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
             const IntVector& period_end, IntVector& homog_start, IntVector& homog_end, int& network_start,
             int& network_end, const StationYearTable& monthly_series, const StationYearTable& first_filled_series,
             StationYearTable& final_filled_series, StationYearTable& anova_input_series,
             const LeaveOneOutSink& leave_one_out, MonthFlags& month_flags, ShortBreakList& short_breaks,
             RealTable& neighbour_corr, IntTable& neighbour_index, RealTable& reference_weights,
             ReferenceSections& sections, const SeasonalTables* seasonal, const Tuning& tuning,
             const RealVector& significance_table, std::string_view network_name,
             const StationNames& station_names, int year_offset, int outlier_filtering, const int* output_items) {
  const int S = station_count;
  const int Y = year_count;
  const SectionSearch search(tuning);
  const bool level_only = seasonal == nullptr;

  SectionSeries relative_series(S, Y, kElements);
  AnnualBreaks annual(S);
  AnnualCoverage coverage(S);
  RealTable difference_corr(dim(S), dim(S));
  RealTable annual_level_correction(dim(S), dim(Y)), annual_amplitude_correction(dim(S), dim(Y));
  StationYearTable corrected_first_filled_series(dim(S), dim(Y), dim(kElements));
  StationYearTable corrected_final_filled_series(dim(S), dim(Y), dim(kElements));
  RealVector weights(dim(S));
  int middle_gap_flag = 0;
  RealTable* amplitude_correction = level_only ? nullptr : &annual_amplitude_correction;

  auto predetect = [&](int i, IntVector& covered_start, IntVector& covered_end) {
    int n = 0;
    if (level_only)
      predetu(Y, i, covered_start, covered_end, n, annual.annual_break_year, sections, relative_series,
              annual.annual_break_size_1, annual.annual_break_section, tuning.detection_window,
              tuning.penalty_ceiling, tuning.penalty_drop, tuning.penalty_exponent);
    else
      predet(Y, i, covered_start, covered_end, n, annual.annual_break_year, sections, relative_series,
             annual.annual_break_size_1, &annual.annual_break_size_2, annual.annual_break_section,
             tuning.detection_window, tuning.contrast_scale, tuning.penalty_ceiling, tuning.penalty_drop,
             tuning.penalty_exponent);
    annual.annual_break_count(i) = n;
  };
  // Coverage check, section noise and the reduction of each detected column.
  // The level-only form has one column, and its filtered lists end at the
  // coverage.
  auto check_and_reduce = [&](const IntVector& covered_start, const IntVector& covered_end) {
    ieaiez(S, Y, annual.annual_break_count, annual.annual_break_year, annual.annual_break_size_1,
           level_only ? nullptr : &annual.annual_break_size_2, annual.annual_break_section, covered_start,
           covered_end, homog_start, homog_end, network_start, network_end, middle_gap_flag, tuning.min_period_span,
           level_only);
    relszor(S, annual.annual_break_count, sections, relative_series, annual.section_sd_1,
            level_only ? nullptr : &annual.section_sd_2);
    noreduy(S, homog_start, homog_end, network_start, network_end, annual.annual_break_count,
            annual.annual_break_year, annual.annual_break_size_1, annual.annual_break_section, annual.section_sd_1,
            annual.reduced_break_count_1, annual.reduced_annual_break_year_1, tuning.reduction_threshold_1,
            significance_table);
    if (level_only) return;
    noreduy(S, homog_start, homog_end, network_start, network_end, annual.annual_break_count,
            annual.annual_break_year, annual.annual_break_size_2, annual.annual_break_section, annual.section_sd_2,
            annual.reduced_break_count_2, annual.reduced_annual_break_year_2, tuning.reduction_threshold_2,
            significance_table);
  };

  // First pass: correlations, sections and pre-detection on the filled series.
  tkulbm(S, month_flags, period_start, period_end, final_filled_series, reference_weights, difference_corr);
  clear_reference_marks(S, station_quality);
  first_pass(
      S, station_quality,
      [&](int i) {
        for (int j = 1; j <= S; ++j) weights(j) = reference_weights(i, j);
        relati1(S, Y, i, station_quality, period_start, period_end, final_filled_series, weights, sections,
                relative_series, search, level_only ? 13 : kElements);
      },
      [&](int i) { predetect(i, coverage.covered_start, coverage.covered_end); });
  exclude_unreferenced(S, Y, station_quality, coverage, annual.annual_break_count);
  check_and_reduce(coverage.covered_start, coverage.covered_end);

  // Annual correction of the network.
  anova1ev(S, Y, network_start, network_end, period_start, homog_start, homog_end, annual.reduced_break_count_1,
           annual.reduced_annual_break_year_1, final_filled_series, annual_level_correction);
  if (!level_only)
    anova2ev(S, Y, network_start, network_end, period_start, homog_start, homog_end, annual.reduced_break_count_2,
             annual.reduced_annual_break_year_2, final_filled_series, annual_amplitude_correction);
  corriga(S, Y, period_start, homog_end, first_filled_series, final_filled_series, annual_level_correction,
          amplitude_correction, corrected_first_filled_series, corrected_final_filled_series,
          level_only ? nullptr : &seasonal->seasonal_profile);
  tkulbm(S, month_flags, period_start, period_end, corrected_final_filled_series, reference_weights,
         difference_corr);
  if (output_items[kItemCorrelations] == 1) {
    OutputFile listing = open_output(correlation_listing_file_name(network_name));
    correlation_listing(listing, S, period_start, period_end, difference_corr, station_names, year_offset);
  }

  // Second pass on the pre-corrected network. The second pre-detection reads
  // the annual elements that relati2a forms from the pass's months.
  relati2a(S, Y, station_quality, period_start, period_end, coverage.covered_start_2, coverage.covered_end_2,
           corrected_first_filled_series, corrected_final_filled_series, sections, relative_series,
           reference_weights, search, station_names, seasonal, 12, level_only);
  if (outlier_filtering == 1)
    outlif(S, Y, station_quality, sections, relative_series, month_flags, kOutliersFromMean);
  outlpl(S, Y, station_quality, period_start, period_end, sections, relative_series, month_flags, short_breaks,
         seasonal, tuning, outlier_filtering);
  spatr(S, period_start, period_end, corrected_final_filled_series, month_flags, neighbour_index, neighbour_corr);
  intpt2(S, Y, period_start, period_end, monthly_series, corrected_final_filled_series, anova_input_series,
         final_filled_series, month_flags, neighbour_index, neighbour_corr, annual_level_correction,
         amplitude_correction, seasonal);
  StationYearTable& prehom_filled_series = final_filled_series;

  const int coverage_changed = second_predetection(S, annual.annual_break_count, coverage, predetect);
  if (coverage_changed == 1) check_and_reduce(coverage.covered_start_2, coverage.covered_end_2);

  // The network corrected without each station in turn, one slice at a time
  // in the same table, cleared for each station: a slice holds nothing from
  // the one before it.
  LeaveOneOutSlice slice(dim(S), dim(Y), dim(kElements));
  for (int j = 1; j <= S; ++j) {
    if (j > 1) slice.fill(0.0f);
    anova1c(S, Y, j, network_start, network_end, period_start, homog_start, homog_end,
            annual.reduced_break_count_1, annual.reduced_annual_break_year_1, prehom_filled_series, slice,
            level_only ? 13 : kElements);
    if (!level_only)
      anova2c(S, Y, j, network_start, network_end, period_start, homog_start, homog_end,
              annual.reduced_break_count_2, annual.reduced_annual_break_year_2, prehom_filled_series, slice,
              seasonal->seasonal_profile);
    leave_one_out(j, slice);
  }
  middle_gap_warning(middle_gap_flag, coverage_changed, S, coverage, station_names, year_offset);
}

}  // namespace homog
