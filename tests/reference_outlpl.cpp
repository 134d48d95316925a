// The short-term inhomogeneity search in its plainest form: the window means
// built by adding each month to every window that holds it, a full scan of
// every section, month and length in every pass, and the same window-tested
// marks, refinement, removal, caps and flags as the search itself.
#include "reference_outlpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "run.h"

namespace homog::test {

namespace {

// Means are held up to 36 months because the comparison windows need them; searched windows stop
// at 30. WindowMeans checks the length, so a comparison window of more than three years would fail
// there.
constexpr int kLengths = 36;
constexpr int kSearchLengths = 30;

int calendar_month(int month_index) {
  const int m = month_index % 12;
  return m == 0 ? 12 : m;
}
// Month indices count from 1 at January of year 1, so index 25 is year 3, month 1. The result is a
// reference, through which the caller raises the flag in place.
int& flag_of(MonthFlags& flags, int s, int month_index) {
  return flags(s, (month_index - 1) / 12 + 1, (month_index - 1) % 12 + 1);
}

// window_mean(g, L, j) for months j = lo..hi, zero at the start. Only the
// before-window of a section shorter than four years starts before its
// section, at most 36 months, so possibly before month 1: such months hold 0
// unless the removal of a stretch reaches them.
class WindowMeans {
 public:
  WindowMeans(int sections, int lo, int hi)
      : lo_(lo), months_(hi - lo + 1), data_(static_cast<std::size_t>(sections) * kLengths * months_, 0.0f) {}
  // j is the first month of the window, not its centre or end. Sections and lengths count from 1,
  // months from lo_.
  float& operator()(int g, int length, int j) {
    HOMOG_CHECK(length >= 1 && length <= kLengths && j >= lo_ && j < lo_ + months_);
    return data_[(static_cast<std::size_t>(g - 1) * kLengths + (length - 1)) * months_ + (j - lo_)];
  }

 private:
  int lo_;
  int months_;
  std::vector<float> data_;
};

// An integer per length and month of the station's period: length_cap and
// window_tested.
class MonthTable {
 public:
  MonthTable(int lengths, int first, int last, int value)
      : first_(first), months_(last - first + 1), data_(static_cast<std::size_t>(lengths) * months_, value) {}
  int& operator()(int length, int j) {
    HOMOG_CHECK(j >= first_ && j < first_ + months_);
    return data_[static_cast<std::size_t>(length - 1) * months_ + (j - first_)];
  }
  void fill(int value) { std::fill(data_.begin(), data_.end(), value); }

 private:
  int first_;
  int months_;
  std::vector<int> data_;
};

}  // namespace

// Each station is handled alone: its window means are built once, then every pass finds the
// strongest window, refines its edges, subtracts it from the means and tightens the length caps.
// The passes end when no window reaches the threshold.
void reference_outlpl(int station_count, int year_count, const IntVector& station_quality,
                      const IntVector& period_start, const IntVector& period_end, const ReferenceSections& sections,
                      const SectionSeries& relative_series, MonthFlags& month_flags, ShortBreakList& short_breaks,
                      const SeasonalTables* seasonal, const Tuning& tuning, int outlier_filtering) {
  const int cw = tuning.comparison_window_years;
  const int c = 12 * cw;
  const float threshold = tuning.short_ih_threshold;
  // power[i] = i raised to the length exponent, for the effective lengths.
  float power[kSearchLengths + 1];
  for (int i = 1; i <= kSearchLengths; ++i) power[i] = std::pow(static_cast<float>(i), tuning.length_exponent);

  for (int s = 1; s <= station_count; ++s) {
    short_breaks.short_break_count(s) = 0;
    const int quality = station_quality(s);
    // The count is cleared before this test, so a skipped station ends with an empty list. Zero
    // and positive odd qualities are skipped; negative ones are searched.
    if (quality == 0 || (quality > 0 && quality % 2 == 1)) continue;

    const int ms = period_start(s) * 12 - 11;
    const int me = period_end(s) * 12;
    const int section_count = sections.section_count(s);
    int earliest = year_count, latest = 0;
    for (int g = 1; g <= section_count; ++g) {
      earliest = std::min(earliest, sections.section_first(s, g));
      latest = std::max(latest, sections.section_last(s, g));
    }
    WindowMeans window_mean(std::max(1, section_count), -47, 12 * year_count);
    // 80 % of 38, cut to a whole number, is 30, so a month that no find has capped yet is searched
    // up to kSearchLengths.
    MonthTable length_cap(1, ms, me, 38);
    MonthTable window_tested(kSearchLengths, ms, me, 0);

    // Every month adds its value to each window that holds it; then the sums
    // become standardised means. A section without spread is never searched.
    std::vector<char> usable(section_count + 1, 0);
    for (int g = 1; g <= section_count; ++g) {
      const int a = sections.section_first(s, g), b = sections.section_last(s, g);
      const int ka = 12 * a - 11, kb = 12 * b;
      float sum = 0.0f, sum_sq = 0.0f;
      for (int y = a; y <= b; ++y) {
        for (int m = 1; m <= 12; ++m) {
          const int k = 12 * (y - 1) + m;
          const float x = relative_series(s, g, y, m);
          // A month k belongs to the windows of a given length that start at k - length + 1 to k:
          // month 10 goes into the 3-month windows starting at 8, 9 and 10. Starts before the
          // section are left out, so those entries stay 0.
          for (int length = 1; length <= kLengths; ++length)
            for (int j = std::max(ka, k - length + 1); j <= k; ++j) window_mean(g, length, j) += x;
          sum += x;
          sum_sq += x * x;
        }
      }
      const float n = static_cast<float>(12 * (b - a + 1));
      const float mean = sum / n;
      const float sd = std::sqrt(sum_sq / n - mean * mean);
      // Rounding can make the variance of a constant section slightly negative, and the root is
      // then NaN. The comparison with 0 rejects that as well as a zero spread.
      usable[g] = sd > 0.0f && std::isfinite(sd);
      if (!usable[g]) continue;
      // Dividing by the spread puts sections on a common scale, which lets one threshold serve for
      // all of them.
      for (int j = ka; j <= kb; ++j)
        for (int length = 1; length <= kLengths; ++length)
          window_mean(g, length, j) = (window_mean(g, length, j) / static_cast<float>(length) - mean) / sd;
    }

    for (;;) {
      // Search pass.
      window_tested.fill(0);
      // A later window must be strictly stronger to replace the best one, so on a tie the first in
      // section, month and length order stays.
      float best = 0.0f;
      int k_found = 0, l_found = 0, g_found = 0, before_start_found = 0, after_end_found = 0;
      float dev = 0.0f, d1 = 0.0f, d2 = 0.0f;
      for (int g = 1; g <= section_count; ++g) {
        if (!usable[g]) continue;
        const int a = sections.section_first(s, g), b = sections.section_last(s, g);
        const int kb = 12 * b;
        for (int y = a; y <= b; ++y) {
          // The first two years of a section are searched only if no section of the station starts
          // earlier.
          if (!(y >= a + 2 || a <= earliest)) continue;
          for (int m = 1; m <= 12; ++m) {
            const int k = 12 * (y - 1) + m;
            const int max_length = static_cast<int>(0.8f * static_cast<float>(length_cap(1, k)));
            // sw, the seasonality weights of months k..e added in month order,
            // grows with the window.
            float sw = 0.0f;
            for (int length = 1; length <= max_length; ++length) {
              const int e = k + length - 1;
              // The weight is added before the tests that skip a length, so the sum stays complete
              // for the longer windows that follow.
              if (seasonal) sw += seasonal->seasonality_weights(calendar_month(e));
              // These conditions end the month's search because a longer window cannot undo them:
              // it passes the section's end, leaves fewer than 24 months while another section
              // reaches further, or starts after January of the first year with more than one
              // month.
              if (e > kb || (e + 24 > kb && b < latest) || (y == a && m > 1 && length > 1)) break;
              // A window of two or more months ends either with the section or at least 12 months
              // before it. For kb = 120, ends 109 to 119 are skipped, while 108 and 120 are
              // allowed. Longer windows may still reach kb, hence no break.
              if (length >= 2 && kb - 12 < e && e < kb) continue;
              // A window already evaluated in an earlier section of this pass is not tried again,
              // even if it failed there, so the section order matters.
              if (window_tested(length, k) == 1) continue;

              int before_length = c, before_start = k - c, after_length = c;
              // Near the section's start the window before shrinks to the whole years available:
              // none in the first year, 12 months in the second. Whole years keep every calendar
              // month equally represented.
              if (y < a + cw) {
                before_length = 12 * (y - a);
                before_start = k - before_length;
              }
              if (y == a) after_length = std::max(36, c);
              // The window after is likewise cut to whole years: with 30 months left and c = 36 it
              // becomes 24. This must follow the line above, whose longer value it may replace.
              if (e + c > kb) after_length = 12 * ((kb - e) / 12);
              // With less than a year left there is no window after, so the one before is
              // lengthened to at least 36 months to carry the comparison alone.
              if (e + 12 > kb) {
                before_length = std::max(36, c);
                before_start = k - before_length;
              }
              const int after_end = e + after_length;

              float factor;
              if (seasonal) {
                // The larger the seasonal sum, the shorter the window is rated: a length of 6 with
                // a deduction of 1.4 gives 4.6, cut to 4. The lower bound of 1 keeps the index off
                // power[0], which is not set.
                const int effective = static_cast<int>(static_cast<float>(length) - std::fabs(sw) *
                                                                                        tuning.seasonal_balance /
                                                                                        seasonal->seasonality_weight_sum);
                factor = power[std::max(1, effective)];
              } else {
                factor = power[length];
              }
              // The mark is set only after the edge conditions passed, so a window ruled out by
              // this section's limits can still be examined in another.
              window_tested(length, k) = 1;

              const float before = before_length != 0 ? window_mean(g, before_length, before_start) : 0.0f;
              const float after = after_length != 0 ? window_mean(g, after_length, e + 1) : 0.0f;
              const float ref =
                  (static_cast<float>(before_length) * before + static_cast<float>(after_length) * after) /
                  static_cast<float>(before_length + after_length);
              const float inside = window_mean(g, length, k);
              const float window_dev = inside - ref;
              // The squared deviation times a power of the length lets a long weak stretch compete
              // with a short strong one: with an exponent of 1, a deviation of 2 over 5 months
              // scores 20.
              const float weight = window_dev * window_dev * factor;
              if (!(weight >= threshold)) continue;
              const float window_d1 = before_length != 0 ? inside - before : 0.0f;
              const float window_d2 = after_length != 0 ? after - inside : 0.0f;
              if (before_length != 0 && after_length != 0) {
                // A temporary shift goes away and comes back, so the two steps must differ in
                // sign. Levels 0, 2, 0.5 give 2 and -1.5 and pass; levels 0, 2, 4 give 2 and 2, a
                // staircase, and are rejected.
                if ((window_d1 >= 0.0f) == (window_d2 >= 0.0f)) continue;
                if (!(window_d1 * window_d1 * factor >= threshold)) continue;
                if (!(window_d2 * window_d2 * factor >= threshold)) continue;
              }
              if (weight > best) {
                best = weight;
                k_found = k;
                l_found = length;
                g_found = g;
                dev = window_dev;
                d1 = window_d1;
                d2 = window_d2;
                before_start_found = before_start;
                after_end_found = after_end;
              }
            }
          }
        }
      }
      if (best < threshold) break;

      // Refinement window.
      int bs = before_start_found;
      // A margin of fewer than three months at the period's start is absorbed into the window, and
      // a start before the period is pulled up to it. The end is treated in the same way below.
      if (bs < ms + 3) bs = ms;
      int ae = after_end_found;
      if (ae > me - 3) ae = me;
      int kk = k_found, ll = l_found;

      // Windows of one or two months keep the edges and deviations of the search.
      if (l_found >= 3) {
        const int n = ae - bs + 1;
        std::vector<float> refine_series(n);
        for (int i = 1; i <= n; ++i) refine_series[i - 1] = window_mean(g_found, 1, bs + i - 1);
        // Positions for optsgi count from 1 at month bs. With bs = 26, a find at month 50 of
        // length 6 covers positions 25 to 30.
        int ih_first = k_found - bs + 1;
        if (ih_first < 4) ih_first = 1;
        int ih_last = k_found + l_found - bs;
        if (ih_last > n - 3) ih_last = n;
        const int month_offset = (bs - 1) % 12;
        int edge_count = 0;
        int edge_positions[3] = {0, 0, 0};
        optsgi(refine_series.data(), n, ih_first, ih_last, month_offset,
               seasonal ? &seasonal->seasonal_profile : nullptr, edge_count, edge_positions,
               tuning.seasonal_fit_min_length, tuning.ih_search_width);
        // An edge is the last position before a change: edges 24 and 30 with bs = 26 give kk = 50
        // and ll = 6.
        kk = edge_positions[0] + bs;
        ll = edge_positions[1] - edge_positions[0];
        // With a single edge the stretch runs from it to ae, or from bs up to it when it lies
        // after the found start. In the second case ll has to be computed before kk is
        // overwritten.
        if (edge_count == 1) {
          ll = ae - kk + 1;
          if (kk > k_found) {
            ll = kk - bs;
            kk = bs;
          }
        }
        float before_sum = 0.0f, inside_sum = 0.0f, after_sum = 0.0f;
        int before_count = 0, inside_count = 0, after_count = 0;
        for (int i = bs; i <= ae; ++i) {
          const float v = window_mean(g_found, 1, i);
          if (i < kk) {
            before_sum += v;
            before_count += 1;
          } else if (i < kk + ll) {
            inside_sum += v;
            inside_count += 1;
          } else {
            after_sum += v;
            after_count += 1;
          }
        }
        const float inside_mean = inside_sum / static_cast<float>(inside_count);
        dev = inside_mean - (before_sum + after_sum) / static_cast<float>(before_count + after_count);
        d1 = before_count > 0.5 ? inside_mean - before_sum / static_cast<float>(before_count) : 0.0f;
        // The sign is opposite to the search's d2, which has no effect because only its magnitude
        // and square are used below.
        d2 = after_count > 0.5 ? inside_mean - after_sum / static_cast<float>(after_count) : 0.0f;
      }

      // Removal from every section.
      const int je = std::min(me, kk + ll - 1);
      for (int g = 1; g <= section_count; ++g) {
        for (int length = 1; length <= kLengths; ++length) {
          // The longest window, 36 months, still touches kk when it starts 35 months earlier. Each
          // mean drops by its share of the stretch: 3 affected months of deviation 2 lower a
          // 12-month mean by 0.5. Updating every length keeps the means consistent for the next
          // pass.
          for (int j = std::max(ms, kk - 35); j <= je; ++j) {
            const int o1 = std::max(kk, j);
            const int o2 = std::min(je + 1, j + length);
            if (o2 > o1)
              window_mean(g, length, j) =
                  window_mean(g, length, j) - static_cast<float>(o2 - o1) * dev / static_cast<float>(length);
          }
        }
      }

      // Caps, over the station's months only.
      const int c8 = static_cast<int>(0.8f * static_cast<float>(ll));
      // For ll = 10 the months up to 8 on either side of the found start are capped. A found
      // length is at most 80 % of its month's cap, so the cap at k_found falls with every find,
      // which makes the passes come to an end.
      for (int j = std::max(ms, k_found - c8); j <= std::min(me, k_found + c8); ++j)
        length_cap(1, j) = std::min(length_cap(1, j), l_found);

      // Flags and edges.
      if (ll > tuning.max_short_ih_length) continue;
      const int e = kk + ll - 1;
      for (int i = kk; i <= e; ++i) {
        int& flag = flag_of(month_flags, s, i);
        // Stretches below the break distance are treated as outliers: they get flag 7 if filtering
        // is on, and no breaks. Flags are only raised, here and below.
        if (ll < tuning.min_break_distance) {
          if (outlier_filtering == 1 && flag < 7) flag = 7;
          continue;
        }
        if (flag < 6) flag = 6;
        // The stretch's breaks are entered once, at its first month.
        if (i != kk) continue;
        int& count = short_breaks.short_break_count(s);
        // An edge at the limit of the period is no break, nor is a step of 0.1 or less. Both
        // positions name the last month before the change: kk - 1 for the start, e for the end.
        if (kk > ms && std::fabs(d1) > 0.1f) {
          count += 1;
          if (count > 179) fatal_stop(Record() << " Too many short-term IHs (?) in series: " << s);
          short_breaks.short_break_position(s, count) = kk - 1;
          short_breaks.short_break_size(s, count) = d1 * d1;
          short_breaks.short_break_section(s, count) = g_found;
        }
        if (e < me && std::fabs(d2) > 0.1f) {
          count += 1;
          if (count > 180) fatal_stop(Record() << " Too many short-term IHs (?) in series: " << s);
          short_breaks.short_break_position(s, count) = e;
          short_breaks.short_break_size(s, count) = d2 * d2;
          short_breaks.short_break_section(s, count) = g_found;
        }
      }
    }
  }
}

}  // namespace homog::test
