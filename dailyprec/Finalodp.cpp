// Final output of the precipitation programs: the break list with the
// correction factors, the monthly result files, the one-column files j and x
// and, in dailyprec, the corrected daily files z and k, made by reading every
// daily station file again.
#include <cmath>
#include <optional>

#include "daily_station_file.h"
#include "dailyprec.h"
#include "result_files.h"
#include "run.h"
#include "tables.h"

namespace homog {

namespace {

// The daily file read again: its own two messages, each with the station alone.
constexpr DailyFileMessages kReReadMessages{" Unexpected EOF in reading daily data, series: ",
                                            " I/O error in reading daily data, series: ", false};

// The x value: 100 x the whole part (toward zero) of v + 0.01, so 12.34 gives
// 1200 and 0.99 gives 100. None for a v that is not finite or whose whole part
// no integer field could hold; the conversion is made only where it is exact.
std::optional<long long> whole_part_hundreds(float v) {
  const float whole = std::trunc(v + 0.01f);
  if (!(std::fabs(whole) < 1.0e9f)) return std::nullopt;
  return static_cast<long long>(whole) * 100;
}

void one_column_files(std::string_view network_name, int s, int year_offset, int first, int last,
                      const StationName& name, const StationYearTable& homog_filled) {
  OutputFile j = open_output(station_file_name(network_name, s, "j"));
  OutputFile x = open_output(station_file_name(network_name, s, "x"));
  check_result_write(write_name_record(j, name), s);
  check_result_write(write_name_record(x, name), s);
  for (int y = first; y <= last; ++y)
    for (int m = 1; m <= 12; ++m) {
      const float v = homog_filled(s, y, m);
      check_result_write(write_month_values(j, year_offset + y, m, &v, 1), s);
      const std::optional<long long> hundreds = whole_part_hundreds(v);
      check_result_write(write_month_integer(x, year_offset + y, m, hundreds ? &*hundreds : nullptr), s);
    }
  close_result_file(j, s);
  close_result_file(x, s);
}

// The daily part of station s: z with every year, k with the homogenised years.
void corrected_daily_files(std::string_view network_name, int s, int year_count, int year_offset, int homog_first,
                           int homog_last, const StationName& name, const StationYearTable& level_correction,
                           const IntTable& days_in_month, bool daily_file, bool one_column) {
  DailyStationFile input(network_name, s, year_offset, kReReadMessages, kDailyPrecipitationRule);
  OutputFile z, k;
  if (daily_file) z = open_output(station_file_name(network_name, s, "z"));
  if (one_column) k = open_output(station_file_name(network_name, s, "k"));
  StationName read;
  input.read_name(read);
  if (read != name) input.error(0, 0);  // all 40 characters
  if (daily_file) check_result_write(write_name_record(z, read), s);
  if (one_column) check_result_write(write_name_record(k, read), s);
  float days[31];
  for (int y = 1; y <= year_count; ++y)
    for (int m = 1; m <= 12; ++m) {
      const int n = days_in_month(y, m);
      input.read_month(y, m, days, n);
      // Only a wet day is corrected: zero, a trace code below it and the
      // missing codes stay as read.
      const float factor = correction_factor(level_correction(s, y, m));
      for (int d = 0; d < n; ++d)
        if (days[d] > 0.0f) days[d] = factor * days[d];
      const int year = year_offset + y;
      if (daily_file) check_result_write(write_month_values(z, year, m, days, n), s);
      if (!one_column || y < homog_first || y > homog_last) continue;
      // A day of exactly -0.1 is not below -0.1 in 32 bits: it stays.
      for (int d = 0; d < n; ++d)
        check_result_write(write_day_value(k, year, m, d + 1, days[d] < -0.1f ? -99.9f : days[d]), s);
    }
  if (daily_file) close_result_file(z, s);
  if (one_column) close_result_file(k, s);
}

}  // namespace

void finalodp(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const IntVector& break_count, const IntVector& homog_start,
              const IntVector& homog_end, const IntTable& break_year, const IntTable& break_month,
              const RealTable& season_level_jump_1, const RealTable* season_level_jump_2,
              const StationYearTable* level_correction, const StationYearTable& result_series_unfilled,
              const StationYearTable& result_series_homog_filled, const StationYearTable& corrected_precipitation,
              MonthFlags& month_flags, const StationNames& station_names, int year_offset, const int* output_items,
              int one_column_output, int indicator_slot) {
  // s, t and h have the slots of every program.
  const MonthlyResultSlots slots{kItemUnfilled, kItemFilled, kItemFilledTreated, indicator_slot};
  const IntTable days_in_month = level_correction ? make_days_in_month(year_offset, year_count) : IntTable();
  const bool one_column = one_column_output == 1;
  const bool daily_file = level_correction && output_items[kPrecipitationItemDaily] == 1;

  OutputFile break_list = open_output(break_list_file_name(network_name));
  for (int s = 1; s <= station_count; ++s) {
    const HeaderYears years = break_header_years(period_start(s), period_end(s), homog_start(s), homog_end(s),
                                                 year_offset);
    const int count = break_count(s);
    check_result_write(write_break_header(break_list, s, years.treated_first, years.treated_last,
                                          years.homog_first, years.homog_last, count, nullptr, station_names(s)),
                       s);
    // A break that one season dropped has the jump 0 there: the factor 1.00.
    for (int b = 1; b <= count; ++b) {
      const float second = season_level_jump_2 ? correction_factor((*season_level_jump_2)(s, b)) : 0.0f;
      check_result_write(write_break_record(break_list, b, year_offset + break_year(s, b), break_month(s, b),
                                            correction_factor(season_level_jump_1(s, b)),
                                            season_level_jump_2 ? &second : nullptr),
                         s);
    }
    check_result_write(end_break_block(break_list), s);

    monthly_result_files(network_name, s, year_count, year_offset, station_names(s), result_series_unfilled,
                         result_series_homog_filled, corrected_precipitation, month_flags, output_items, slots);
    if (one_column)
      one_column_files(network_name, s, year_offset, homog_start(s), homog_end(s), station_names(s),
                       result_series_homog_filled);
    if (level_correction && (daily_file || one_column))
      corrected_daily_files(network_name, s, year_count, year_offset, homog_start(s), homog_end(s),
                            station_names(s), *level_correction, days_in_month, daily_file, one_column);
  }
  close_result_file(break_list, station_count);
}

}  // namespace homog
