// Short-term inhomogeneity search: outlpl(station_count, year_count,
// station_quality, period_start, period_end, sections, relative_series,
// month_flags, short_breaks, seasonal, tuning, outlier_filtering) finds, one at
// a time and strongest first, stretches of 1 to 30 months whose standardised
// mean stands out from the comparison windows before and after them, refines
// their edges with optsgi, removes each from the working means and searches
// again. Stretches of min_break_distance to max_short_ih_length months get flag
// 6 and their edges enter the short break list; shorter ones get flag 7 when
// outlier filtering is on. With no seasonal tables the window weight uses the
// plain length and the refinement plain costs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core.h"
#include "run.h"

namespace homog {

namespace {

constexpr int kLengths = 36;       // lengths of the stored window means
constexpr int kSearchLengths = 30; // longest searched window: INT(0.8 * 38)
constexpr int kStartCap = 38;

bool examined(int quality) { return quality != 0 && !(quality > 0 && quality % 2 == 1); }

int calendar_month(int month_index) {
  const int m = month_index % 12;
  return m == 0 ? 12 : m;
}

// The work tables of one station over its months first..last, kept in buffers
// that are sized once per call for the largest station.
class StationTables {
 public:
  void reserve(std::size_t means, std::size_t months) {
    means_.resize(std::max(means_.size(), means));
    tested_.resize(std::max(tested_.size(), months * kSearchLengths));
    cap_.resize(std::max(cap_.size(), months));
  }
  void start(int sections, int first, int last) {
    first_ = first;
    months_ = std::max(0, last - first + 1);
    std::fill_n(means_.begin(), static_cast<std::size_t>(sections) * months_ * kLengths, 0.0f);
    std::fill_n(cap_.begin(), months_, kStartCap);
  }
  void clear_tested() { std::fill_n(tested_.begin(), static_cast<std::size_t>(months_) * kSearchLengths, 0); }

  // window_mean(g, L, j): the standardised mean of the L months from month j of
  // section g; the lengths of one start month lie next to each other.
  float& mean(int g, int length, int j) {
    check_month(j);
    return means_[(static_cast<std::size_t>(g - 1) * months_ + (j - first_)) * kLengths + (length - 1)];
  }
  char& tested(int length, int k) {
    check_month(k);
    return tested_[static_cast<std::size_t>(k - first_) * kSearchLengths + (length - 1)];
  }
  int& cap(int j) {
    check_month(j);
    return cap_[j - first_];
  }

 private:
  void check_month([[maybe_unused]] int j) const {
#if HOMOG_BOUNDS_CHECK
    HOMOG_CHECK(j >= first_ && j < first_ + months_);
#endif
  }
  std::vector<float> means_;
  std::vector<char> tested_;
  std::vector<int> cap_;
  int first_ = 0;
  int months_ = 0;
};

// The chosen window of one search pass.
struct Stretch {
  int start = 0, length = 0, section = 0;
  int before_start = 0, after_end = 0;
  float dev = 0.0f, d1 = 0.0f, d2 = 0.0f;
};

}  // namespace

void outlpl(int station_count, int year_count, const IntVector& station_quality, const IntVector& period_start,
            const IntVector& period_end, const ReferenceSections& sections, const SectionSeries& relative_series,
            MonthFlags& month_flags, ShortBreakList& short_breaks, const SeasonalTables* seasonal,
            const Tuning& tuning, int outlier_filtering) {
  const float threshold = tuning.short_ih_threshold;
  const int c = 12 * tuning.comparison_window_years;
  HOMOG_CHECK(c <= kLengths);
  const int long_comparison = std::max(36, c);

  // The length factor L^exp (or Le^exp) for every window length.
  float factor_of[kSearchLengths + 1];
  for (int i = 1; i <= kSearchLengths; ++i)
    factor_of[i] = std::pow(static_cast<float>(i), tuning.length_exponent);

  // The months a station's tables cover: its period and its sections, with
  // room below a section for the longest before-window.
  auto month_range = [&](int s, int& first, int& last) {
    first = period_start(s) * 12 - 11;
    last = period_end(s) * 12;
    for (int g = 1; g <= sections.section_count(s); ++g) {
      first = std::min(first, 12 * sections.section_first(s, g) - 11 - long_comparison);
      last = std::max(last, 12 * sections.section_last(s, g));
    }
  };
  StationTables t;
  for (int s = 1; s <= station_count; ++s) {
    if (!examined(station_quality(s))) continue;
    int first, last;
    month_range(s, first, last);
    const std::size_t months = static_cast<std::size_t>(std::max(0, last - first + 1));
    t.reserve(months * kLengths * sections.section_count(s), months);
  }
  std::vector<float> section_values, refine_series;
  std::vector<char> usable(kMaxSections + 1);

  for (int s = 1; s <= station_count; ++s) {
    short_breaks.short_break_count(s) = 0;
    if (!examined(station_quality(s))) continue;
    const int section_count = sections.section_count(s);
    const int ms = period_start(s) * 12 - 11;
    const int me = period_end(s) * 12;
    int first, last;
    month_range(s, first, last);
    t.start(section_count, first, last);

    int earliest = year_count, latest = 0;
    for (int g = 1; g <= section_count; ++g) {
      earliest = std::min(earliest, sections.section_first(s, g));
      latest = std::max(latest, sections.section_last(s, g));
    }

    // Window sums: the sum for L months from j is the sum for L - 1 months plus
    // month j + L - 1, the same in-order sum that adding each month to every
    // window containing it gives; months past the section's end add nothing.
    for (int g = 1; g <= section_count; ++g) {
      const int a = sections.section_first(s, g), b = sections.section_last(s, g);
      const int ka = 12 * a - 11, kb = 12 * b;
      section_values.resize(kb - ka + 1);
      float s1 = 0.0f, s2 = 0.0f;
      for (int y = a; y <= b; ++y) {
        for (int m = 1; m <= 12; ++m) {
          const float x = relative_series(s, g, y, m);
          section_values[12 * (y - a) + m - 1] = x;
          s1 += x;
          s2 += x * x;
        }
      }
      for (int j = ka; j <= kb; ++j) {
        float* w = &t.mean(g, 1, j);
        const float* x = &section_values[j - ka];
        const int within = std::min(kLengths, kb - j + 1);
        float sum = 0.0f;
        for (int length = 1; length <= within; ++length) {
          sum += x[length - 1];
          w[length - 1] = sum;
        }
        for (int length = within + 1; length <= kLengths; ++length) w[length - 1] = sum;
      }
      const float n = static_cast<float>(12 * (b - a + 1));
      const float mean = s1 / n;
      const float sd = std::sqrt(s2 / n - mean * mean);  // population deviation, no floor
      // A section without spread has no standardised windows; it is not searched.
      usable[g] = sd > 0.0f && std::isfinite(sd);
      if (!usable[g]) continue;
      for (int j = ka; j <= kb; ++j) {
        float* w = &t.mean(g, 1, j);
        for (int length = 1; length <= kLengths; ++length)
          w[length - 1] = (w[length - 1] / static_cast<float>(length) - mean) / sd;
      }
    }

    for (;;) {
      // Search pass: the strongest peak or dip over all sections, each window
      // evaluated once, in the first section that reaches it.
      t.clear_tested();
      float best = 0.0f;
      Stretch found;
      for (int g = 1; g <= section_count; ++g) {
        if (!usable[g]) continue;
        const int a = sections.section_first(s, g), b = sections.section_last(s, g);
        const int kb = 12 * b;
        for (int y = a; y <= b; ++y) {
          // The first two years of a section are searched only in a section
          // that starts at the earliest start.
          if (!(y >= a + 2 || a <= earliest)) continue;
          for (int m = 1; m <= 12; ++m) {
            const int k = 12 * (y - 1) + m;
            const int max_length = static_cast<int>(0.8f * static_cast<float>(t.cap(k)));
            const float* inside_of = &t.mean(g, 1, k);
            float sw = 0.0f;
            for (int length = 1; length <= max_length; ++length) {
              const int e = k + length - 1;
              if (seasonal) sw += seasonal->seasonality_weights(calendar_month(e));
              // A section that does not reach the latest end keeps its windows
              // 24 months from its end; in its first year only January starts
              // windows longer than one month.
              if (e > kb || (e + 24 > kb && b < latest) || (y == a && m > 1 && length > 1)) break;
              // A longer window ends at the section's last month or a year before it.
              if (length >= 2 && kb - 12 < e && e < kb) continue;
              if (t.tested(length, k)) continue;

              int before_length = c, before_start = k - c, after_length = c;
              if (y < a + tuning.comparison_window_years) {
                before_length = 12 * (y - a);
                before_start = k - before_length;
              }
              if (y == a) after_length = long_comparison;
              if (e + c > kb) after_length = 12 * ((kb - e) / 12);
              if (e + 12 > kb) {
                before_length = long_comparison;
                before_start = k - before_length;
              }

              float factor;
              if (seasonal) {
                const int effective = static_cast<int>(static_cast<float>(length) -
                                                       std::fabs(sw) * tuning.seasonal_balance /
                                                           seasonal->seasonality_weight_sum);
                factor = factor_of[std::max(1, effective)];
              } else {
                factor = factor_of[length];
              }
              t.tested(length, k) = 1;

              const float before = before_length != 0 ? t.mean(g, before_length, before_start) : 0.0f;
              const float after = after_length != 0 ? t.mean(g, after_length, e + 1) : 0.0f;
              const float ref = (static_cast<float>(before_length) * before + static_cast<float>(after_length) * after) /
                                static_cast<float>(before_length + after_length);
              const float inside = inside_of[length - 1];
              const float dev = inside - ref;
              const float weight = dev * dev * factor;
              if (!(weight >= threshold)) continue;
              // With one comparison window the missing side's difference is 0.
              const float d1 = before_length != 0 ? inside - before : 0.0f;
              const float d2 = after_length != 0 ? after - inside : 0.0f;
              if (before_length != 0 && after_length != 0) {
                // A peak or a dip, not a step: the differences change sign (0 counts as positive).
                if ((d1 >= 0.0f) == (d2 >= 0.0f)) continue;
                if (!(d1 * d1 * factor >= threshold) || !(d2 * d2 * factor >= threshold)) continue;
              }
              if (weight > best) {
                best = weight;
                found = {k, length, g, before_start, e + after_length, dev, d1, d2};
              }
            }
          }
        }
      }
      if (best < threshold) break;

      // Refinement window: the comparison windows, clipped to the period.
      int bs = found.before_start;
      if (bs < ms + 3) bs = ms;
      int ae = found.after_end;
      if (ae > me - 3) ae = me;
      int kk = found.start, ll = found.length;
      float dev = found.dev, d1 = found.d1, d2 = found.d2;
      const int g_found = found.section;

      if (found.length >= 3) {
        const int n = ae - bs + 1;
        refine_series.resize(n);
        for (int i = 1; i <= n; ++i) refine_series[i - 1] = t.mean(g_found, 1, bs + i - 1);
        int ih_first = found.start - bs + 1;
        if (ih_first < 4) ih_first = 1;
        int ih_last = found.start + found.length - bs;
        if (ih_last > n - 3) ih_last = n;
        const int month_offset = (bs - 1) % 12;
        int edge_count = 0;
        int edge_positions[3] = {};
        optsgi(refine_series.data(), n, ih_first, ih_last, month_offset,
               seasonal ? &seasonal->seasonal_profile : nullptr, edge_count, edge_positions,
               tuning.seasonal_fit_min_length, tuning.ih_search_width);
        kk = edge_positions[0] + bs;
        ll = edge_positions[1] - edge_positions[0];
        if (edge_count == 1) {
          // A single edge after the detected start ends a stretch that starts
          // at the window's start; otherwise the stretch runs to its end.
          ll = ae - kk + 1;
          if (kk > found.start) {
            ll = kk - bs;
            kk = bs;
          }
        }
        float before_sum = 0.0f, inside_sum = 0.0f, after_sum = 0.0f;
        int before_count = 0, inside_count = 0, after_count = 0;
        for (int i = bs; i <= ae; ++i) {
          const float v = t.mean(g_found, 1, i);
          if (i < kk) {
            before_sum += v;
            ++before_count;
          } else if (i < kk + ll) {
            inside_sum += v;
            ++inside_count;
          } else {
            after_sum += v;
            ++after_count;
          }
        }
        const float inside_mean = inside_sum / static_cast<float>(inside_count);
        dev = inside_mean - (before_sum + after_sum) / static_cast<float>(before_count + after_count);
        d1 = before_count > 0 ? inside_mean - before_sum / static_cast<float>(before_count) : 0.0f;
        d2 = after_count > 0 ? inside_mean - after_sum / static_cast<float>(after_count) : 0.0f;
      }

      // Removal: every window of every section loses dev times the share of
      // its months inside the stretch (the found section's deviation for all).
      const int je = std::min(me, kk + ll - 1);
      for (int g = 1; g <= section_count; ++g) {
        for (int j = std::max(ms, kk - (kLengths - 1)); j <= je; ++j) {
          float* w = &t.mean(g, 1, j);
          for (int length = 1; length <= kLengths; ++length) {
            const int o1 = std::max(kk, j);
            const int o2 = std::min(je + 1, j + length);
            if (o2 > o1)
              w[length - 1] = w[length - 1] - static_cast<float>(o2 - o1) * dev / static_cast<float>(length);
          }
        }
      }

      // Only shorter windows are tried near a found stretch from now on.
      const int c8 = static_cast<int>(0.8f * static_cast<float>(ll));
      for (int j = std::max(ms, found.start - c8); j <= std::min(me, found.start + c8); ++j)
        t.cap(j) = std::min(t.cap(j), found.length);

      if (ll > tuning.max_short_ih_length) continue;
      const int e = kk + ll - 1;
      for (int i = kk; i <= e; ++i) {
        int& flag = month_flags(s, (i - 1) / 12 + 1, (i - 1) % 12 + 1);
        if (ll < tuning.min_break_distance) {
          if (outlier_filtering == 1 && flag < 7) flag = 7;
          continue;
        }
        if (flag < 6) flag = 6;
        if (i != kk) continue;
        int& count = short_breaks.short_break_count(s);
        auto append = [&](int position, float size) {
          ++count;
          short_breaks.short_break_position(s, count) = position;
          short_breaks.short_break_size(s, count) = size;
          short_breaks.short_break_section(s, count) = g_found;
        };
        if (kk > ms && std::fabs(d1) > 0.1f) {
          // The start edge leaves room for its end edge.
          if (count + 1 > kShortBreaks - 1) fatal_stop(Record() << " Too many short-term IHs (?) in series: " << s);
          append(kk - 1, d1 * d1);
        }
        if (e < me && std::fabs(d2) > 0.1f) {
          if (count + 1 > kShortBreaks) fatal_stop(Record() << " Too many short-term IHs (?) in series: " << s);
          append(e, d2 * d2);
        }
      }
    }
  }
}

}  // namespace homog
