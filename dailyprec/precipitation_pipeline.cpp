// The processing stage of the precipitation programs, from the station files
// to the final output: the input stage, the pre-homogenisation, the main
// detection with the season split, the reduction and the correction loop of
// each season, the corrected amounts with their final flags, and with two
// seasons the merge of the seasons' lists.
#include "dailyprec.h"

namespace homog {

void precipitation_pipeline(int station_count, int year_count, std::string_view network_name, int year_offset,
                            const Seasons& seasons, const Tuning& tuning, const RealVector& significance_table,
                            const int* output_items, const PrecipitationPreparation& prepare,
                            const PrecipitationOutput& output) {
  const int S = station_count;
  const int Y = year_count;
  const bool two_seasons = seasons.season_count == 2;

  // Input stage.
  StationNames station_names(dim(S));
  IntVector station_quality(dim(S)), period_start(dim(S)), period_end(dim(S));
  StationYearTable filled_precipitation(dim(S), dim(Y), dim(12));
  StationYearTable transformed_precipitation(dim(S), dim(Y), dim(12));
  StationYearTable transformed_seasonal_precipitation(dim(S), dim(Y), dim(2));
  MonthFlags month_flags(dim(S), dim(Y), dim(12));
  prepare(S, Y, network_name, station_quality, period_start, period_end, filled_precipitation,
          transformed_precipitation, transformed_seasonal_precipitation, month_flags, tuning, seasons,
          station_names, year_offset);
  RealTable reference_weights(dim(S), dim(S)), difference_corr(dim(S), dim(S));
  tkulbp(S, month_flags, period_start, period_end, transformed_precipitation, reference_weights, difference_corr);

  // Pre-homogenisation, and the relative series against the network
  // corrected without each station.
  IntVector homog_start(dim(S)), homog_end(dim(S));
  int network_start = 0;
  int network_end = 0;
  ReferenceSections sections(S);
  SectionSeries relative_series(S, Y, kElements);
  // Candidate s's relative series are formed from its leave-one-out slice as
  // soon as the pre-homogenisation has made it; the whole table never exists.
  auto relative_to_slice = [&](int s, const LeaveOneOutSlice& slice) {
    relative_series.reserve(s, sections.section_count(s));
    relapi3(S, s, homog_end, transformed_precipitation, transformed_seasonal_precipitation, slice,
            reference_weights, sections, relative_series, seasons.season_count);
  };
  prehop1(S, Y, station_quality, period_start, period_end, homog_start, homog_end, network_start, network_end,
          filled_precipitation, transformed_precipitation, transformed_seasonal_precipitation, relative_to_slice,
          month_flags, reference_weights, sections, tuning, seasons, significance_table, network_name,
          station_names, year_offset, output_items);

  // Main detection and the season lists.
  IntVector break_count(dim(S));
  WorkingBreaks season_1(S), season_2(S);
  FlatBreakList flat;
  RealTable break_size(dim(S), dim(kBreakSlots));
  IntTable break_section(dim(S), dim(kBreakSlots));
  homogfop(S, break_count, homog_start, homog_end, season_1, season_2, flat, sections, relative_series, break_size,
           break_section, seasons, tuning.month_search_width, tuning.detection_window, tuning.contrast_scale,
           tuning.penalty_factor);
  noredup(S, homog_start, homog_end, network_start, network_end, break_count, season_1, break_size, break_section,
          flat.flat_break_total, flat.season_1, tuning.network_break_window);
  if (two_seasons)
    noredup(S, homog_start, homog_end, network_start, network_end, break_count, season_2, break_size,
            break_section, flat.flat_break_total, flat.season_2, tuning.network_break_window);

  // The correction of each season with its significance loop; both write
  // their own months of level_correction.
  StationYearTable level_correction(dim(S), dim(Y), dim(12));
  RealTable season_level_jump_1(dim(S), dim(kBreakSlots)), season_level_jump_2(dim(S), dim(kBreakSlots));
  Array<float, 3> season_section_sd(dim(S), dim(kMaxSections), dim(2));
  IntTable break_keep(dim(S), dim(kBreakSlots));
  RealTable break_score(dim(S), dim(kBreakSlots));
  RealVector flat_level_jump_1(dim(kFlatBreakCapacity)), flat_level_jump_2(dim(kFlatBreakCapacity));
  auto correct_season = [&](int season, WorkingBreaks& breaks, FlatBreakIds& ids, RealTable& level_jump,
                            RealVector& flat_level_jump) {
    season_correction_loop(S, Y, network_start, network_end, period_start, homog_start, homog_end, breaks, ids,
                           transformed_precipitation, sections, relative_series, seasons.season_of_month, season,
                           significance_table, level_correction, level_jump, season_section_sd, break_keep,
                           break_score, flat_level_jump, month_flags);
  };
  correct_season(1, season_1, flat.season_1, season_level_jump_1, flat_level_jump_1);
  if (two_seasons) correct_season(2, season_2, flat.season_2, season_level_jump_2, flat_level_jump_2);

  // The corrected amounts and the result tables.
  StationYearTable corrected_precipitation(dim(S), dim(Y), dim(12));
  corrigp2(S, Y, homog_end, filled_precipitation, corrected_precipitation, level_correction);
  StationYearTable result_series_unfilled(dim(S), dim(Y), dim(12));
  StationYearTable result_series_homog_filled(dim(S), dim(Y), dim(12));
  final_month_flags(S, Y, period_start, period_end, homog_start, homog_end, corrected_precipitation, month_flags,
                    result_series_unfilled, result_series_homog_filled);

  if (!two_seasons) {
    PrecipitationResults results{1, period_start, period_end, homog_start, homog_end, season_1.break_count,
                                 season_1.break_year, season_1.break_month, season_level_jump_1, nullptr,
                                 level_correction, result_series_unfilled, result_series_homog_filled,
                                 corrected_precipitation, month_flags, station_names};
    output(results);
    return;
  }
  IntTable merged_break_year(dim(S), dim(0, kBreakSlots)), merged_break_month(dim(S), dim(0, kBreakSlots));
  merge_season_breaks(S, homog_end, flat, flat_level_jump_1, flat_level_jump_2, break_count, merged_break_year,
                      merged_break_month, season_level_jump_1, season_level_jump_2);
  PrecipitationResults results{2, period_start, period_end, homog_start, homog_end, break_count,
                               merged_break_year, merged_break_month, season_level_jump_1, &season_level_jump_2,
                               level_correction, result_series_unfilled, result_series_homog_filled,
                               corrected_precipitation, month_flags, station_names};
  output(results);
}

}  // namespace homog
