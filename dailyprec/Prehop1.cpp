// The pre-homogenisation of the precipitation programs: annual pre-detection
// on the transformed seasonal sums, the annual correction of each season as a
// factor on the amounts, refilling from the corrected neighbours, the second
// pass on the corrected network and the network corrected without each
// station. It writes the correlation listing and the "Too few data" warning.
#include "dailyprec.h"
#include "prehom.h"
#include "run.h"

namespace homog {

void prehop1(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
             const IntVector& period_end, IntVector& homog_start, IntVector& homog_end, int& network_start,
             int& network_end, StationYearTable& filled_precipitation, StationYearTable& transformed_precipitation,
             StationYearTable& transformed_seasonal_precipitation, const LeaveOneOutSink& leave_one_out,
             const MonthFlags& month_flags, RealTable& reference_weights, ReferenceSections& sections,
             const Tuning& tuning, const Seasons& seasons, const RealVector& significance_table,
             std::string_view network_name, const StationNames& station_names, int year_offset,
             const int* output_items) {
  const int S = station_count;
  const int Y = year_count;
  const SectionSearch search(tuning);
  const int season_count = seasons.season_count;
  const bool two_seasons = season_count == 2;

  // One element per season.
  SectionSeries relative_series(S, Y, 2);
  AnnualBreaks annual(S);
  AnnualCoverage coverage(S);
  RealTable difference_corr(dim(S), dim(S));
  RealTable season_correction_1(dim(S), dim(Y)), season_correction_2(dim(S), dim(Y));
  StationYearTable season_corrected_precipitation(dim(S), dim(Y), dim(12));
  StationYearTable transformed_season_corrected_precipitation(dim(S), dim(Y), dim(12));
  StationYearTable transformed_season_corrected_sums(dim(S), dim(Y), dim(2));
  IntTable neighbour_index(dim(S), dim(S));
  RealTable neighbour_corr(dim(S), dim(S));
  RealVector weights(dim(S));
  int middle_gap_flag = 0;

  auto predetect = [&](int i, IntVector& covered_start, IntVector& covered_end) {
    int n = 0;
    if (two_seasons)
      predep(Y, i, covered_start, covered_end, n, annual.annual_break_year, sections, relative_series,
             annual.annual_break_size_1, annual.annual_break_size_2, annual.annual_break_section,
             tuning.detection_window, tuning.contrast_scale, tuning.penalty_ceiling, tuning.penalty_drop,
             tuning.penalty_exponent);
    else
      predepu(Y, i, covered_start, covered_end, n, annual.annual_break_year, sections, relative_series,
              annual.annual_break_size_1, annual.annual_break_section, tuning.detection_window,
              tuning.penalty_ceiling, tuning.penalty_drop, tuning.penalty_exponent);
    annual.annual_break_count(i) = n;
  };
  // Coverage check, section noise and the reduced list of each season. Both
  // size arrays go to the coverage check; with one season the second is not
  // read afterwards.
  auto check_and_reduce = [&](const IntVector& covered_start, const IntVector& covered_end) {
    ieaiez(S, Y, annual.annual_break_count, annual.annual_break_year, annual.annual_break_size_1,
           &annual.annual_break_size_2, annual.annual_break_section, covered_start, covered_end, homog_start,
           homog_end, network_start, network_end, middle_gap_flag, tuning.min_period_span);
    relszorp(S, annual.annual_break_count, sections, relative_series, annual.section_sd_1, annual.section_sd_2,
             season_count);
    noreduy(S, homog_start, homog_end, network_start, network_end, annual.annual_break_count,
            annual.annual_break_year, annual.annual_break_size_1, annual.annual_break_section, annual.section_sd_1,
            annual.reduced_break_count_1, annual.reduced_annual_break_year_1, tuning.reduction_threshold_1,
            significance_table);
    if (!two_seasons) return;
    noreduy(S, homog_start, homog_end, network_start, network_end, annual.annual_break_count,
            annual.annual_break_year, annual.annual_break_size_2, annual.annual_break_section, annual.section_sd_2,
            annual.reduced_break_count_2, annual.reduced_annual_break_year_2, tuning.reduction_threshold_2,
            significance_table);
  };

  // First pass on the seasonal sums of the input stage, whose weights the
  // main program has computed.
  clear_reference_marks(S, station_quality);
  first_pass(
      S, station_quality,
      [&](int i) {
        for (int j = 1; j <= S; ++j) weights(j) = reference_weights(i, j);
        relapi1(S, Y, i, station_quality, period_start, period_end, transformed_seasonal_precipitation, weights,
                sections, relative_series, search, season_count);
      },
      [&](int i) { predetect(i, coverage.covered_start, coverage.covered_end); });
  exclude_unreferenced(S, Y, station_quality, coverage, annual.annual_break_count);
  check_and_reduce(coverage.covered_start, coverage.covered_end);

  // The annual correction of each season, applied as factors.
  anova1py(S, network_start, network_end, period_start, period_end, homog_start, homog_end,
           annual.reduced_break_count_1, annual.reduced_annual_break_year_1, transformed_seasonal_precipitation,
           season_correction_1);
  if (two_seasons)
    anova2py(S, network_start, network_end, period_start, period_end, homog_start, homog_end,
             annual.reduced_break_count_2, annual.reduced_annual_break_year_2, transformed_seasonal_precipitation,
             season_correction_2);
  corrigp(S, Y, period_start, period_end, filled_precipitation, season_corrected_precipitation,
          transformed_season_corrected_precipitation, season_correction_1, season_correction_2,
          seasons.season_of_month);

  // Refilling from the corrected neighbours, and the correlations of the
  // corrected network on the transform that corrigp made: intpt2p does not
  // transform its estimates, so a refilled month enters the monthly means of
  // tkulbp with its earlier value (its flag keeps it out of the differences).
  spatr(S, period_start, period_end, transformed_season_corrected_precipitation, month_flags, neighbour_index,
        neighbour_corr);
  intpt2p(S, period_start, period_end, filled_precipitation, season_corrected_precipitation,
          transformed_precipitation, transformed_seasonal_precipitation, transformed_season_corrected_sums,
          month_flags, neighbour_index, neighbour_corr, seasons, season_correction_1, Y, season_correction_2);
  tkulbp(S, month_flags, period_start, period_end, transformed_season_corrected_precipitation, reference_weights,
         difference_corr);
  if (output_items[kItemCorrelations] == 1) {
    OutputFile listing = open_output(correlation_listing_file_name(network_name));
    correlation_listing(listing, S, period_start, period_end, difference_corr, station_names, year_offset);
  }

  // Second pass: the refilled sums against the corrected sums of the
  // references.
  relapi2a(S, Y, station_quality, period_start, period_end, coverage.covered_start_2, coverage.covered_end_2,
           transformed_seasonal_precipitation, transformed_season_corrected_sums, sections, relative_series,
           reference_weights, search, season_count, station_names);
  const int coverage_changed = second_predetection(S, annual.annual_break_count, coverage, predetect);
  if (coverage_changed == 1) check_and_reduce(coverage.covered_start_2, coverage.covered_end_2);

  // The network corrected without each station in turn.
  leave_one_out_seasons(S, network_start, network_end, period_start, period_end, homog_start, homog_end,
                        annual.reduced_break_count_1, annual.reduced_annual_break_year_1,
                        annual.reduced_break_count_2, annual.reduced_annual_break_year_2, transformed_precipitation,
                        transformed_seasonal_precipitation, leave_one_out, seasons);
  middle_gap_warning(middle_gap_flag, coverage_changed, S, coverage, station_names, year_offset);
}

}  // namespace homog
