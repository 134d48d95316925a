// The monthly network model shared by the monthly ANOVAs: every month of a
// station's homogenised period is the time effect of its composition interval
// plus the level of the station segment that holds it. Also the steps of the
// level correction that the level-only variants run in another order: the
// corrected series with the backward extension and its walk, and the
// level-corrected relative series with their noise.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "array.h"
#include "network.h"

namespace homog {

// Calendar months 1..12 taken by a model (index 0 unused).
using MonthMask = std::array<bool, 13>;
inline constexpr MonthMask kAllMonths = {false, true, true, true, true, true, true,
                                         true,  true, true, true, true, true};

// Which months bound the composition intervals beside the segment ends.
enum class MarkPolicy {
  temperature,    // December of homog_end and, when homog_start > 1, December before it
  precipitation,  // the start entry when homog_start > 1
};

// One station segment: it runs from the month after the start entry to the
// end entry, both taken from the station's working list.
struct MonthlySegment {
  int station = 0;
  int start_year = 0;
  int start_month = 0;
  int end_year = 0;
  int end_month = 0;
};

class MonthlyModel {
 public:
  // Segments of every station with break_count >= 0 (slots 1..n + 1), the
  // marked months and the composition intervals of the network years.
  MonthlyModel(int station_count, int year_count, int network_start, int network_end, const IntVector& homog_start,
               const IntVector& homog_end, const WorkingBreaks& breaks, MarkPolicy marks);

  // Least-squares fit of data(s, y, m) over the months of `months`; used months
  // of flag 1 or 2 become 3 when flags are given. Afterwards level(j) holds the
  // segment levels relative to each station's last segment. An interval after
  // the network's last mark that holds no month of `months` has no unknown.
  void fit(const Array<float, 3>& data, const MonthMask& months, MonthFlags* flags);

  int interval_count() const { return interval_count_; }
  int segment_count() const { return static_cast<int>(segments_.size()); }
  const MonthlySegment& segment(int j) const { return segments_[j - 1]; }
  float level(int j) const { return levels_[j - 1]; }
  // Segments of slots 1 and n + 1 of station s (0 when it is not in the model).
  int first_segment(int s) const { return first_segment_[s]; }
  int last_segment(int s) const { return last_segment_[s]; }
  // The level after break b of station s minus the level before it.
  float jump(int s, int b) const { return level(first_segment(s) + b) - level(first_segment(s) + b - 1); }

  // correction(s, y, m) = -level(j) over the months of segment j in `months`.
  void write_correction(int j, Array<float, 3>& correction, const MonthMask& months) const;

  // Calls f(y, m) for the months of segment j in time order.
  template <class F>
  void for_each_month(int j, F f) const {
    const MonthlySegment& seg = segment(j);
    const int first = seg.start_year * 12 + seg.start_month;  // the entry before the segment
    const int last = seg.end_year * 12 + seg.end_month;
    for (int p = first; p < last; ++p) f(p / 12, p % 12 + 1);
  }

 private:
  int network_start_;
  int network_end_;
  const IntVector& homog_start_;
  const IntVector& homog_end_;
  std::vector<MonthlySegment> segments_;
  std::vector<int> first_segment_;  // by station, 1-based
  std::vector<int> last_segment_;
  std::vector<int> stations_;       // stations in the model, in order
  std::vector<char> marked_;        // (year - 1) * 12 + month - 1, years 1..year_count
  std::vector<int> interval_;       // (year - network_start) * 12 + month - 1
  int interval_count_ = 0;
  std::vector<float> levels_;
};

// Lengths in years of the two segments around break b of station s (slots
// b - 1, b and b + 1 of the year and month lists); the month difference counts
// as a fraction of a year.
void break_segment_lengths(const WorkingBreaks& breaks, int s, int b, float& before, float& after);

// Centred seasonality index of station s in its homogenised years (months of
// `index`): the weighted window of the 13 months around each month, the two
// end months (the same calendar month) at half weight, divided by the weight
// sum. January to June of homog_start take the July value, July to December
// of homog_end the June value.
void seasonality_index(const StationYearTable& series, int s, int homog_start, int homog_end,
                       const SeasonalTables& seasonal, Array<float, 3>& index);

// The backward extension of a station's monthly correction and the walk of the
// year before its applicable period, as the variants differ in it.
struct MonthlyExtension {
  MonthMask months = kAllMonths;      // months that carry the correction
  int first_month = 1;                // the month of c1 and of the walk's value
  bool walk_without_extension = true; // flag walk also when |c1| < 0.1
  bool reset_at_stop = true;          // the fourth missing month gets correction 0
};

// With c1 the correction of first_month of homog_start: when |c1| >= 0.1 the
// years period_start..homog_start - 4 take ext (the 30-year mean when at
// least 30 years are homogenised and of c1's sign, limited to |c1|; else 0),
// the 36 months before homog_start ramp from ext to c1, and apply(y, m, value)
// is called for each of these months after its correction is written. The
// walk runs over year period_start - 1 from December back: a month of
// `months` takes the correction c of first_month of period_start; a month with
// missing(y, m) is counted and at the fourth the walk stops; every other month
// gets walked(y, m, c, true). Without extension the walk (if the rule has one)
// only calls walked(y, m, 0, false). A station that is not homogenised has c1
// 0; one without an applicable period (has_period false) is not walked.
template <class Apply, class Missing, class Walked>
void extend_backward(Array<float, 3>& correction, int s, bool homogenised, int period_start, bool has_period,
                     int homog_start, int homog_end, const MonthlyExtension& rule, Apply apply, Missing missing,
                     Walked walked) {
  const bool walkable = period_start > 1 && has_period;
  const float c1 = homogenised ? correction(s, homog_start, rule.first_month) : 0.0f;
  const auto sign = [](float v) { return v >= 0.0f ? 1.0f : -1.0f; };

  if (std::fabs(c1) < 0.1f) {
    if (!rule.walk_without_extension || !walkable) return;
    int missing_count = 0;
    for (int m = 12; m >= 1; --m) {
      if (missing(period_start - 1, m)) {
        if (++missing_count > 3) return;
      } else {
        walked(period_start - 1, m, 0.0f, false);
      }
    }
    return;
  }

  float mean30 = 0.0f;
  if (homog_end - homog_start > 28) {
    float sum = 0.0f;
    int count = 0;
    for (int y = homog_start; y <= homog_start + 29; ++y)
      for (int m = 1; m <= 12; ++m)
        if (rule.months[m]) {
          sum += correction(s, y, m);
          ++count;
        }
    mean30 = sum / static_cast<float>(count);
    if (sign(mean30) != sign(c1)) mean30 = 0.0f;
  }
  const float ext = sign(mean30) * std::min(std::fabs(c1), std::fabs(mean30));

  for (int y = period_start; y <= homog_start - 4; ++y)
    for (int m = 1; m <= 12; ++m)
      if (rule.months[m]) {
        correction(s, y, m) = ext;
        apply(y, m, ext);
      }
  const bool flat = std::fabs(ext) >= std::fabs(c1);
  for (int y = std::max(period_start, homog_start - 3); y <= homog_start - 1; ++y) {
    const int i = y - (homog_start - 4);
    for (int m = 1; m <= 12; ++m) {
      if (!rule.months[m]) continue;
      const float r = static_cast<float>(12 * (i - 1) + m) / 36.0f;
      const float value = flat ? c1 : c1 * r + (1.0f - r) * ext;
      correction(s, y, m) = value;
      apply(y, m, value);
    }
  }

  if (!walkable) return;
  const int y = period_start - 1;
  const float c = correction(s, period_start, rule.first_month);
  int missing_count = 0;
  for (int m = 12; m >= 1; --m) {
    if (rule.months[m]) correction(s, y, m) = c;
    if (missing(y, m)) {
      if (++missing_count > 3) {
        if (rule.reset_at_stop && rule.months[m]) correction(s, y, m) = 0.0f;
        return;
      }
    } else {
      walked(y, m, c, true);
    }
  }
}

// Steps 1 to 7 of the level correction of the temperature programs: output =
// input and level_correction = 0 in months 1..12 of every station and year,
// the monthly model fitted to input over all months (used months of flag 1 or
// 2 become 3), the level jump of every break and level_correction = -level
// over the months of every segment.
void fit_level_correction(int station_count, int year_count, int network_start, int network_end,
                          const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
                          const StationYearTable& input, StationYearTable& output, MonthFlags& month_flags,
                          Array<float, 3>& level_correction, RealTable& level_jump);

// anova1's corrected series: input + level_correction over the homogenised
// years, then the backward extension (flag 9 missing, walked months flag 11).
void correct_level_series(int station_count, const IntVector& period_start, const IntVector& period_end,
                          const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
                          const StationYearTable& input, StationYearTable& corrected, MonthFlags& month_flags,
                          Array<float, 3>& level_correction);

// level_corrected_relative_series = level_correction + relative_series over
// every section's years of every homogenised station; with section_sd given,
// also the sample deviation of each section's values.
void correct_relative_series(int station_count, const WorkingBreaks& breaks, const ReferenceSections& sections,
                             const SectionSeries& relative_series, const Array<float, 3>& level_correction,
                             SectionSeries& level_corrected_relative_series, RealTable* section_sd);

}  // namespace homog
