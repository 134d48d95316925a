// Gap filling from neighbours: the local level searches, the neighbour estimate
// and its two combiners (additive and ratio), shared by the gap-filling routines
// of every program.
//
// A missing value of station s at time t (a month, or a day) is estimated from
// the station's own local level and the r^2-weighted deviations (or ratios) of
// its best-correlated neighbours from their local levels. A local level is the
// mean of a station's usable values in a window of years around t's year.
//
// A source is what the searches read: usable(b, t) and value(b, t) for one
// station and time, and add_year(b, y, sum, count), which adds the usable values
// of year y in time order to a running 32-bit sum.
#pragma once

#include <cstddef>
#include <vector>

#include "array.h"
#include "network.h"
#include "parallel_rows.h"

namespace homog {

// A month (year index, month) and a day (year index, month, day).
struct MonthAt {
  int y;
  int m;
};
struct DayAt {
  int y;
  int m;
  int d;
};

// The months of a station-year table; a month counts when its flag is at most 3.
class MonthValues {
 public:
  MonthValues(const Array<float, 3>& values, const MonthFlags& month_flags)
      : values_(values), flags_(month_flags) {}
  bool usable(int b, MonthAt t) const { return flags_(b, t.y, t.m) <= kFlagUsed; }
  float value(int b, MonthAt t) const { return values_(b, t.y, t.m); }
  void add_year(int b, int y, float& sum, int& count) const {
    for (int m = 1; m <= 12; ++m) {
      if (flags_(b, y, m) <= kFlagUsed) {
        sum += values_(b, y, m);
        ++count;
      }
    }
  }

 private:
  const Array<float, 3>& values_;
  const MonthFlags& flags_;
};

// The same months copied month by month, the stations of one month side by
// side: the neighbours of one estimate are then read from one short run of
// memory. For the input-stage filling, whose neighbour lists run long.
class MonthColumns {
 public:
  MonthColumns(const Array<float, 3>& values, const MonthFlags& month_flags, int station_count, int year_count)
      : stations_(station_count),
        values_(static_cast<std::size_t>(station_count) * 12 * year_count),
        usable_(values_.size()) {
    for (int b = 1; b <= station_count; ++b)
      for (int y = 1; y <= year_count; ++y)
        for (int m = 1; m <= 12; ++m) {
          values_[at(b, {y, m})] = values(b, y, m);
          usable_[at(b, {y, m})] = month_flags(b, y, m) <= kFlagUsed;
        }
  }
  bool usable(int b, MonthAt t) const { return usable_[at(b, t)]; }
  float value(int b, MonthAt t) const { return values_[at(b, t)]; }
  void add_year(int b, int y, float& sum, int& count) const {
    for (int m = 1; m <= 12; ++m) {
      if (usable_[at(b, {y, m})]) {
        sum += values_[at(b, {y, m})];
        ++count;
      }
    }
  }

 private:
  std::size_t at(int b, MonthAt t) const {
    return (static_cast<std::size_t>(t.y - 1) * 12 + static_cast<std::size_t>(t.m - 1)) *
               static_cast<std::size_t>(stations_) +
           static_cast<std::size_t>(b - 1);
  }
  int stations_;
  std::vector<float> values_;
  std::vector<unsigned char> usable_;
};

// A local level; `dropped` when the windows held too few values: a neighbour in
// that state gets weight 0 and adds nothing to the estimate.
struct LocalLevel {
  float level = 0.0f;
  bool dropped = false;
  bool usable() const { return !dropped; }
};

// Sums the usable values of station b around year y, one year on each side per
// step: after g steps the window holds the years y - g + 1 .. y + g, the earlier
// year of each step added first, years outside 1..year_count skipped. Stops after
// the first step that brings the count to stop_count and returns true; false
// when half_width steps do not.
template <class Source>
bool window_sum(const Source& source, int b, int y, int year_count, int half_width, int stop_count, float& sum,
                int& count) {
  sum = 0.0f;
  count = 0;
  for (int g = 1; g <= half_width; ++g) {
    const int before = y - g + 1;
    const int after = y + g;
    if (before < 1 && after > year_count) break;  // no year left to add
    if (before >= 1) source.add_year(b, before, sum, count);
    if (after <= year_count) source.add_year(b, after, sum, count);
    if (count >= stop_count) return true;
  }
  return false;
}

inline float mean_of(float sum, int count) { return count > 0 ? sum / static_cast<float>(count) : 0.0f; }

// The count limits of the input-stage search: months or days.
struct LevelLimits {
  int large;
  int small;
};
inline constexpr LevelLimits kMonthLimits{100, 30};
inline constexpr LevelLimits kDayLimits{200, 50};

// Level search of the input stage: half-width 5 until the large limit, then
// afresh half-width 10 until the small one; a neighbour that reaches neither is
// dropped. The station's own level gets a third pass, half-width 15 until the
// small limit, and when that falls short too the mean of what it found (0 when
// nothing).
template <class Source>
class InputStageLevels {
 public:
  InputStageLevels(const Source& source, int year_count, LevelLimits limits)
      : source_(source), year_count_(year_count), limits_(limits) {}

  LocalLevel neighbour(int b, int y) const {
    float sum;
    int count;
    if (window_sum(source_, b, y, year_count_, 5, limits_.large, sum, count)) return {mean_of(sum, count), false};
    if (window_sum(source_, b, y, year_count_, 10, limits_.small, sum, count)) return {mean_of(sum, count), false};
    return {0.0f, true};
  }
  // The own level, given what neighbour(b, y) found.
  float own(int b, int y, const LocalLevel& found) const {
    if (found.usable()) return found.level;
    float sum;
    int count;
    window_sum(source_, b, y, year_count_, 15, limits_.small, sum, count);
    return mean_of(sum, count);
  }
  float own(int b, int y) const { return own(b, y, neighbour(b, y)); }

 private:
  const Source& source_;
  int year_count_;
  LevelLimits limits_;
};

// Level search after correction: half-width 15 until more than 99 values, then
// afresh half-width 25 until more than 29. An entry that reaches neither is
// dropped; its level is then the mean of the values the second pass found (0
// when none), which serves as the station's own level.
template <class Source>
class CorrectedStageLevels {
 public:
  CorrectedStageLevels(const Source& source, int year_count) : source_(source), year_count_(year_count) {}

  LocalLevel neighbour(int b, int y) const {
    float sum;
    int count;
    if (window_sum(source_, b, y, year_count_, 15, 100, sum, count)) return {mean_of(sum, count), false};
    const bool reached = window_sum(source_, b, y, year_count_, 25, 30, sum, count);
    return {mean_of(sum, count), !reached};
  }
  float own(int /*b*/, int /*y*/, const LocalLevel& found) const { return found.level; }
  float own(int b, int y) const { return neighbour(b, y).level; }

 private:
  const Source& source_;
  int year_count_;
};

// A level search with every (station, year) searched at most once. Valid only
// while nothing the search reads changes. Entries are kept year by year, the
// stations of one year side by side.
template <class Search>
class CachedLevels {
 public:
  CachedLevels(const Search& search, int station_count, int year_count)
      : search_(search), entries_(dim(year_count), dim(station_count)) {}

  LocalLevel neighbour(int b, int y) {
    Entry& e = entries_(y, b);
    if (!(e.known & kNeighbourKnown)) {
      e.neighbour = search_.neighbour(b, y);
      e.known |= kNeighbourKnown;
    }
    return e.neighbour;
  }
  float own(int b, int y) {
    const LocalLevel found = neighbour(b, y);
    Entry& e = entries_(y, b);
    if (!(e.known & kOwnKnown)) {
      e.own = search_.own(b, y, found);
      e.known |= kOwnKnown;
    }
    return e.own;
  }

 private:
  static constexpr unsigned char kNeighbourKnown = 1;
  static constexpr unsigned char kOwnKnown = 2;
  struct Entry {
    LocalLevel neighbour;
    float own = 0.0f;
    unsigned char known = 0;
  };
  const Search& search_;
  Array<Entry, 2> entries_;
};

// Every (station, year) level of a search found at once, the stations shared
// among threads, and then only read: a table that several threads may ask at
// the same time. Valid only while nothing the search reads changes.
template <class Search>
class AllLevels {
 public:
  AllLevels(const Search& search, int station_count, int year_count)
      : entries_(dim(year_count), dim(station_count)) {
    parallel_rows_with<int>(station_count, solver_thread_count(), [] { return 0; }, [&](int&, int b) {
      for (int y = 1; y <= year_count; ++y) {
        Entry& e = entries_(y, b);
        e.neighbour = search.neighbour(b, y);
        e.own = search.own(b, y, e.neighbour);
      }
    });
  }
  LocalLevel neighbour(int b, int y) const { return entries_(y, b).neighbour; }
  float own(int b, int y) const { return entries_(y, b).own; }

 private:
  struct Entry {
    LocalLevel neighbour;
    float own = 0.0f;
  };
  Array<Entry, 2> entries_;
};

// level(s) + (sum of w * (x - level)) / W.
struct AdditiveCombiner {
  float level(float found) const { return found; }
  bool takes(float /*level*/) const { return true; }
  float term(float w, float x, float level) const { return w * (x - level); }
  float finish(float own, float a, float w) const { return own + a / w; }
};

// level(s) * (sum of w * x / level) / W, evaluated left to right; with
// quotient_first level(s) * (a / W). With raise_levels every level below 1.0 is
// taken as 1.0. A neighbour whose level is 0 or below has no ratio and adds
// nothing, to the sum or to W (with raise_levels no level is).
struct RatioCombiner {
  bool raise_levels = true;
  bool quotient_first = false;
  float level(float found) const { return raise_levels && found < 1.0f ? 1.0f : found; }
  bool takes(float level) const { return level > 0.0f; }
  float term(float w, float x, float level) const { return w * x / level; }
  float finish(float own, float a, float w) const { return quotient_first ? own * (a / w) : own * a / w; }
};

inline constexpr float kNeighbourCorrFloor = 0.4f;
inline constexpr float kWeightSumFloor = 0.64f;

// The neighbours that enter an estimate of station s in year y: in ranking
// order up to the first correlation below 0.4, each that `usable(j)` admits
// and whose level is usable and taken by the combiner; take(j, r^2, level)
// gets each of them in that order.
template <class Levels, class Combiner, class Usable, class Take>
void for_each_estimate_neighbour(Levels& levels, const Combiner& combine, const IntTable& neighbour_index,
                                 const RealTable& neighbour_corr, int station_count, int s, int y,
                                 const Usable& usable, const Take& take) {
  for (int k = 1; k <= station_count; ++k) {
    const float r = neighbour_corr(s, k);
    if (r < kNeighbourCorrFloor) break;
    const int j = neighbour_index(s, k);
    if (!usable(j)) continue;
    const LocalLevel found = levels.neighbour(j, y);
    if (!found.usable()) continue;
    const float level = combine.level(found.level);
    if (!combine.takes(level)) continue;
    take(j, r * r, level);
  }
}

// The estimate from the sums a and W of the neighbours' terms and weights: W
// is raised to 0.64 when below it.
template <class Combiner>
float finish_estimate(const Combiner& combine, float own, float a, float w) {
  if (w < kWeightSumFloor) w = kWeightSumFloor;
  return combine.finish(own, a, w);
}

// The neighbour estimate of station s at time t. Neighbours are taken in
// ranking order up to the first correlation below 0.4, each whose value at t is
// usable, with weight r^2; a dropped neighbour, or one the combiner does not
// take, adds nothing. W is raised to 0.64 when below it. Without neighbours
// the additive estimate is the own level.
template <class Source, class Levels, class Combiner, class At>
float neighbour_estimate(const Source& source, Levels& levels, const Combiner& combine,
                         const IntTable& neighbour_index, const RealTable& neighbour_corr, int station_count, int s,
                         At t) {
  const float own = combine.level(levels.own(s, t.y));
  float a = 0.0f;
  float w = 0.0f;
  for_each_estimate_neighbour(
      levels, combine, neighbour_index, neighbour_corr, station_count, s, t.y,
      [&](int j) { return source.usable(j, t); },
      [&](int j, float weight, float level) {
        a += combine.term(weight, source.value(j, t), level);
        w += weight;
      });
  return finish_estimate(combine, own, a, w);
}

// Input-stage filling of a monthly table: for every station and year the months
// 1..12 are copied from input to output; inside each station's period every
// month of flag above 3 gets the estimate, with levels and neighbour values
// from the input table. No flag is changed. Nothing the estimates read
// changes during the call, so each (station, year) level is searched once,
// beforehand, and the stations are filled independently, on several threads.
template <class Combiner>
void fill_months_input_stage(int station_count, int year_count, const IntVector& period_start,
                             const IntVector& period_end, const IntTable& neighbour_index,
                             const RealTable& neighbour_corr, const Array<float, 3>& input,
                             Array<float, 3>& output, const MonthFlags& month_flags, const Combiner& combine) {
  const MonthColumns months(input, month_flags, station_count, year_count);
  const InputStageLevels search(months, year_count, kMonthLimits);
  const AllLevels levels(search, station_count, year_count);
  parallel_rows_with<int>(station_count, solver_thread_count(), [] { return 0; }, [&](int&, int s) {
    for (int y = 1; y <= year_count; ++y) {
      for (int m = 1; m <= 12; ++m) output(s, y, m) = input(s, y, m);
      if (y < period_start(s) || y > period_end(s)) continue;
      for (int m = 1; m <= 12; ++m) {
        if (month_flags(s, y, m) > kFlagUsed)
          output(s, y, m) = neighbour_estimate(months, levels, combine, neighbour_index, neighbour_corr,
                                               station_count, s, MonthAt{y, m});
      }
    }
  });
}

// Elements 13 (mean of the 12 months) and, with seasonal tables, 14 (the
// seasonality index) of row (s, y), from its months as they stand; the row
// form takes the 14 contiguous elements of a row from its month 1.
void set_annual_elements(float* row, const SeasonalTables* seasonal);
void set_annual_elements(Array<float, 3>& table, int s, int y, const SeasonalTables* seasonal);

}  // namespace homog
