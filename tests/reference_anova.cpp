// Plain network ANOVAs, step by step as the algorithms are written.
#include "reference_anova.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core.h"
#include "reference_linsys.h"

namespace homog::reference {

namespace {

// Fits additive network models by least squares: a value is a network term, per year or per
// interval of months, plus a level for the station segment it lies in. The normal equations are
// built here and handed to test::reference_linsys; a station's levels are then taken relative to
// its last segment, and the correction is minus the level. Annual routines share annual_fit, and
// monthly ones chain monthly_model, monthly_solve and, for level jumps, jumps_and_correction.
// Corrections are then carried back before homog_start from the 30-year mean. anovau and anova2
// also score the breaks and report a rejected one through anova_mode.
float sign_of(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// The length in years from slot `from` to slot `to` of a station's working list.
float segment_years(const WorkingBreaks& breaks, int s, int from, int to) {
  // The month difference keeps its sign, so it can shorten the span: from year 50 month 6 to year
  // 60 month 3 gives 10 + (-3)/12 = 9.75 years.
  return static_cast<float>(breaks.break_year(s, to) - breaks.break_year(s, from)) +
         static_cast<float>(breaks.break_month(s, to) - breaks.break_month(s, from)) / 12.0f;
}

void require(bool condition, const char* what) {
  if (!condition) throw std::logic_error(what);
}

// ------------------------------------------------------------ annual model

struct AnnualSolution {
  int segment_count = 0;
  std::vector<int> station, first_year, last_year;  // 1-based segments
  std::vector<float> level;                         // s(u), normalised
};

// Solves for T year effects and S segment levels together, reading one element of the series.
// Besides returning the solution it writes the two end slots of reduced_year, so the caller's
// table changes. Segments must lie inside network_start..network_end, because a year is turned
// into a column by subtracting network_start.
AnnualSolution annual_fit(int station_count, int year_count, int network_start, int network_end,
                          const IntVector& homog_start, const IntVector& homog_end, const IntVector& reduced_count,
                          IntTable& reduced_year, const StationYearTable& series, int element, int omitted) {
  AnnualSolution a;
  // A filler at index 0 lets segment numbers start at 1, which leaves 0 in segment_of free to mean
  // that no segment covers the year.
  a.station.push_back(0);
  a.first_year.push_back(0);
  a.last_year.push_back(0);
  IntTable segment_of(dim(station_count), dim(year_count));
  for (int i = 1; i <= station_count; ++i) {
    const int m = reduced_count(i);
    // A negative break count takes the station out of the fit altogether, while a count of 0 still
    // gives one segment over the whole homogenised period.
    if (i == omitted || m < 0) continue;
    // The slots around the breaks are filled so that segment e runs from the year after slot e-1
    // up to slot e. With homog_start 1, homog_end 50 and one break at 20, the slots are 0, 20, 50
    // and the segments 1..20 and 21..50.
    reduced_year(i, 0) = homog_start(i) - 1;
    reduced_year(i, m + 1) = homog_end(i);
    for (int e = 1; e <= m + 1; ++e) {
      ++a.segment_count;
      a.station.push_back(i);
      a.first_year.push_back(reduced_year(i, e - 1) + 1);
      a.last_year.push_back(reduced_year(i, e));
      for (int y = reduced_year(i, e - 1) + 1; y <= reduced_year(i, e); ++y) segment_of(i, y) = a.segment_count;
    }
  }

  const int T = network_end - network_start + 1;
  const int S = a.segment_count;
  // Unknowns 1..T are the year effects and T+1..T+S the segment levels; the equations are numbered
  // the same way, which makes the matrix symmetric.
  const int n = T + S;
  RealTable matrix(dim(n), dim(n));
  RealVector rhs(dim(n));
  RealVector solution(dim(n));

  // The equation of a year: the number of stations present times the year effect, plus the levels
  // of their segments, equals the sum of their values.
  for (int y = network_start; y <= network_end; ++y) {
    const int k = y - network_start + 1;
    float count = 0.0f;
    for (int i = 1; i <= station_count; ++i) {
      if (i == omitted) continue;
      if (homog_start(i) <= y && y <= homog_end(i)) {
        const int u = segment_of(i, y);
        // A station whose homogenised period covers the year must also have a break count of 0 or
        // more, otherwise its value would enter the sum with no level to carry it.
        require(u > 0, "a homogenised station-year without a segment");
        matrix(k, T + u) = 1.0f;
        rhs(k) = rhs(k) + series(i, y, element);
        count = count + 1.0f;
      }
    }
    matrix(k, k) = count;
  }
  // The equation of a segment: its length times its level, plus the effects of its years, equals
  // the sum of its values.
  for (int u = 1; u <= S; ++u) {
    const int row = T + u;
    matrix(row, row) = static_cast<float>(a.last_year[u] - a.first_year[u] + 1);
    for (int y = a.first_year[u]; y <= a.last_year[u]; ++y) {
      matrix(row, y - network_start + 1) = 1.0f;
      rhs(row) = rhs(row) + series(a.station[u], y, element);
    }
  }

  test::reference_linsys(solution, matrix, rhs, n);

  a.level.assign(S + 1, 0.0f);
  for (int u = 1; u <= S; ++u) a.level[u] = solution(T + u);
  // The equations fix the levels only up to a common constant, since raising all levels and
  // lowering all year effects by the same amount changes no fitted value. Differences within a
  // station are free of it, so the last segment becomes the zero point: 2.0, 1.2, 0.5 turn into
  // 1.5, 0.7, 0.
  for (int u = 1; u <= S; ++u) {
    const int i = a.station[u];
    if (a.last_year[u] != homog_end(i)) continue;
    // The order matters: the last segment has the highest number of its station, so its level is
    // still intact while the earlier ones are reduced and turns to 0 at the end.
    for (int v = 1; v <= S; ++v)
      if (a.station[v] == i) a.level[v] = a.level[v] - a.level[u];
  }
  return a;
}

// The value v of the years before the homogenised period, or false.
bool annual_extension_value(const RealTable& k, int g, int period_start, int homog_start, int homog_end,
                            float& v) {
  // A difference above 28 means at least 30 years, which the mean below needs. Without years
  // between period_start and homog_start there is nothing to extend.
  if (!(homog_end - homog_start > 28 && homog_start != period_start)) return false;
  const float c1 = k(g, homog_start);
  if (std::fabs(c1) < 0.1f) return false;
  float sum = 0.0f;
  for (int y = homog_start; y <= homog_start + 29; ++y) sum = sum + k(g, y);
  const float L = sum / 30.0f;
  // A long-term mean that points the other way from the first correction gives no extension, in
  // contrast to extension_value, which then yields 0.
  if (sign_of(L) != sign_of(c1)) return false;
  // The value nearer to zero wins: 0.8 at the start with a mean of 0.3 gives 0.3, and -0.2 with a
  // mean of -0.5 gives -0.2.
  v = sign_of(L) * std::min(std::fabs(c1), std::fabs(L));
  return true;
}

// ----------------------------------------------------------- monthly model

struct MonthlyModel {
  // E is the number of network intervals and D the number of segments over the stations; together
  // they are the size of the equation system.
  int E = 0, D = 0;
  std::vector<int> station, start_year, start_month, end_year, end_month;  // 1-based segments
  Array<int, 3> segment_of;  // (station, year, month)
  // A mark sits on the last month of an interval, so the next month opens a new one.
  Array<int, 2> marked;      // (year, month)
  Array<int, 2> interval;    // (year, month), network years
  std::vector<float> L;

  // The months of segment j, in time order.
  template <class F>
  void months_of(int j, F f) const {
    // The start entry is exclusive and the end entry inclusive. From (3, 12) to (5, 6) the call
    // skips year 3, since lo is 13, then visits year 4 in full and months 1 to 6 of year 5. Within
    // one year, (4, 3) to (4, 9) gives months 4 to 9.
    for (int y = start_year[j]; y <= end_year[j]; ++y) {
      const int lo = y == start_year[j] ? start_month[j] + 1 : 1;
      const int hi = y == end_year[j] ? end_month[j] : 12;
      // A start entry may lie in year 0, just before the first year of the tables, and no callback
      // may index that year.
      if (y == 0) continue;
      for (int m = lo; m <= hi; ++m) f(y, m);
    }
  }
};

// Steps 1 to 3: segments, marks and interval numbers. With start_entry_marks
// (the season form) the extra marks are the start entries of the stations
// whose homog_start is above 1, and December of homog_end is not marked.
MonthlyModel monthly_model(int station_count, int year_count, int network_start, int network_end,
                           const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
                           bool start_entry_marks = false) {
  MonthlyModel md;
  md.segment_of.reset(dim(station_count), dim(year_count), dim(12));
  md.marked.reset(dim(year_count), dim(12));
  md.interval.reset(dim(year_count), dim(12));
  for (auto* v : {&md.station, &md.start_year, &md.start_month, &md.end_year, &md.end_month}) v->push_back(0);
  // Counting just the first mark of a month keeps E right when several stations break, start or
  // end in the same month.
  const auto mark = [&](int y, int m) {
    if (!md.marked(y, m)) {
      md.marked(y, m) = 1;
      ++md.E;
    }
  };
  for (int s = 1; s <= station_count; ++s) {
    const int n = breaks.break_count(s);
    if (n < 0) continue;
    // n breaks give n + 1 segments; slots 0 and n + 1 of the working list are the start and
    // closing entries. Segments are numbered station by station in time order, which the later
    // steps rely on when they use j + 1 or count back from j.
    for (int i = 1; i <= n + 1; ++i) {
      ++md.D;
      md.station.push_back(s);
      md.start_year.push_back(breaks.break_year(s, i - 1));
      md.start_month.push_back(breaks.break_month(s, i - 1));
      md.end_year.push_back(breaks.break_year(s, i));
      md.end_month.push_back(breaks.break_month(s, i));
      md.months_of(md.D, [&](int y, int m) { md.segment_of(s, y, m) = md.D; });
      // Each segment end is marked so that no segment changes inside an interval. The months of an
      // interval then see the same stations and segments, and one network unknown can stand for
      // them together.
      mark(breaks.break_year(s, i), breaks.break_month(s, i));
    }
    if (start_entry_marks) {
      if (homog_start(s) > 1) mark(breaks.break_year(s, 0), breaks.break_month(s, 0));
    } else {
      mark(homog_end(s), 12);
      // The interval has to end just before the station enters. A station that starts in year 1
      // has no earlier month to mark.
      if (homog_start(s) > 1) mark(homog_start(s) - 1, 12);
    }
  }
  // Marks outside the network years close no interval that is used, so they are taken out of E to
  // keep it equal to the number of network unknowns.
  for (int y = 1; y <= year_count; ++y)
    if (y < network_start || y > network_end)
      for (int m = 1; m <= 12; ++m)
        if (md.marked(y, m)) --md.E;

  int previous_y = 0, previous_m = 0;
  for (int y = network_start; y <= network_end; ++y)
    for (int m = 1; m <= 12; ++m) {
      // The number rises by one in the month after a mark, also across a year end. With
      // network_start 1 and marks at (3, 6) and (5, 12), interval 1 ends in (3, 6), interval 2
      // runs from (3, 7) to (5, 12), and (6, 1) opens interval 3.
      if (y == network_start && m == 1)
        md.interval(y, m) = 1;
      else
        md.interval(y, m) = md.interval(previous_y, previous_m) + (md.marked(previous_y, previous_m) ? 1 : 0);
      previous_y = y;
      previous_m = m;
    }
  return md;
}

// Steps 4 to 6: the normal equations of `data`, the solution and the levels
// relative to each station's last segment. In the season form only the months
// of `season` (season_of_month given) are observations, and the last segment
// is the one that ends at the closing entry.
void monthly_solve(MonthlyModel& md, int station_count, int network_start, int network_end,
                   const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
                   const Array<float, 3>& data, MonthFlags* flags, const IntVector* season_of_month = nullptr,
                   int season = 0) {
  // Without a season table the rule accepts every month; with one, months of other seasons enter
  // neither the sums nor the counts.
  const auto observed = [&](int m) { return season_of_month == nullptr || (*season_of_month)(m) == season; };
  const int E = md.E;
  const int n = E + md.D;
  RealTable matrix(dim(n), dim(n));
  RealVector rhs(dim(n));
  RealVector solution(dim(n));

  // Counts the station-months of the current interval over all its months, so 18 months with 5
  // stations give 90.
  float count = 0.0f;
  for (int y = network_start; y <= network_end; ++y)
    for (int m = 1; m <= 12; ++m) {
      const int k = md.interval(y, m);
      for (int s = 1; s <= station_count; ++s) {
        if (!(homog_start(s) <= y && y <= homog_end(s))) continue;
        if (!observed(m)) continue;
        const int g = md.segment_of(s, y, m);
        require(g > 0, "a homogenised station-month without a segment");
        count = count + 1.0f;
        matrix(k, E + g) = matrix(k, E + g) + 1.0f;
        rhs(k) = rhs(k) + data(s, y, m);
        // Flags 1 and 2 turn into 3 once the month has entered the fit; other flag values stay as
        // they are. The amplitude fit passes no flags and leaves them alone.
        if (flags && ((*flags)(s, y, m) == 1 || (*flags)(s, y, m) == 2)) (*flags)(s, y, m) = 3;
      }
      // The marked month is the last of interval k, so the count is complete here and has to
      // restart from 0 for the next interval.
      if (md.marked(y, m)) {
        matrix(k, k) = count;
        count = 0.0f;
      }
    }
  for (int j = 1; j <= md.D; ++j) {
    const int row = E + j;
    if (season_of_month == nullptr) {
      // The month count follows from the exclusive start and inclusive end: from (0, 12) to (5, 6)
      // it is 5 * 12 + 6 - 12 = 54, the same months that months_of visits.
      matrix(row, row) = static_cast<float>((md.end_year[j] - md.start_year[j]) * 12 + md.end_month[j] -
                                            md.start_month[j]);
    } else {
      md.months_of(j, [&](int, int m) {
        if (observed(m)) matrix(row, row) = matrix(row, row) + 1.0f;
      });
    }
    // These rows mirror the interval rows: a segment meets an interval with as many observations
    // as they have in common, here counted month by month.
    md.months_of(j, [&](int y, int m) {
      if (!observed(m)) return;
      rhs(row) = rhs(row) + data(md.station[j], y, m);
      matrix(row, md.interval(y, m)) = matrix(row, md.interval(y, m)) + 1.0f;
    });
  }

  test::reference_linsys(solution, matrix, rhs, n);

  md.L.assign(md.D + 2, 0.0f);
  for (int j = 1; j <= md.D; ++j) md.L[j] = solution(E + j);
  for (int j = 1; j <= md.D; ++j) {
    const int s = md.station[j];
    // The plain form closes a station in December of homog_end, while in the season form the
    // closing entry may fall in another month, so the month is read from the list.
    const int last_month = season_of_month ? breaks.break_month(s, breaks.break_count(s) + 1) : 12;
    // Finding the last segment is enough to reach the others, as they directly precede it: with 2
    // breaks and j = 7 they are 5, 6 and 7. Going upwards subtracts the last level from itself at
    // the end, after the others have used it.
    if (md.end_year[j] == homog_end(s) && md.end_month[j] == last_month)
      for (int i = j - breaks.break_count(s); i <= j; ++i) md.L[i] = md.L[i] - md.L[j];
  }
}

// Step 7: the jump of every break and the correction -L of every month of a
// segment that the month rule takes.
template <class Months>
void jumps_and_correction(const MonthlyModel& md, const WorkingBreaks& breaks, RealTable& level_jump,
                          Array<float, 3>& level_correction, Months taken) {
  // b is the number of the break that ends segment j. For a station with 2 breaks it runs 1, 2 and
  // drops back to 0 on the third segment, which has no break after it and so must not be compared
  // with the next station's first level.
  int b = 0;
  for (int j = 1; j <= md.D; ++j) {
    const int s = md.station[j];
    if (b < breaks.break_count(s)) {
      b = b + 1;
      level_jump(s, b) = md.L[j + 1] - md.L[j];
    } else {
      b = 0;
    }
    // The last segment has level 0, so the latest data keep their values and earlier segments are
    // shifted to them.
    md.months_of(j, [&](int y, int m) {
      if (taken(m)) level_correction(s, y, m) = -md.L[j];
    });
  }
}

// The correction of month q = 1..36 of the ramp before homog_start.
float ramp_value(int q, float c1, float ext) {
  // With q = 36 the value is c1, which joins the first homogenised month without a step, and small
  // q stay near ext. For c1 = 0.9, ext = 0.3 and q = 12 it is 0.3 + 0.2 = 0.5. An ext as large as
  // c1 leaves nothing to fade, so c1 is kept throughout.
  if (std::fabs(ext) >= std::fabs(c1)) return c1;
  const float r = static_cast<float>(q) / 36.0f;
  return c1 * r + (1.0f - r) * ext;
}

// The 30-year mean of the correction of a station, 0 for a shorter period or
// against the sign of c1; then ext.
float extension_value(const Array<float, 3>& correction, int s, int homog_start, int homog_end, float c1) {
  float mean30 = 0.0f;
  if (homog_end - homog_start > 28) {
    float sum = 0.0f;
    for (int y = homog_start; y <= homog_start + 29; ++y)
      for (int m = 1; m <= 12; ++m) sum = sum + correction(s, y, m);
    mean30 = sum / 360.0f;
    if (sign_of(mean30) != sign_of(c1)) mean30 = 0.0f;
  }
  // With mean30 at 0 the minimum is 0 as well, so the ramp then fades out to no correction.
  // Otherwise the result has the sign of c1 and never exceeds it in size.
  return sign_of(mean30) * std::min(std::fabs(c1), std::fabs(mean30));
}

}  // namespace

// ---------------------------------------------------------------- annual

void anova1ev(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
              const IntVector& homog_start, const IntVector& homog_end, const IntVector& reduced_count,
              IntTable& reduced_year, const StationYearTable& series, RealTable& correction, int element) {
  for (int i = 1; i <= station_count; ++i)
    for (int y = 1; y <= year_count; ++y) correction(i, y) = 0.0f;
  // Stations are numbered from 1, so an omitted station of 0 leaves none out.
  const AnnualSolution a = annual_fit(station_count, year_count, network_start, network_end, homog_start, homog_end,
                                      reduced_count, reduced_year, series, element, 0);
  for (int u = 1; u <= a.segment_count; ++u)
    for (int y = a.first_year[u]; y <= a.last_year[u]; ++y) correction(a.station[u], y) = -a.level[u];
  // This has to follow the segment corrections, because the 30-year mean is taken from them. Where
  // no extension applies, the years before homog_start keep the 0 set at the top.
  for (int i = 1; i <= station_count; ++i) {
    float v = 0.0f;
    if (annual_extension_value(correction, i, period_start(i), homog_start(i), homog_end(i), v))
      for (int y = period_start(i); y <= homog_start(i) - 1; ++y) correction(i, y) = v;
  }
}

void corriga(int station_count, int year_count, const IntVector& period_start, const IntVector& homog_end,
             const StationYearTable& first_table, const StationYearTable& second_table,
             const RealTable& annual_level_correction, const RealTable& annual_amplitude_correction,
             StationYearTable& corrected_first_table, StationYearTable& corrected_second_table,
             const RealVector& seasonal_profile) {
  for (int i = 1; i <= station_count; ++i) {
    for (int y = 1; y <= year_count; ++y)
      for (int e = 1; e <= 14; ++e) {
        corrected_second_table(i, y, e) = second_table(i, y, e);
        corrected_first_table(i, y, e) = first_table(i, y, e);
      }
    // The copy above comes first, so a station with homog_end 0, and years outside
    // period_start..homog_end, come out unchanged.
    if (homog_end(i) == 0) continue;
    for (int y = period_start(i); y <= homog_end(i); ++y) {
      const float L = annual_level_correction(i, y);
      const float A = annual_amplitude_correction(i, y);
      for (int k = 1; k <= 12; ++k) {
        corrected_second_table(i, y, k) = second_table(i, y, k) + L + seasonal_profile(k) * A;
        corrected_first_table(i, y, k) = first_table(i, y, k) + L + seasonal_profile(k) * A;
      }
      corrected_second_table(i, y, 13) = second_table(i, y, 13) + L;
      corrected_second_table(i, y, 14) = second_table(i, y, 14) + A;
    }
  }
}

// Fits the network without one station and stores the other stations' series, corrected under that
// fit, in the slice of the omitted one. The level comes from element 13 alone but is applied to
// elements 1 to 13.
void anova1c(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             Array<float, 4>& leave_one_out_series) {
  const int j = omitted;
  for (int g = 1; g <= station_count; ++g) {
    if (g == j) continue;
    // The plain copy covers years that no segment or extension reaches, and element 14, which this
    // routine does not correct.
    for (int y = period_start(g); y <= year_count; ++y)
      for (int e = 1; e <= 14; ++e) leave_one_out_series(g, j, y, e) = series(g, y, e);
  }
  const AnnualSolution a = annual_fit(station_count, year_count, network_start, network_end, homog_start, homog_end,
                                      reduced_count, reduced_year, series, 13, j);
  RealTable k(dim(station_count), dim(year_count));
  for (int u = 1; u <= a.segment_count; ++u) {
    const int g = a.station[u];
    for (int y = a.first_year[u]; y <= a.last_year[u]; ++y) {
      // k holds the corrections, that is minus the levels, since annual_extension_value works on
      // corrections.
      k(g, y) = -a.level[u];
      for (int e = 1; e <= 13; ++e) leave_one_out_series(g, j, y, e) = series(g, y, e) - a.level[u];
    }
  }
  for (int g = 1; g <= station_count; ++g) {
    float v = 0.0f;
    if (g != j && annual_extension_value(k, g, period_start(g), homog_start(g), homog_end(g), v))
      for (int y = period_start(g); y <= homog_start(g) - 1; ++y)
        for (int e = 1; e <= 13; ++e) leave_one_out_series(g, j, y, e) = series(g, y, e) + v;
  }
}

// The counterpart of anova1c for element 14. It changes the months in leave_one_out_series in
// place, so anova1c has to fill the slice of the same omitted station first, and a second call
// would apply the amplitude part twice.
void anova2c(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             Array<float, 4>& leave_one_out_series, const RealVector& seasonal_profile) {
  const int j = omitted;
  const AnnualSolution a = annual_fit(station_count, year_count, network_start, network_end, homog_start, homog_end,
                                      reduced_count, reduced_year, series, 14, j);
  RealTable k2(dim(station_count), dim(year_count));
  for (int u = 1; u <= a.segment_count; ++u) {
    const int g = a.station[u];
    for (int y = a.first_year[u]; y <= a.last_year[u]; ++y) {
      k2(g, y) = -a.level[u];
      leave_one_out_series(g, j, y, 14) = series(g, y, 14) - a.level[u];
      // The fitted level is an amplitude, so it reaches a month through the profile: a level of 2
      // and a profile value of 0.4 take 0.8 off the month.
      for (int m = 1; m <= 12; ++m)
        leave_one_out_series(g, j, y, m) = leave_one_out_series(g, j, y, m) - seasonal_profile(m) * a.level[u];
    }
  }
  for (int g = 1; g <= station_count; ++g) {
    float v = 0.0f;
    if (g != j && annual_extension_value(k2, g, period_start(g), homog_start(g), homog_end(g), v))
      for (int y = period_start(g); y <= homog_start(g) - 1; ++y)
        for (int m = 1; m <= 12; ++m)
          leave_one_out_series(g, j, y, m) = leave_one_out_series(g, j, y, m) + seasonal_profile(m) * v;
  }
}

// --------------------------------------------------------------- monthly

namespace {

// Steps 1 to 7 of the level ANOVA: the copy, the fit, the jumps and the
// segment corrections.
void level_fit(int station_count, int year_count, int network_start, int network_end, const IntVector& homog_start,
               const IntVector& homog_end, const WorkingBreaks& breaks, const StationYearTable& anova_input_series,
               StationYearTable& level_corrected_series, MonthFlags& month_flags, Array<float, 3>& level_correction,
               RealTable& level_jump) {
  // The copy and the zeros cover all years, so months outside the segments hold the input and no
  // correction, also when anovau stops early.
  for (int s = 1; s <= station_count; ++s)
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m) {
        level_corrected_series(s, y, m) = anova_input_series(s, y, m);
        level_correction(s, y, m) = 0.0f;
      }
  MonthlyModel md = monthly_model(station_count, year_count, network_start, network_end, homog_start, homog_end,
                                  breaks);
  monthly_solve(md, station_count, network_start, network_end, homog_start, homog_end, breaks, anova_input_series,
                &month_flags);

  jumps_and_correction(md, breaks, level_jump, level_correction, [](int) { return true; });
}

// Step 8: the corrected series, the backward extension and the walk.
void level_series(int station_count, const IntVector& period_start, const IntVector& period_end,
                  const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
                  const StationYearTable& anova_input_series, StationYearTable& level_corrected_series,
                  MonthFlags& month_flags, Array<float, 3>& level_correction) {
  for (int s = 1; s <= station_count; ++s) {
    for (int y = homog_start(s); y <= homog_end(s); ++y)
      for (int m = 1; m <= 12; ++m)
        level_corrected_series(s, y, m) = anova_input_series(s, y, m) + level_correction(s, y, m);
    // The first homogenised January gives the correction to be carried back. A station left out of
    // the fit has none, so it takes the small-correction path below.
    const float c1 = breaks.break_count(s) >= 0 ? level_correction(s, homog_start(s), 1) : 0.0f;
    const int ps = period_start(s);
    // The walk goes into the year before period_start, so such a year has to exist, and a
    // period_end of 0 rules the station out.
    const bool walked = ps > 1 && period_end(s) != 0;
    // A correction under 0.1 is not extended. The year before period_start is still walked to set
    // its flags, going back from December and stopping at the fourth month flagged 9.
    if (std::fabs(c1) < 0.1f) {
      if (walked) {
        int missing = 0;
        for (int m = 12; m >= 1; --m) {
          if (month_flags(s, ps - 1, m) == 9) {
            missing = missing + 1;
            if (missing > 3) break;
          } else {
            month_flags(s, ps - 1, m) = 11;
          }
        }
      }
      continue;
    }
    const int hs = homog_start(s);
    const float ext = extension_value(level_correction, s, hs, homog_end(s), c1);
    // Up to four years before homog_start the extension is constant; the last three years form the
    // 36-month ramp.
    for (int y = ps; y <= hs - 4; ++y)
      for (int m = 1; m <= 12; ++m) {
        level_correction(s, y, m) = ext;
        level_corrected_series(s, y, m) = anova_input_series(s, y, m) + ext;
      }
    // i is 1, 2, 3 for the three ramp years. With hs = 40, January of year 37 is q = 1 and
    // December of year 39 is q = 36. If the period starts inside these years, the ramp starts part
    // way instead of being squeezed.
    for (int y = std::max(ps, hs - 3); y <= hs - 1; ++y) {
      const int i = y - (hs - 4);
      for (int m = 1; m <= 12; ++m) {
        const float v = ramp_value(12 * (i - 1) + m, c1, ext);
        level_correction(s, y, m) = v;
        level_corrected_series(s, y, m) = anova_input_series(s, y, m) + v;
      }
    }
    // The walk continues the first correction of the period backwards. With flag 9 in months 11,
    // 8, 7 and 4, months 12 to 5 get the correction, month 4 is set back to 0 and months 3 to 1
    // are not visited. Months flagged 9 do not get a new series value.
    if (walked) {
      const float c = level_correction(s, ps, 1);
      int missing = 0;
      for (int m = 12; m >= 1; --m) {
        level_correction(s, ps - 1, m) = c;
        if (month_flags(s, ps - 1, m) == 9) {
          missing = missing + 1;
          if (missing > 3) {
            level_correction(s, ps - 1, m) = 0.0f;
            break;
          }
        } else {
          level_corrected_series(s, ps - 1, m) = anova_input_series(s, ps - 1, m) + c;
          month_flags(s, ps - 1, m) = 11;
        }
      }
    }
  }
}

// Step 9: the level-corrected relative series, and with noise their section
// deviations.
void level_relative(int station_count, const WorkingBreaks& breaks, const ReferenceSections& sections,
                    const SectionSeries& relative_series, const Array<float, 3>& level_correction,
                    SectionSeries& level_corrected_relative_series, RealTable& section_sd, bool noise) {
  for (int s = 1; s <= station_count; ++s) {
    if (breaks.break_count(s) < 0) continue;
    for (int g = 1; g <= sections.section_count(s); ++g) {
      std::vector<float> values;
      for (int y = sections.section_first(s, g); y <= sections.section_last(s, g); ++y)
        for (int m = 1; m <= 12; ++m) {
          level_corrected_relative_series(s, g, y, m) = level_correction(s, y, m) + relative_series(s, g, y, m);
          values.push_back(level_corrected_relative_series(s, g, y, m));
        }
      // The spread is taken over all months of the section after correction, so the jumps that the
      // fit explains no longer inflate it. Without noise, section_sd keeps what the caller put
      // there.
      if (noise) {
        float mean = 0.0f, sd = 0.0f;
        atlszor(values.data(), static_cast<int>(values.size()), mean, sd);
        section_sd(s, g) = sd;
      }
    }
  }
}

}  // namespace

void anova1(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
            const WorkingBreaks& breaks, const StationYearTable& anova_input_series,
            StationYearTable& level_corrected_series, const ReferenceSections& sections,
            const SectionSeries& relative_series, SectionSeries& level_corrected_relative_series,
            MonthFlags& month_flags, Array<float, 3>& level_correction, RealTable& level_jump, RealTable& break_sd,
            RealTable& section_sd, int anova_mode) {
  level_fit(station_count, year_count, network_start, network_end, homog_start, homog_end, breaks, anova_input_series,
            level_corrected_series, month_flags, level_correction, level_jump);
  level_series(station_count, period_start, period_end, homog_start, homog_end, breaks, anova_input_series,
               level_corrected_series, month_flags, level_correction);
  // Running after level_series means that section years before homog_start already carry the
  // extension. Mode 4 skips the relative series and mode 3 also renews section_sd.
  if (anova_mode != 4)
    level_relative(station_count, breaks, sections, relative_series, level_correction,
                   level_corrected_relative_series, section_sd, anova_mode == 3);
  // A break takes the deviation of the section it was found in. In mode 3 that value was computed
  // just above; in other modes it is the caller's.
  if (anova_mode != 2)
    for (int s = 1; s <= station_count; ++s)
      for (int i = 1; i <= breaks.break_count(s); ++i) break_sd(s, i) = section_sd(s, breaks.break_section(s, i));
}

void anovau(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
            const WorkingBreaks& breaks, const StationYearTable& anova_input_series,
            StationYearTable& homogenised_series, const ReferenceSections& sections,
            const SectionSeries& relative_series, SectionSeries& level_corrected_relative_series,
            MonthFlags& month_flags, RealTable& break_score, IntTable& break_keep, Array<float, 3>& level_correction,
            RealTable& level_jump, RealTable& section_sd, const RealVector& significance_table, int& anova_mode) {
  // The slot after the last break is the closing entry, which is not tested and so is always kept.
  for (int s = 1; s <= station_count; ++s)
    if (breaks.break_count(s) >= 0) break_keep(s, breaks.break_count(s) + 1) = 1;
  level_fit(station_count, year_count, network_start, network_end, homog_start, homog_end, breaks, anova_input_series,
            homogenised_series, month_flags, level_correction, level_jump);
  // Here the relative series are formed before level_series, so they see the segment corrections
  // but not the extension before homog_start.
  if (anova_mode <= 3)
    level_relative(station_count, breaks, sections, relative_series, level_correction,
                   level_corrected_relative_series, section_sd, anova_mode == 3);
  if (anova_mode != 2) {
    RealTable noise(dim(station_count), dim(kBreakSlots));
    for (int s = 1; s <= station_count; ++s)
      for (int b = 1; b <= breaks.break_count(s); ++b) {
        noise(s, b) = section_sd(s, breaks.break_section(s, b));
        break_keep(s, b) = 1;
        break_score(s, b) = 0.0f;
        // Slots b-1 and b+1 are the neighbouring breaks or the end entries, so the two lengths are
        // those of the segments that the break separates.
        const float length_before = segment_years(breaks, s, b - 1, b);
        const float length_after = segment_years(breaks, s, b, b + 1);
        break_score(s, b) =
            tproba(length_before, length_after, std::fabs(level_jump(s, b)), noise(s, b), significance_table);
        // A score under the limit drops the break and sets mode 5. The loop still goes on, so the
        // remaining breaks are scored too and the caller sees every rejected one.
        if (break_score(s, b) < 0.476f) {
          break_keep(s, b) = 0;
          anova_mode = 5;
        }
      }
  }
  // After a rejection homogenised_series is still the copy of the input and level_correction holds
  // just the segment values. The caller has to look at anova_mode before using them.
  if (anova_mode == 5) return;
  level_series(station_count, period_start, period_end, homog_start, homog_end, breaks, anova_input_series,
               homogenised_series, month_flags, level_correction);
}

// The level fit for one season. It reads and writes level_correction in the months of that season
// alone, so calls for different seasons can share the table; level_jump, however, is overwritten
// by each call.
void anovap(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
            const StationYearTable& transformed_precipitation, const IntVector& season_of_month, int season,
            StationYearTable& level_correction, RealTable& level_jump, MonthFlags& month_flags) {
  const auto in_season = [&](int m) { return season_of_month(m) == season; };
  for (int s = 1; s <= station_count; ++s)
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m)
        if (in_season(m)) level_correction(s, y, m) = 0.0f;
  MonthlyModel md = monthly_model(station_count, year_count, network_start, network_end, homog_start, homog_end,
                                  breaks, true);
  monthly_solve(md, station_count, network_start, network_end, homog_start, homog_end, breaks,
                transformed_precipitation, &month_flags, &season_of_month, season);

  jumps_and_correction(md, breaks, level_jump, level_correction, in_season);

  // The first month of the season stands in for January, as other months hold no correction of
  // this season. At least one month must carry the season number, because the search has no other
  // end.
  int m1 = 1;
  while (!in_season(m1)) m1 = m1 + 1;
  for (int s = 1; s <= station_count; ++s) {
    if (breaks.break_count(s) < 0) continue;
    const int hs = homog_start(s);
    const int ps = period_start(s);
    const float c1 = level_correction(s, hs, m1);
    if (std::fabs(c1) < 0.1f) continue;
    // The same rule as extension_value, but averaged over the season's months: a season of 3
    // months gives 90 values instead of 360.
    float mean30 = 0.0f;
    if (homog_end(s) - hs > 28) {
      float sum = 0.0f;
      int count = 0;
      for (int y = hs; y <= hs + 29; ++y)
        for (int m = 1; m <= 12; ++m)
          if (in_season(m)) {
            sum = sum + level_correction(s, y, m);
            count = count + 1;
          }
      mean30 = sum / static_cast<float>(count);
      if (sign_of(mean30) != sign_of(c1)) mean30 = 0.0f;
    }
    const float ext = sign_of(mean30) * std::min(std::fabs(c1), std::fabs(mean30));
    for (int y = ps; y <= hs - 4; ++y)
      for (int m = 1; m <= 12; ++m)
        if (in_season(m)) level_correction(s, y, m) = ext;
    for (int y = std::max(ps, hs - 3); y <= hs - 1; ++y) {
      const int i = y - (hs - 4);
      // The ramp position still counts calendar months, so a season's months pick their places out
      // of the same 36 steps.
      for (int m = 1; m <= 12; ++m)
        if (in_season(m)) level_correction(s, y, m) = ramp_value(12 * (i - 1) + m, c1, ext);
    }
    if (ps > 1) {
      const float c = level_correction(s, ps, m1);
      int missing = 0;
      // The flags are walked for all months, because the limit of three months flagged 9 counts
      // across seasons, while the correction is written for the season's months.
      for (int m = 12; m >= 1; --m) {
        if (in_season(m)) level_correction(s, ps - 1, m) = c;
        if (month_flags(s, ps - 1, m) == 9) {
          missing = missing + 1;
          if (missing > 3) break;
        } else {
          month_flags(s, ps - 1, m) = 11;
        }
      }
    }
  }
}

void seasonality_index(int station_count, int year_count, const IntVector& homog_start, const IntVector& homog_end,
                       const StationYearTable& level_corrected_series, const SeasonalTables& seasonal,
                       Array<float, 3>& index) {
  // A weighted mean over 13 positions, centred on one month. The two ends are the same calendar
  // month a year apart and count half each, so every calendar month has its full weight once.
  // Positions wrap to months by (p - 1) % 12 + 1, so position 13 is January again.
  const auto window = [&](const float* position, int lo, int hi) {
    float sum = 0.0f;
    for (int p = lo; p <= hi; ++p) {
      const float w = seasonal.seasonality_weights((p - 1) % 12 + 1);
      sum = sum + position[p] * w;
      if (p == lo || p == hi) sum = sum + -0.5f * position[p] * w;
    }
    return sum / seasonal.seasonality_weight_sum;
  };
  for (int s = 1; s <= station_count; ++s) {
    // Positions 1 to 12 hold the previous year and 13 to 24 the current one; index 0 is unused.
    float position[25] = {};
    for (int y = 1; y <= year_count; ++y) {
      for (int m = 1; m <= 12; ++m) position[12 + m] = level_corrected_series(s, y, m);
      if (homog_start(s) <= y && y <= homog_end(s)) {
        // The first year has no predecessor in the homogenised period, so its own values stand in
        // for one.
        if (y == homog_start(s)) {
          for (int p = 1; p <= 12; ++p) position[p] = position[p + 12];
        } else {
          // The second half of a year needs months of the next, so it is completed one year later:
          // month 7 uses positions 1 to 13 and month 12 uses 6 to 18.
          for (int m = 7; m <= 12; ++m) index(s, y - 1, m) = window(position, m - 6, m + 6);
        }
        for (int m = 1; m <= 6; ++m) index(s, y, m) = window(position, m + 6, m + 18);
        if (y == homog_end(s)) {
          for (int m = 1; m <= 6; ++m) index(s, homog_start(s), m) = index(s, homog_start(s), 7);
          for (int m = 7; m <= 12; ++m) index(s, y, m) = index(s, y, 6);
        }
        for (int p = 1; p <= 12; ++p) position[p] = position[p + 12];
      }
    }
  }
}

void anova2(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
            const StationYearTable& level_corrected_series, StationYearTable& homogenised_series,
            const ReferenceSections& sections, const SectionSeries& level_corrected_relative_series,
            SectionSeries& homogenised_relative_series, Array<float, 3>& amplitude_correction,
            const RealTable& level_jump, RealTable& amplitude_jump, IntTable& break_keep, RealTable& break_score,
            const RealTable& break_sd, int& anova_mode, const RealVector& significance_table,
            const SeasonalTables& seasonal, float contrast_scale) {
  const RealVector& profile = seasonal.seasonal_profile;
  for (int s = 1; s <= station_count; ++s)
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m) {
        amplitude_correction(s, y, m) = 0.0f;
        homogenised_series(s, y, m) = level_corrected_series(s, y, m);
      }
  // The marks and segments are the same as in the level fit, but the data are the seasonality
  // index, so the levels found here are amplitudes.
  MonthlyModel md = monthly_model(station_count, year_count, network_start, network_end, homog_start, homog_end,
                                  breaks);
  for (int s = 1; s <= station_count; ++s)
    if (breaks.break_count(s) >= 0) break_keep(s, breaks.break_count(s) + 1) = 1;

  Array<float, 3> si(dim(station_count), dim(year_count), dim(12));
  seasonality_index(station_count, year_count, homog_start, homog_end, level_corrected_series, seasonal, si);
  monthly_solve(md, station_count, network_start, network_end, homog_start, homog_end, breaks, si, nullptr);

  // The same break counter as in jumps_and_correction, written out because scoring and the mode
  // check are done in the same pass.
  int b = 0;
  for (int j = 1; j <= md.D; ++j) {
    const int s = md.station[j];
    if (b < breaks.break_count(s)) {
      b = b + 1;
      amplitude_jump(s, b) = md.L[j + 1] - md.L[j];
      break_keep(s, b) = 1;
      break_score(s, b) = 0.0f;
      if (anova_mode != 2) {
        const float length_before = segment_years(breaks, s, b - 1, b);
        const float length_after = segment_years(breaks, s, b, b + 1);
        // Both jumps go into one difference: a level jump of 0.4 and an amplitude jump of 1.0 with
        // a scale of 2 give 0.4 + 0.5 = 0.9.
        const float d = std::fabs(level_jump(s, b)) + std::fabs(amplitude_jump(s, b)) / contrast_scale;
        break_score(s, b) = tproba(length_before, length_after, d, break_sd(s, b), significance_table);
        if (break_score(s, b) < 0.566f) {
          break_keep(s, b) = 0;
          anova_mode = 4;
        }
      }
    } else {
      b = 0;
    }
    // Once a break is rejected no more corrections are written, so in mode 4 amplitude_correction
    // may be filled for part of the segments. The return below leaves homogenised_series equal to
    // the level-corrected input.
    if (anova_mode != 4) md.months_of(j, [&](int y, int m) { amplitude_correction(s, y, m) = -md.L[j]; });
  }
  if (anova_mode == 4) return;

  // Minus the mean of the twelve monthly changes. Adding it keeps the annual mean where the level
  // step put it: changes that sum to 2.4 give -0.2 for each month.
  const auto annual_removal = [&](int s, int y) {
    float a = 0.0f;
    for (int m = 1; m <= 12; ++m) a = a + amplitude_correction(s, y, m) * profile(m);
    return a / -12.0f;
  };
  for (int s = 1; s <= station_count; ++s) {
    for (int y = homog_start(s); y <= homog_end(s); ++y) {
      const float removal = annual_removal(s, y);
      for (int m = 1; m <= 12; ++m)
        homogenised_series(s, y, m) =
            level_corrected_series(s, y, m) + amplitude_correction(s, y, m) * profile(m) + removal;
    }
    const float c1 = breaks.break_count(s) >= 0 ? amplitude_correction(s, homog_start(s), 1) : 0.0f;
    if (std::fabs(c1) >= 0.1f) {
      const int ps = period_start(s);
      const int hs = homog_start(s);
      const float ext = extension_value(amplitude_correction, s, hs, homog_end(s), c1);
      // The years before homog_start get the profile part without the annual removal.
      for (int y = ps; y <= hs - 4; ++y)
        for (int m = 1; m <= 12; ++m) {
          amplitude_correction(s, y, m) = ext;
          homogenised_series(s, y, m) = level_corrected_series(s, y, m) + ext * profile(m);
        }
      for (int y = std::max(ps, hs - 3); y <= hs - 1; ++y) {
        const int i = y - (hs - 4);
        for (int m = 1; m <= 12; ++m) {
          const float v = ramp_value(12 * (i - 1) + m, c1, ext);
          amplitude_correction(s, y, m) = v;
          homogenised_series(s, y, m) = level_corrected_series(s, y, m) + v * profile(m);
        }
      }
      if (ps > 1) {
        const float c = amplitude_correction(s, ps, 1);
        int missing = 0;
        for (int m = 12; m >= 1; --m) {
          amplitude_correction(s, ps - 1, m) = c;
          // No flags are passed to this routine, so a missing month is known by a value below -99.
          // As in the level walk, the fourth one ends it and gets its correction set back to 0.
          if (level_corrected_series(s, ps - 1, m) < -99.0f) {
            missing = missing + 1;
            if (missing > 3) {
              amplitude_correction(s, ps - 1, m) = 0.0f;
              break;
            }
          } else {
            homogenised_series(s, ps - 1, m) = level_corrected_series(s, ps - 1, m) + c * profile(m);
          }
        }
      }
    }
    // Only mode 2 asks for the relative series. They are formed after the extension, because a
    // section may reach years before homog_start whose amplitude correction has just been filled
    // in.
    if (anova_mode == 2 && breaks.break_count(s) >= 0)
      for (int g = 1; g <= sections.section_count(s); ++g)
        for (int y = sections.section_first(s, g); y <= sections.section_last(s, g); ++y) {
          const float removal = annual_removal(s, y);
          for (int m = 1; m <= 12; ++m)
            homogenised_relative_series(s, g, y, m) =
                level_corrected_relative_series(s, g, y, m) + amplitude_correction(s, y, m) * profile(m) + removal;
        }
  }
}

}  // namespace homog::reference
