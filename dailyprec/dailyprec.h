// The daily precipitation program: its stages and the pieces that the monthly
// precipitation program shares.
#pragma once

#include <functional>
#include <string_view>

#include "array.h"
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

}  // namespace homog
