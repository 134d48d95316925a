// The monthly network model, the corrected series of the level correction and
// the level-corrected relative series.
#include "monthly_model.h"

#include "core.h"

namespace homog {

// Fits station data as interval effect plus segment level and turns the levels into corrections.
// The constructor lays out segments, marks and intervals; fit builds and solves the normal
// equations from them; level, jump and write_correction have meaning only after fit.
// fit_level_correction runs that chain, while correct_level_series and correct_relative_series
// apply a correction table such as the one it writes. The model keeps references to homog_start
// and homog_end, so both vectors must outlive it.
MonthlyModel::MonthlyModel(int station_count, int year_count, int network_start, int network_end,
                           const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
                           MarkPolicy marks)
    : network_start_(network_start),
      network_end_(network_end),
      homog_start_(homog_start),
      homog_end_(homog_end) {
  first_segment_.assign(station_count + 1, 0);
  last_segment_.assign(station_count + 1, 0);
  marked_.assign(static_cast<std::size_t>(year_count) * 12, 0);
  const auto mark = [&](int y, int m) {
    HOMOG_CHECK(y >= 1 && y <= year_count && m >= 1 && m <= 12);
    marked_[(y - 1) * 12 + m - 1] = 1;
  };

  for (int s = 1; s <= station_count; ++s) {
    const int n = breaks.break_count(s);
    // A negative count leaves the station out of the model; a count of zero still gives one
    // segment spanning the whole list.
    if (n < 0) continue;
    HOMOG_CHECK(homog_start(s) >= network_start && homog_end(s) <= network_end);
    stations_.push_back(s);
    first_segment_[s] = static_cast<int>(segments_.size()) + 1;
    // Slot 0 is the start entry and slot n + 1 the end entry, so n breaks give n + 1 segments,
    // each starting at the entry where the one before it ended.
    for (int i = 1; i <= n + 1; ++i) {
      MonthlySegment seg;
      seg.station = s;
      seg.start_year = breaks.break_year(s, i - 1);
      seg.start_month = breaks.break_month(s, i - 1);
      seg.end_year = breaks.break_year(s, i);
      seg.end_month = breaks.break_month(s, i);
      segments_.push_back(seg);
      mark(seg.end_year, seg.end_month);
    }
    last_segment_[s] = static_cast<int>(segments_.size());
    if (marks == MarkPolicy::temperature) {
      mark(homog_end(s), 12);
      if (homog_start(s) > 1) mark(homog_start(s) - 1, 12);
    } else if (homog_start(s) > 1) {
      mark(breaks.break_year(s, 0), breaks.break_month(s, 0));
    }
  }

  // A month opens a new interval when the month before it is marked. The
  // network period closes the last interval even where its December carries
  // no mark, so that interval keeps an unknown of its own (when a month of the
  // fit falls in it).
  interval_.assign(static_cast<std::size_t>(network_end - network_start + 1) * 12, 0);
  int k = 1;
  for (int y = network_start; y <= network_end; ++y)
    for (int m = 1; m <= 12; ++m) {
      const int index = (y - network_start) * 12 + m - 1;
      if (index > 0) {
        // For January of year 5 this is 4 * 12 + 1 - 2 = 47, the slot of December of year 4.
        const int before = (y - 1) * 12 + m - 2;  // the month before, in the mark table
        if (marked_[before]) ++k;
      }
      interval_[index] = k;
    }
  interval_count_ = k;
}

void MonthlyModel::fit(const Array<float, 3>& data, const MonthMask& months, MonthFlags* flags) {
  // The months after the network's last mark form an interval of their own.
  // When none of them is a month of the model (a season that ends before
  // December), that interval has no observation and gets no unknown.
  const auto marked = [&](int y, int m) { return marked_[(y - 1) * 12 + m - 1] != 0; };
  // Scans back from the last December: a mark reached first means the trailing interval holds no
  // month of the mask, a month of the mask reached first means it does.
  const auto trailing_interval_observed = [&] {
    for (int y = network_end_; y >= network_start_; --y)
      for (int m = 12; m >= 1; --m) {
        if (marked(y, m)) return false;
        if (months[m]) return true;
      }
    return false;
  };
  int e = interval_count_;
  // Intervals are numbered in time order, so dropping the last leaves the other numbers as they
  // are. Kept without observations, it would give the matrix a row of zeros.
  if (!marked(network_end_, 12) && !trailing_interval_observed()) --e;
  const int d = segment_count();
  // Unknowns 1..e are the interval effects and e + 1..e + d the segment levels.
  const int n = e + d;
  RealTable matrix(dim(n), dim(n));
  RealVector rhs(dim(n));
  RealVector solution(dim(n));
  const auto interval = [&](int y, int m) { return interval_[(y - network_start_) * 12 + m - 1]; };

  // Interval rows, months in time order and within a month the stations in
  // order; each station's current segment advances with the months.
  std::vector<int> current(stations_.size());
  for (std::size_t i = 0; i < stations_.size(); ++i) current[i] = first_segment_[stations_[i]];
  float count = 0.0f;
  for (int y = network_start_; y <= network_end_; ++y)
    for (int m = 1; m <= 12; ++m) {
      const int k = interval(y, m);
      if (months[m]) {
        const int month_index = y * 12 + m;
        for (std::size_t i = 0; i < stations_.size(); ++i) {
          const int s = stations_[i];
          if (y < homog_start_(s) || y > homog_end_(s)) continue;
          int& g = current[i];
          // Months are compared as year * 12 + month: a segment ending in June of year 10 ends at
          // 126, so July, 127, moves the station on to its next segment.
          const auto end_index = [&] { return segments_[g - 1].end_year * 12 + segments_[g - 1].end_month; };
          while (g < last_segment_[s] && end_index() < month_index) ++g;
          HOMOG_CHECK(end_index() >= month_index);
          count += 1.0f;
          matrix(k, e + g) += 1.0f;
          rhs(k) += data(s, y, m);
          if (flags) {
            int& flag = (*flags)(s, y, m);
            // The flag does not decide whether a month enters the fit: its value is already in the
            // sum, and flags other than these two stay as they are.
            if (flag == kFlagValid || flag == kFlagAccepted) flag = kFlagUsed;
          }
        }
      }
      // The interval's diagonal is its number of station months, known only at its last month;
      // count then restarts for the next interval.
      if (k <= e && (marked(y, m) || (y == network_end_ && m == 12))) {
        matrix(k, k) = count;
        count = 0.0f;
      }
    }

  // Segment rows: their months in time order.
  for (int j = 1; j <= d; ++j) {
    // A segment's equation sets its month count times its level, plus the effects of the intervals
    // it crosses, equal to the sum of its data.
    const int row = e + j;
    const int s = segment(j).station;
    float months_used = 0.0f;
    float sum = 0.0f;
    for_each_month(j, [&](int y, int m) {
      if (!months[m]) return;
      HOMOG_CHECK(y >= network_start_ && y <= network_end_);
      months_used += 1.0f;
      sum += data(s, y, m);
      matrix(row, interval(y, m)) += 1.0f;
    });
    matrix(row, row) = months_used;
    rhs(row) = sum;
  }

  linsys(solution, matrix, rhs, n);

  // Levels relative to each station's last segment (slot n + 1).
  levels_.assign(d, 0.0f);
  for (int j = 1; j <= d; ++j) levels_[j - 1] = solution(e + j);
  for (int s : stations_) {
    // Adding a constant to every level and taking it from every interval effect leaves the fitted
    // values unchanged, so only differences count; after this step the station's last segment is
    // at 0.
    const float reference = levels_[last_segment_[s] - 1];
    for (int j = first_segment_[s]; j <= last_segment_[s]; ++j) levels_[j - 1] = levels_[j - 1] - reference;
  }
}

void MonthlyModel::write_correction(int j, Array<float, 3>& correction, const MonthMask& months) const {
  const int s = segment(j).station;
  // A segment 0.5 below the station's last one has level -0.5 and is raised by 0.5, which brings
  // it to the last segment's level.
  const float value = -level(j);
  for_each_month(j, [&](int y, int m) {
    if (months[m]) correction(s, y, m) = value;
  });
}

void break_segment_lengths(const WorkingBreaks& breaks, int s, int b, float& before, float& after) {
  // A segment from December of year 4 to June of year 10 lasts 6 + (6 - 12) / 12 = 5.5 years.
  before = static_cast<float>(breaks.break_year(s, b) - breaks.break_year(s, b - 1)) +
           static_cast<float>(breaks.break_month(s, b) - breaks.break_month(s, b - 1)) / 12.0f;
  after = static_cast<float>(breaks.break_year(s, b + 1) - breaks.break_year(s, b)) +
          static_cast<float>(breaks.break_month(s, b + 1) - breaks.break_month(s, b)) / 12.0f;
}

// Copies the input and clears the corrections first, so stations outside the model leave with
// unchanged data and correction 0. The fitted correction goes to level_correction alone; output
// stays equal to input.
void fit_level_correction(int station_count, int year_count, int network_start, int network_end,
                          const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
                          const StationYearTable& input, StationYearTable& output, MonthFlags& month_flags,
                          Array<float, 3>& level_correction, RealTable& level_jump) {
  for (int s = 1; s <= station_count; ++s)
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m) {
        output(s, y, m) = input(s, y, m);
        level_correction(s, y, m) = 0.0f;
      }

  MonthlyModel model(station_count, year_count, network_start, network_end, homog_start, homog_end, breaks,
                     MarkPolicy::temperature);
  model.fit(input, kAllMonths, &month_flags);
  for (int s = 1; s <= station_count; ++s)
    for (int b = 1; b <= breaks.break_count(s); ++b) level_jump(s, b) = model.jump(s, b);
  for (int j = 1; j <= model.segment_count(); ++j) model.write_correction(j, level_correction, kAllMonths);
}

// Needs level_correction filled for the homogenised years beforehand, since extend_backward starts
// from the value at homog_start and carries it into earlier years, changing level_correction as
// well as corrected and month_flags.
void correct_level_series(int station_count, const IntVector& period_start, const IntVector& period_end,
                          const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
                          const StationYearTable& input, StationYearTable& corrected, MonthFlags& month_flags,
                          Array<float, 3>& level_correction) {
  const MonthlyExtension rule;
  for (int s = 1; s <= station_count; ++s) {
    for (int y = homog_start(s); y <= homog_end(s); ++y)
      for (int m = 1; m <= 12; ++m) corrected(s, y, m) = input(s, y, m) + level_correction(s, y, m);
    extend_backward(
        level_correction, s, breaks.break_count(s) >= 0, period_start(s), period_end(s) != 0, homog_start(s),
        homog_end(s), rule, [&](int y, int m, float v) { corrected(s, y, m) = input(s, y, m) + v; },
        [&](int y, int m) { return month_flags(s, y, m) == kFlagMissing; },
        [&](int y, int m, float c, bool with_correction) {
          // Without an extension the walk passes false: the month gets its flag but corrected is
          // left alone.
          if (with_correction) corrected(s, y, m) = input(s, y, m) + c;
          month_flags(s, y, m) = kFlagWalked;
        });
  }
}

// Adds the correction as it stands at the call, so a backward extension done earlier shows in
// section years before homog_start.
void correct_relative_series(int station_count, const WorkingBreaks& breaks, const ReferenceSections& sections,
                             const SectionSeries& relative_series, const Array<float, 3>& level_correction,
                             SectionSeries& level_corrected_relative_series, RealTable* section_sd) {
  std::vector<float> values;
  for (int s = 1; s <= station_count; ++s) {
    if (breaks.break_count(s) < 0) continue;
    const int section_count = sections.section_count(s);
    level_corrected_relative_series.reserve(s, section_count);
    for (int g = 1; g <= section_count; ++g) {
      values.clear();
      for (int y = sections.section_first(s, g); y <= sections.section_last(s, g); ++y)
        for (int m = 1; m <= 12; ++m) {
          const float v = level_correction(s, y, m) + relative_series(s, g, y, m);
          level_corrected_relative_series(s, g, y, m) = v;
          values.push_back(v);
        }
      if (section_sd) {
        float mean = 0.0f;
        float sd = 0.0f;
        atlszor(values.data(), static_cast<int>(values.size()), mean, sd);
        (*section_sd)(s, g) = sd;
      }
    }
  }
}

}  // namespace homog
