// The daily precipitation program: its stages and the pieces that the monthly
// precipitation program shares.
#pragma once

#include <functional>
#include <string_view>

#include "array.h"
#include "core.h"
#include "dialogue.h"
#include "network.h"
#include "period_search.h"
#include "precipitation.h"
#include "seasons.h"
#include "tuning.h"

namespace homog {

// ------------------------------------------------------------- dialogue

struct PrecipitationAnswers : NetworkAnswers {
  int first_snowy_month = 0;  // 1..12; 13 when there is no snowy season
  int last_snowy_month = 0;   // 1..12; 14 when there is no snowy season
  int monthly_input = 0;      // 1 the user gives monthly files (not asked: left as it is)
  int output_items[kItemSlots + 1] = {};  // slots 1..slot_count: 1 write, 0 not
  int one_column_output = 0;  // 1 also the one-column files
};

// Where "N" to " Output-list OK ? Y/N" leads: back to the monthly-data
// question (then the summary, the input check and the package again), or to
// the package question alone.
enum class ListRejected { back_to_monthly_data, back_to_package };

// What a precipitation program asks besides the network, the snowy season, the
// input check and the one-column question.
struct PrecipitationForm {
  // The information records, the monthly-data question and the summary's
  // " own monthly data: " line.
  bool monthly_data_question;
  OutputPackage package;
  ListRejected list_rejected;
};

// dailyprec: six items, default package slots 1, 3 and 5.
inline constexpr OutputItem kDailyPrecipitationItems[] = {
    {1, kAskCorrelations},
    {2, kAskUnfilledSeries},
    {3, kAskHomogFilledSeries},
    {4, kAskFilledSeries},
    {5, " homogenised daily series ? Y/N"},
    {6, kAskIndicators},
};
inline constexpr int kDailyPrecipitationDefaults[] = {1, 3, 5};
inline constexpr PrecipitationForm kDailyPrecipitationForm{
    true, {6, kDailyPrecipitationItems, kDailyPrecipitationDefaults}, ListRejected::back_to_monthly_data};

// monthlyprec: monthly files only, five items, default package slots 1 and 3.
inline constexpr OutputItem kMonthlyPrecipitationItems[] = {
    {1, kAskCorrelations},
    {2, kAskUnfilledSeries},
    {3, kAskHomogFilledSeries},
    {4, kAskFilledSeries},
    {5, kAskIndicators},
};
inline constexpr int kMonthlyPrecipitationDefaults[] = {1, 3};
inline constexpr PrecipitationForm kMonthlyPrecipitationForm{
    false, {5, kMonthlyPrecipitationItems, kMonthlyPrecipitationDefaults}, ListRejected::back_to_package};

// The console dialogue of the precipitation programs. The snowy-season answers
// are kept as typed (0 stored as 13 and 14); derive_seasons (seasons.h) makes
// the seasons from them.
void precipitation_dialogue(Console& console, PrecipitationAnswers& answers,
                            const PrecipitationForm& form = kDailyPrecipitationForm);

// ------------------------------------------------------- station readers
//
// The transform, the treatable period, intpt1p and transz1 are in
// precipitation.h.

// Monthly station files: a value above -99.0 is valid and kept as read; the
// names, treatable periods, grades, month flags and transformed values.
void elokep(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
            IntVector& period_start, IntVector& period_end, StationYearTable& raw_precipitation,
            StationYearTable& transformed_raw_precipitation, MonthFlags& month_flags, const Tuning& tuning,
            StationNames& station_names, int year_offset);
// Daily station files: a month is the sum of its days in day order, or -999.9
// with flag 9 when one of its days is at or below -0.1; then as elokep. The
// days are not kept.
void elokepd(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
             IntVector& period_start, IntVector& period_end, StationYearTable& raw_precipitation,
             StationYearTable& transformed_raw_precipitation, MonthFlags& month_flags, const Tuning& tuning,
             StationNames& station_names, int year_offset);
// The form of elokep and elokepd.
using PrecipitationReader =
    std::function<void(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
                       IntVector& period_start, IntVector& period_end, StationYearTable& raw_precipitation,
                       StationYearTable& transformed_raw_precipitation, MonthFlags& month_flags,
                       const Tuning& tuning, StationNames& station_names, int year_offset)>;

// ---------------------------------------------------------- input stage

// The input stage of the precipitation programs: the reader (elokep for
// monthly files, elokepd for daily ones), the neighbour ranking on the
// transformed values of the treatable periods (flag 1), the ratio gap filling
// of the raw values into filled_precipitation, and their transform with the
// seasonal sums. filled_precipitation and transformed_precipitation have
// elements 1..12, transformed_seasonal_precipitation 1..2.
void prepap1(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
             IntVector& period_start, IntVector& period_end, StationYearTable& filled_precipitation,
             StationYearTable& transformed_precipitation, StationYearTable& transformed_seasonal_precipitation,
             MonthFlags& month_flags, const Tuning& tuning, const Seasons& seasons, StationNames& station_names,
             int year_offset, const PrecipitationReader& reader = elokep);
// prepap1 with the daily files read by elokepd.
void prepapd1(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
              IntVector& period_start, IntVector& period_end, StationYearTable& filled_precipitation,
              StationYearTable& transformed_precipitation, StationYearTable& transformed_seasonal_precipitation,
              MonthFlags& month_flags, const Tuning& tuning, const Seasons& seasons, StationNames& station_names,
              int year_offset);

// ------------------------------------------------------- correction factor

// A correction c of the transformed values as a factor on the raw amounts:
// 2.71828^c by the real power, not the exponential function.
float correction_factor(float c);

// ------------------------------------- correlations and reference series
//
// The seasonal tables (transformed_seasonal_precipitation and the corrected
// sums) have elements 1..2: element 1 the season-1 sums, element 2 the
// season-2 sums, written only with two seasons. The relative series of the
// pre-homogenisation have two elements, one per season; after relapi3 the
// relative series have 14: the months, then the seasonal sums at 13 and 14.

// tkulbm on anomalies from each station's monthly means: the mean of a
// calendar month is that of its values above 0 in the period years, whatever
// their flags (0 when there is none). series has elements 1..12.
void tkulbp(int station_count, const MonthFlags& month_flags, const IntVector& period_start,
            const IntVector& period_end, const StationYearTable& series, RealTable& reference_weights,
            RealTable& difference_corr);
// relati1 on the seasonal table: elements 1..season_count.
void relapi1(int station_count, int year_count, int candidate, IntVector& station_quality,
             const IntVector& period_start, const IntVector& period_end,
             const StationYearTable& transformed_seasonal_precipitation, const RealVector& weights,
             ReferenceSections& sections, SectionSeries& relative_series, const SectionSearch& search,
             int season_count);
// relati2a on the seasonal tables: elements 1..season_count, no annual elements.
void relapi2a(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
              const IntVector& period_end, IntVector& covered_start_2, IntVector& covered_end_2,
              const StationYearTable& candidate_table, const StationYearTable& reference_table,
              ReferenceSections& sections, SectionSeries& relative_series, const RealTable& reference_weights,
              const SectionSearch& search, int season_count, const StationNames& station_names);
// relati3 of candidate s twice: the months (elements 1..12) from
// transformed_precipitation, the seasonal sums (13, and 14 with two seasons)
// from the seasonal table.
void relapi3(int station_count, int s, const IntVector& homog_end, const StationYearTable& transformed_precipitation,
             const StationYearTable& transformed_seasonal_precipitation, const LeaveOneOutSlice& leave_one_out_slice,
             const RealTable& reference_weights, const ReferenceSections& sections, SectionSeries& relative_series,
             int season_count);
// relszor on the two-element relative series: section_sd_1 of element 1 and,
// with two seasons, section_sd_2 of element 2 (not touched with one).
void relszorp(int station_count, const IntVector& annual_break_count, const ReferenceSections& sections,
              const SectionSeries& relative_series, RealTable& section_sd_1, RealTable& section_sd_2,
              int season_count);
// The noise of one season per section: for every station whose count is 0 or
// more, season_section_sd(s, k, season) is the sample standard deviation of
// relative_series(s, k, y, m) + level_correction(s, y, m) over the section's
// years and the months of the season, taken year by year, month by month.
void relszorq(int station_count, const IntVector& season_break_count, const ReferenceSections& sections,
              const SectionSeries& relative_series, const StationYearTable& level_correction,
              Array<float, 3>& season_section_sd, const IntVector& season_of_month, int season);

// ------------------------------------------------ seasonal annual ANOVA

// anova1ev on one season's transformed sums (element `season` of the seasonal
// table; anova2py: season 2). season_correction is (station, year).
void anova1py(int station_count, int network_start, int network_end, const IntVector& period_start,
              const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year,
              const StationYearTable& transformed_seasonal_precipitation, RealTable& season_correction,
              int season = 1);
void anova2py(int station_count, int network_start, int network_end, const IntVector& period_start,
              const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year,
              const StationYearTable& transformed_seasonal_precipitation, RealTable& season_correction);
// The season-corrected amounts: every year a copy of the filled amounts, then
// in the period years each month times correction_factor of its season's
// correction, with its transform (9 added last) written for those years only.
void corrigp(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const StationYearTable& filled_precipitation, StationYearTable& season_corrected_precipitation,
             StationYearTable& transformed_season_corrected_precipitation, const RealTable& season_correction_1,
             const RealTable& season_correction_2, const IntVector& season_of_month);
// Slice `omitted` of the leave-one-out series for one season (anova1pc: 1, with
// the first reduced lists; anova2pc: 2, with the second): the season's months
// and its sum (element 12 + season) of every other station corrected in the
// network without it. Season 1 first copies the twelve months and element 13
// of the period years, season 2 element 14; the months of the other season
// keep what they hold.
void anova1pc(int station_count, int omitted, int network_start, int network_end, const IntVector& period_start,
              const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year,
              const StationYearTable& transformed_precipitation,
              const StationYearTable& transformed_seasonal_precipitation, LeaveOneOutSlice& leave_one_out_slice,
              const IntVector& season_of_month, int season = 1);
void anova2pc(int station_count, int omitted, int network_start, int network_end, const IntVector& period_start,
              const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year,
              const StationYearTable& transformed_precipitation,
              const StationYearTable& transformed_seasonal_precipitation, LeaveOneOutSlice& leave_one_out_slice,
              const IntVector& season_of_month);

// Slices 1..station_count, each as anova1pc and, with two seasons, anova2pc
// leave it in a cleared slice, handed to leave_one_out as it is made. The fit
// without a station that is not fitted (reduced count -1) is the fit of the
// whole network: it is made once per season. Each slice is written once,
// from the corrections of both seasons.
void leave_one_out_seasons(int station_count, int network_start, int network_end, const IntVector& period_start,
                           const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
                           const IntVector& reduced_count_1, IntTable& reduced_year_1,
                           const IntVector& reduced_count_2, IntTable& reduced_year_2,
                           const StationYearTable& transformed_precipitation,
                           const StationYearTable& transformed_seasonal_precipitation,
                           const LeaveOneOutSink& leave_one_out, const Seasons& seasons);

// -------------------------------------------------- pre-homogenisation

// The one-season pre-detection: predetu on element 1 of the seasonal relative
// series.
void predepu(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
             IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
             RealTable& annual_break_size_1, IntTable& annual_break_section, int detection_window,
             float penalty_ceiling, float penalty_drop, float penalty_exponent);
// The two-season pre-detection: predet on element 1 and element 2 /
// contrast_scale.
void predep(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
            IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
            RealTable& annual_break_size_1, RealTable& annual_break_size_2, IntTable& annual_break_section,
            int detection_window, float contrast_scale, float penalty_ceiling, float penalty_drop,
            float penalty_exponent);

// The pre-homogenisation of the precipitation programs. reference_weights
// comes in from tkulbp on the input stage's transformed values and goes out
// for the corrected network. Pre-detection and correction work on the
// transformed seasonal sums, one season or two; the corrections are factors on
// the amounts. On return filled_precipitation, transformed_precipitation and
// transformed_seasonal_precipitation hold the refilled series (the months that
// were filled re-estimated from the corrected neighbours), the section tables
// the second-pass sections with their members. Its last step hands
// leave_one_out the network corrected without each station, a slice at a time
// (element 14 only with two seasons); by then every output but the
// middle-gap warning is final.
void prehop1(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
             const IntVector& period_end, IntVector& homog_start, IntVector& homog_end, int& network_start,
             int& network_end, StationYearTable& filled_precipitation, StationYearTable& transformed_precipitation,
             StationYearTable& transformed_seasonal_precipitation, const LeaveOneOutSink& leave_one_out,
             const MonthFlags& month_flags, RealTable& reference_weights, ReferenceSections& sections,
             const Tuning& tuning, const Seasons& seasons, const RealVector& significance_table,
             std::string_view network_name, const StationNames& station_names, int year_offset,
             const int* output_items);

// --------------------------------------------- detection and season split
//
// With two seasons every season is corrected on its own working list (a
// WorkingBreaks per season: slot 0 the start entry, slots 1..n the breaks,
// slot n + 1 the closing entry, each placed after the last month of the
// season at or before the detected month). Every detected break is also
// listed once, in station order and then slot order, in the flat break list;
// each season keeps the numbers of the flat entries whose breaks survive in
// its lists, in the same order, so that the two seasons can be merged again.

inline constexpr int kFlatBreakCapacity = 4000;

// One season's surviving entries of the flat list: flat_id(k), k = 1..
// flat_total, is the flat entry of the k-th break of the season's lists.
struct FlatBreakIds {
  int flat_total = 0;                          // flat_break_total_1 or _2
  IntVector flat_id{dim(kFlatBreakCapacity)};  // flat_break_id_1 or _2
};

// Every break of a two-season network once: its station and its detected
// month index. Empty with one season.
struct FlatBreakList {
  int flat_break_total = 0;
  IntVector flat_break_station{dim(kFlatBreakCapacity)};
  IntVector flat_break_position{dim(kFlatBreakCapacity)};
  FlatBreakIds season_1;
  FlatBreakIds season_2;
};

// The deletion hook that keeps a season's id list in step with its lists:
// deleting slot l of station s deletes entry P = (the current counts of
// stations 1..s - 1, -1 counted as 0) + l; the flat total falls by one and the
// entries after P move down (none when P is beyond the new total, as with one
// season, where the total falls below 0).
BreakDeletionHook flat_entry_deletion(const IntVector& season_break_count, FlatBreakIds& ids);

// Main detection of the precipitation programs. One season: maindetu on the
// annual sums (element 13); two seasons: maindet on both seasonal sums
// (elements 13 and 14 / contrast_scale). Then hopontu places the breaks at
// months; break_count -1 for a station whose homog_end is 0. Writes
// break_size, break_section (slots 1..n), the break_position lists of
// season_1 and, with two seasons, season_2 (slots 0..n + 1), and the flat list
// with the id lists id(k) = k (their totals are left to noredup).
void homogfop(int station_count, IntVector& break_count, const IntVector& homog_start, const IntVector& homog_end,
              WorkingBreaks& season_1, WorkingBreaks& season_2, FlatBreakList& flat,
              const ReferenceSections& sections, const SectionSeries& relative_series, RealTable& break_size,
              IntTable& break_section, const Seasons& seasons, int month_search_width, int detection_window,
              float contrast_scale, float penalty_factor);
// From the month lists (slots 0..n + 1 of every station with break_count >=
// 0): one season, season_1's positions are the month list; two seasons, the
// flat list in station and slot order, the id lists id(k) = k, and the two
// season lists by separp. Stops the run with " The total number of breaks is
// too high (?)" before a 4001st flat entry.
void list_season_breaks(int station_count, const IntVector& break_count, const IntTable& month_list,
                        const Seasons& seasons, WorkingBreaks& season_1, WorkingBreaks& season_2,
                        FlatBreakList& flat);
// Each slot's month index p of the month list, in the two season lists: p in
// its own season's list; in the other list p - j for the smallest j whose
// calendar month is of that season. p = 0 stays 0 in both.
void separp(int station_count, const IntVector& break_count, const IntTable& month_list,
            IntTable& season_break_position_1, IntTable& season_break_position_2, const IntVector& season_of_month);

// ------------------------------------------- break reduction and removal

// The network reduction of one season's list: the detection's count, sections
// and sizes copied into `season` (break_size and break_section stay as they
// are, so the other season sees them unchanged), then noredun without
// priority classes, slot 0 converted too, 4000 list entries at most, each
// removal deleting its flat entry. ids.flat_total starts at flat_break_total.
void noredup(int station_count, const IntVector& homog_start, const IntVector& homog_end, int network_start,
             int network_end, const IntVector& break_count, WorkingBreaks& season, const RealTable& break_size,
             const IntTable& break_section, int flat_break_total, FlatBreakIds& ids, int network_break_window);
// kivesz on one season's lists, each deletion also deleting its flat entry.
void kiveszp(int station_count, WorkingBreaks& season, FlatBreakIds& ids, IntTable& break_keep,
             const RealTable& break_score);

// ------------------------------------------- season ANOVA and refilling

// The monthly level ANOVA of one season (season_of_month(m) == season) on
// transformed_precipitation, for the season's lists: level_correction of the
// season's months (the other months keep what they hold), one level jump per
// break, flags 1 and 2 of the months used become 3. The backward extension
// starts from the correction of the season's first calendar month in
// homog_start; a station whose correction there is below 0.1 in magnitude is
// neither extended nor walked. The walk of the year before period_start gives
// the season's months the correction c, every other than missing month flag
// 11, and the fourth missing month keeps c.
void anovap(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& season_breaks,
            const StationYearTable& transformed_precipitation, const IntVector& season_of_month, int season,
            StationYearTable& level_correction, RealTable& level_jump, MonthFlags& month_flags);

// Corrected monthly precipitation: the filled values, and over years
// 1..homog_end each value above -99.9 times correction_factor of its
// level_correction. Tables of elements 1..12.
void corrigp2(int station_count, int year_count, const IntVector& homog_end, const StationYearTable& filled_precipitation,
              StationYearTable& corrected_precipitation, const StationYearTable& level_correction);

// Refilling after the season correction: inside every station's period each
// month of flag above 3 gets the ratio estimate of its neighbours on
// season_corrected_precipitation (levels searched as after correction,
// level(0) x (a / W), a neighbour of level 0 or below left out), written there
// and, divided by correction_factor of the month's season correction, into
// filled_precipitation. Then the transformed months and the transformed
// seasonal sums of both tables (seasons 1..season_count); no flag changes.
void intpt2p(int station_count, const IntVector& period_start, const IntVector& period_end,
             StationYearTable& filled_precipitation, StationYearTable& season_corrected_precipitation,
             StationYearTable& transformed_precipitation, StationYearTable& transformed_seasonal_precipitation,
             StationYearTable& transformed_season_corrected_sums, const MonthFlags& month_flags,
             const IntTable& neighbour_index, const RealTable& neighbour_corr, const Seasons& seasons,
             const RealTable& season_correction_1, int year_count, const RealTable& season_correction_2);

// ----------------------------------------------- season correction loops
//
// The main programs run the significance test of each season's correction
// themselves: the season's ANOVA, the test of every break against the noise of
// its section, and the removal of rejected breaks, until no break fails.

// A break whose score is below this fails (strictly: exactly 0.476 stays, and
// so does a score that is not a number).
inline constexpr float kPrecipitationBreakThreshold = 0.476f;

// The test of every break of one season's lists after a pass of its ANOVA:
// for each station with a count n >= 0 and each break j = 1..n in slot order,
// the jump goes to the next entry of flat_level_jump (station order, then slot
// order), and break_keep(s, j) and break_score(s, j) are the result of
// break_test on the segment lengths around the break (from the season's start
// entry, to its closing entry), |jump| and the noise of the break's section in
// plane `season` of season_section_sd; break_keep(s, n + 1) = 1 closes the
// station's run. Returns whether a break failed.
bool season_break_tests(int station_count, const WorkingBreaks& season_breaks, const RealTable& season_level_jump,
                        const Array<float, 3>& season_section_sd, int season, const RealVector& significance_table,
                        IntTable& break_keep, RealTable& break_score, RealVector& flat_level_jump);

// The correction loop of one season: anovap on the season's lists, in the
// first pass only relszorq (the noise stays that of the first pass's
// corrections), season_break_tests, and after a failing pass kiveszp and the
// next pass. On return level_correction holds the season's months of the
// final lists, season_level_jump their jumps, flat_level_jump the same jumps
// in station and slot order. Returns the number of passes.
int season_correction_loop(int station_count, int year_count, int network_start, int network_end,
                           const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
                           WorkingBreaks& season_breaks, FlatBreakIds& ids,
                           const StationYearTable& transformed_precipitation, const ReferenceSections& sections,
                           const SectionSeries& relative_series, const IntVector& season_of_month, int season,
                           const RealVector& significance_table, StationYearTable& level_correction,
                           RealTable& season_level_jump, Array<float, 3>& season_section_sd, IntTable& break_keep,
                           RealTable& break_score, RealVector& flat_level_jump, MonthFlags& month_flags);

// The final flags and the two blanked tables: s and t start as the corrected
// amounts; a missing month (flag 9) is -999.9 in s and, inside the treated
// period, gets flag 4, or flag 5 and -999.9 in t as well when it lies outside
// the homogenised years. Months outside the treated period keep flag 9 and
// their input value in t.
void final_month_flags(int station_count, int year_count, const IntVector& period_start,
                       const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
                       const StationYearTable& corrected_precipitation, MonthFlags& month_flags,
                       StationYearTable& result_series_unfilled, StationYearTable& result_series_homog_filled);

// The merge of the two seasons' final lists through the flat list: every
// flat entry that stays in either season is listed once, at its detected
// month, with the jump of each season that kept it and 0 for a season that
// dropped it. break_count becomes the merged count of every homogenised
// station (-1 stays); slots 1..n of the merged lists and of both jump tables
// are written.
void merge_season_breaks(int station_count, const IntVector& homog_end, const FlatBreakList& flat,
                         const RealVector& flat_level_jump_1, const RealVector& flat_level_jump_2,
                         IntVector& break_count, IntTable& merged_break_year, IntTable& merged_break_month,
                         RealTable& season_level_jump_1, RealTable& season_level_jump_2);

// --------------------------------------------------------- final output

// Slots of output_items in dailyprec beside the correlations (1) and the
// monthly files s, t, h (2, 3, 4) that every program has.
inline constexpr int kPrecipitationItemDaily = 5;       // z: the corrected daily values
inline constexpr int kPrecipitationItemIndicators = 6;  // i: the month flags

// The results of a precipitation run. Per station: the break list block (the
// header without an outlier count; per break its year, month and the factor
// 2.71828^jump of season 1, and of season 2 unless season_level_jump_2 is
// null, when the record ends after the one factor; an empty record), then the
// chosen s, t, h files and the i file of slot indicator_slot (flags above 9
// reduced by 10), and with one_column_output 1 the j file (the t value) and
// the x file (100 x the whole part of the t value + 0.01) over the homogenised
// years. With level_correction, the daily part: the station's daily file is
// read again, every day above 0 multiplied by 2.71828^level_correction of its
// month, and written to z (slot 5, every year) and to k (one_column_output 1,
// the homogenised years, days below -0.1 as -99.9). A wrong daily file stops
// the run with " Unexpected EOF in reading daily data, series: " or " I/O
// error in reading daily data, series: " and the station; a write error with
// " I/O error in writing the results, series: ". The break list is flushed
// after each station's block.
void finalodp(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const IntVector& break_count, const IntVector& homog_start,
              const IntVector& homog_end, const IntTable& break_year, const IntTable& break_month,
              const RealTable& season_level_jump_1, const RealTable* season_level_jump_2,
              const StationYearTable* level_correction, const StationYearTable& result_series_unfilled,
              const StationYearTable& result_series_homog_filled, const StationYearTable& corrected_precipitation,
              MonthFlags& month_flags, const StationNames& station_names, int year_offset, const int* output_items,
              int one_column_output, int indicator_slot);

// The one-season output of dailyprec: one factor per break.
void finaludp(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const IntVector& season_break_count_1, const IntVector& homog_start,
              const IntVector& homog_end, const IntTable& season_break_year_1, const IntTable& season_break_month_1,
              const RealTable& season_level_jump_1, const StationYearTable& level_correction,
              const StationYearTable& result_series_unfilled, const StationYearTable& result_series_homog_filled,
              const StationYearTable& corrected_precipitation, MonthFlags& month_flags,
              const StationNames& station_names, int year_offset, const int* output_items, int one_column_output);

// ------------------------------------------------------------- the pipeline

// The input stage of a precipitation run: prepap1 on monthly files, prepapd1
// on daily ones.
using PrecipitationPreparation =
    std::function<void(int station_count, int year_count, std::string_view network_name,
                       IntVector& station_quality, IntVector& period_start, IntVector& period_end,
                       StationYearTable& filled_precipitation, StationYearTable& transformed_precipitation,
                       StationYearTable& transformed_seasonal_precipitation, MonthFlags& month_flags,
                       const Tuning& tuning, const Seasons& seasons, StationNames& station_names, int year_offset)>;

// What the pipeline hands to the final output. With one season the break
// lists are the season-1 working lists and level_jump_2 is null; with two they
// are the merged lists with both seasons' jumps.
struct PrecipitationResults {
  int season_count;
  const IntVector& period_start;
  const IntVector& period_end;
  const IntVector& homog_start;
  const IntVector& homog_end;
  const IntVector& break_count;
  const IntTable& break_year;
  const IntTable& break_month;
  const RealTable& level_jump_1;
  const RealTable* level_jump_2;
  const StationYearTable& level_correction;
  const StationYearTable& result_series_unfilled;
  const StationYearTable& result_series_homog_filled;
  const StationYearTable& corrected_precipitation;
  MonthFlags& month_flags;
  const StationNames& station_names;
};
// The final output of a program (finaludp or finalodp in dailyprec).
using PrecipitationOutput = std::function<void(PrecipitationResults& results)>;

// The processing stage of the precipitation programs, after the dialogue and
// "attab.dat": the input stage `prepare`, tkulbp, prehop1, relapi3, homogfop,
// noredup per season, the correction loop of each season, corrigp2, the final
// flags and blanked tables, with two seasons the merge of their lists, and
// `output`. The arrays are sized to the network and live for the run; the
// leave-one-out slices are handed from prehop1 to relapi3 one at a time.
void precipitation_pipeline(int station_count, int year_count, std::string_view network_name, int year_offset,
                            const Seasons& seasons, const Tuning& tuning, const RealVector& significance_table,
                            const int* output_items, const PrecipitationPreparation& prepare,
                            const PrecipitationOutput& output);

// The final output of a precipitation program, with the answers of its
// dialogue.
using PrecipitationProgramOutput =
    std::function<void(const PrecipitationAnswers& answers, PrecipitationResults& results)>;

// A precipitation program from its dialogue to its completion line: the
// dialogue of `form`, the seasons and their tuning set, "attab.dat", the
// pipeline on the monthly station files (on the daily ones where the form asks
// the monthly-data question and the answer is "N"), `output` and the
// completion line.
void precipitation_program(const PrecipitationForm& form, const PrecipitationProgramOutput& output);

// The main program of dailyprec: the precipitation program with the
// monthly-data question and the final output with the daily part.
void dailyprec_main();

}  // namespace homog
