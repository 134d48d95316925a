// Final output: the break list and the result files of every station.
#include <memory>

#include "dailytemp.h"
#include "result_files.h"
#include "run.h"

namespace homog {

namespace {

// Restores absolute monthly values from anomalies, collects the outlier entries and writes the
// break list and the result files of each station. One scan over the treated years adds the
// monthly means, builds the unfilled and filled copies and rewrites the month flags, so it has to
// precede the station's output. The series and the flags are changed in place; a second call on
// the same tables would add the means twice. The break list stays open across all stations, while
// the other files are opened and closed station by station.
struct OutlierEntry {
  int year;
  int month;
  int length;
};

}  // namespace

void finalod(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
             const IntVector& period_end, const WorkingBreaks& breaks, const IntVector& homog_start,
             const IntVector& homog_end, const RealTable& level_jump, const RealTable* amplitude_jump,
             StationYearTable& homogenised_series, const DailyTable* homogenised_daily_series,
             DailyTable* homogenised_filled_daily_series, MonthFlags& month_flags, const RealTable& monthly_means,
             const IntTable* days_in_month, const StationNames& station_names, int year_offset,
             const int* output_items, int one_column_output) {
  const bool daily = homogenised_daily_series != nullptr;
  // The unfilled series (s file) and the series filled in the homogenised
  // period (t file), months 1..12.
  StationYearTable unfilled(dim(station_count), dim(year_count), dim(12));
  StationYearTable filled(dim(station_count), dim(year_count), dim(12));
  OutlierEntry entries[301];

  OutputFile break_list = open_output(break_list_file_name(network_name));
  for (int s = 1; s <= station_count; ++s) {
    auto check = [s](bool ok) { check_result_write(ok, s); };
    int entry_count = 0;
    int run_length = 0;
    auto new_entry = [&](int year, int month) {
      if (entry_count == 300) fatal_stop(Record() << " More than 300 outliers(?) in series: " << s);
      entries[entry_count++] = {year, month, 0};
    };
    for (int i = 1; i <= year_count; ++i) {
      if (i >= period_start(s) && i <= period_end(s)) continue;
      for (int m = 1; m <= 12; ++m) unfilled(s, i, m) = filled(s, i, m) = homogenised_series(s, i, m);
    }
    for (int i = period_start(s); i <= period_end(s); ++i) {
      for (int m = 1; m <= 12; ++m) {
        homogenised_series(s, i, m) = monthly_means(s, m) + homogenised_series(s, i, m);
        unfilled(s, i, m) = filled(s, i, m) = homogenised_series(s, i, m);
        int& flag = month_flags(s, i, m);
        if (flag == kFlagOutlierRun) {  // listed, kept
          if (++run_length == 1) new_entry(year_offset + i, m);
          flag = kFlagUsed;
        } else if (run_length > 0) {
          entries[entry_count - 1].length = run_length;
          run_length = 0;
        }
        if (flag == kFlagOutlier) {
          new_entry(year_offset + i, m);
          entries[entry_count - 1].length = 1;
        }
        if (flag > kFlagOutlierRun) {  // outlier or missing
          unfilled(s, i, m) = kMissing;
          flag = kFlagFilledInside;
          if (i < homog_start(s) || i > homog_end(s)) {
            filled(s, i, m) = kMissing;
            flag = kFlagFilledOutside;
          }
        }
      }
    }

    // A run still open at the end of the treated period ends there.
    if (period_end(s) != 0 && run_length > 0) entries[entry_count - 1].length = run_length;
    const HeaderYears years = break_header_years(period_start(s), period_end(s), homog_start(s), homog_end(s),
                                                 year_offset);
    const int count = breaks.break_count(s);
    check(write_break_header(break_list, s, years.treated_first, years.treated_last, years.homog_first,
                             years.homog_last, count, &entry_count, station_names(s)));
    for (int b = 1; b <= count; ++b) {
      const float second = amplitude_jump ? (*amplitude_jump)(s, b) : 0.0f;
      check(write_break_record(break_list, b, year_offset + breaks.break_year(s, b), breaks.break_month(s, b),
                               level_jump(s, b), amplitude_jump ? &second : nullptr));
    }
    for (int e = 0; e < entry_count; ++e)
      check(write_outlier_entry(break_list, e + 1, entries[e].year, entries[e].month, entries[e].length));
    check(end_break_block(break_list));

    monthly_result_files(network_name, s, year_count, year_offset, station_names(s), unfilled, filled,
                         homogenised_series, month_flags, output_items, kTemperatureMonthlySlots);

    // Daily files u and v.
    if (daily) {
      OutputFile u, v;
      if (output_items[kItemDaily] == 1) {
        u = open_output(station_file_name(network_name, s, "u"));
        check(write_name_record(u, station_names(s)));
      }
      if (output_items[kItemDailyInterpolated] == 1) {
        v = open_output(station_file_name(network_name, s, "v"));
        check(write_name_record(v, station_names(s)));
      }
      if (u.is_open() || v.is_open()) {
        for (int i = 1; i <= year_count; ++i)
          for (int m = 1; m <= 12; ++m) {
            const int n = (*days_in_month)(i, m);
            if (u.is_open())
              check(write_month_values(u, year_offset + i, m, &(*homogenised_daily_series)(s, i, m, 1), n));
            if (v.is_open())
              check(write_month_values(v, year_offset + i, m, &(*homogenised_filled_daily_series)(s, i, m, 1), n));
          }
      }
      for (OutputFile* f : {&u, &v})
        if (f->is_open()) close_result_file(*f, s);
    }

    // One-column files: j from the t series, k from the filled daily series
    // with missing days written as -99.9.
    if (one_column_output == 1) {
      OutputFile j = open_output(station_file_name(network_name, s, "j"));
      check(write_name_record(j, station_names(s)));
      for (int i = homog_start(s); i <= homog_end(s); ++i)
        for (int m = 1; m <= 12; ++m) {
          check(write_month_values(j, year_offset + i, m, &filled(s, i, m), 1));
          if (!daily) continue;
          for (int d = 1; d <= (*days_in_month)(i, m); ++d) {
            float& value = (*homogenised_filled_daily_series)(s, i, m, d);
            if (value < -99.0f) value = -99.9f;
          }
        }
      close_result_file(j, s);
      if (daily) {
        OutputFile k = open_output(station_file_name(network_name, s, "k"));
        check(write_name_record(k, station_names(s)));
        for (int i = homog_start(s); i <= homog_end(s); ++i)
          for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= (*days_in_month)(i, m); ++d)
              check(write_day_value(k, year_offset + i, m, d, (*homogenised_filled_daily_series)(s, i, m, d)));
        close_result_file(k, s);
      }
    }
  }
  close_result_file(break_list, station_count);
}

}  // namespace homog
