// The first stage of the temperature pipelines: the pre-homogenisation with
// its leave-one-out table, the main detection and the first merge.
#include "core.h"
#include "dailytemp.h"

namespace homog {

// Turns the input stage's series into the first merged break lists, with results handed back
// through `correction` and `net`. prehom1 comes first because it supplies the sections, reference
// weights and homogenised periods that relati3 then uses to build the relative series. Detection
// reads those series and writes its breaks into `correction.breaks`, where first_merge joins them
// with the short breaks kept in `net`. A null `seasonal` selects the level-only path throughout.
void detection_stage(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
                     const IntVector& period_start, const IntVector& period_end,
                     const StationYearTable& monthly_series, const StationYearTable& first_filled_series,
                     StationYearTable& final_filled_series, StationYearTable& anova_input_series,
                     MonthFlags& month_flags, const SeasonalTables* seasonal, const Tuning& tuning,
                     const RealVector& significance_table, const StationNames& station_names, int year_offset,
                     int outlier_filtering, const int* output_items, NetworkCorrection& correction,
                     PrehomogenisedNetwork& net) {
  const int S = station_count;
  const int Y = year_count;
  IntVector& homog_start = correction.homog_start;
  IntVector& homog_end = correction.homog_end;
  WorkingBreaks& breaks = correction.breaks;
  // A second name for the same storage, not a copy: before prehom1 has run it still shows the
  // input stage's filled series.
  const StationYearTable& prehom_filled_series = final_filled_series;  // from the pre-homogenisation on

  homog_start.reset(dim(S));
  // The size grows with the square of the station count, so 20 stations need four times the memory
  // of 10.
  homog_end.reset(dim(S));
  {
    // The largest table of the run lives only until the relative series
    // against it are made.
    Array<float, 4> leave_one_out_series(dim(S), dim(S), dim(Y), dim(kElements));
    prehom1(S, Y, station_quality, period_start, period_end, homog_start, homog_end, net.network_start,
            net.network_end, monthly_series, first_filled_series, final_filled_series, anova_input_series,
            leave_one_out_series, month_flags, net.short_breaks, net.neighbour_corr, net.neighbour_index,
            net.reference_weights, net.sections, seasonal, tuning, significance_table, network_name,
            station_names, year_offset, outlier_filtering, output_items);

    // Main detection on the relative series against the network corrected
    // without each station.
    for (int s = 1; s <= S; ++s) net.relative_series.reserve(s, net.sections.section_count(s));
    // Last reader of the leave-one-out table, which is freed at the closing brace. Without
    // seasonal tables only elements 1 to 13 are made.
    relati3(S, homog_end, prehom_filled_series, leave_one_out_series, net.reference_weights, net.sections,
            net.relative_series, seasonal ? kElements : 13);
  }
  correction.anova_mode = kAnovaFirstPass;
  // Must precede detection, which writes its positions, sizes and sections into these lists.
  breaks.reset(S);
  if (seasonal)
    homogfo(S, net.detected_break_count, homog_start, homog_end, breaks.break_position, net.sections,
            net.relative_series, breaks.break_size, breaks.break_section, seasonal->seasonal_profile,
            tuning.month_search_width, tuning.detection_window, tuning.contrast_scale, tuning.penalty_factor);
  else
    homogfu(S, net.detected_break_count, homog_start, homog_end, breaks.break_position, net.sections,
            net.relative_series, breaks.break_size, breaks.break_section, tuning.month_search_width,
            tuning.detection_window, tuning.penalty_factor);
  // Takes the same lists whichever detection ran, so both forms must fill them alike.
  first_merge(S, Y, homog_start, homog_end, net.network_start, net.network_end, net.short_breaks,
              net.detected_break_count, net.detected_break_priority, breaks, tuning);
}

}  // namespace homog
