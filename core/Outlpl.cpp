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
#include "outlier_stage.h"
#include "parallel_rows.h"
#include "run.h"

namespace homog {

namespace {

constexpr int kLengths = 36;       // lengths of the stored window means
constexpr int kSearchLengths = 30; // longest searched window: INT(0.8 * 38)
constexpr int kStartCap = 38;
static_assert(kMaxSections <= 255, "a section number is kept in one byte");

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
    owner_.resize(std::max(owner_.size(), months * kSearchLengths));
    cap_.resize(std::max(cap_.size(), months));
  }
  void start(int sections, int first, int last) {
    first_ = first;
    months_ = std::max(0, last - first + 1);
    std::fill_n(means_.begin(), static_cast<std::size_t>(sections) * months_ * kLengths, 0.0f);
    std::fill_n(cap_.begin(), months_, kStartCap);
    std::fill_n(owner_.begin(), static_cast<std::size_t>(months_) * kSearchLengths, 0);
  }

  // window_mean(g, L, j): the standardised mean of the L months from month j of
  // section g; the lengths of one start month lie next to each other.
  float& mean(int g, int length, int j) {
    check_month(j);
    return means_[(static_cast<std::size_t>(g - 1) * months_ + (j - first_)) * kLengths + (length - 1)];
  }
  // owner(L, k): the section that evaluates the window of L months from month
  // k, 0 for none; the lengths of one start month lie next to each other.
  unsigned char* owners(int k) {
    check_month(k);
    return &owner_[static_cast<std::size_t>(k - first_) * kSearchLengths];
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
  std::vector<unsigned char> owner_;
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

// The best candidate window starting in one month.
struct MonthBest {
  bool found = false;
  float weight = 0.0f;
  Stretch stretch;
};

// The stretch as the removal and the flags take it: its start and length after
// the refinement and its three deviations.
struct Refined {
  int start = 0, length = 0;
  float dev = 0.0f, d1 = 0.0f, d2 = 0.0f;
};

// What every station of one call shares: the threshold, the comparison
// windows and the length factor of each window length by the calendar month
// it starts in.
struct SearchSetup {
  float threshold = 0.0f;
  int comparison_years = 0;
  int comparison = 0;       // c = 12 * comparison_window_years
  int long_comparison = 0;  // max(36, c)
  float factor[13][kSearchLengths + 1] = {};
};

// The length factor of a window depends only on its length and the calendar
// month it starts in: L^exp, or with the seasonal tables Le^exp with the
// effective length Le = INT(L - |sw| * balance / weight sum), sw the sum of the
// seasonality weights of its months.
void set_up_search(const SeasonalTables* seasonal, const Tuning& tuning, SearchSetup& setup) {
  setup.threshold = tuning.short_ih_threshold;
  setup.comparison_years = tuning.comparison_window_years;
  setup.comparison = 12 * tuning.comparison_window_years;
  HOMOG_CHECK(setup.comparison <= kLengths);
  setup.long_comparison = std::max(36, setup.comparison);
  float power_of[kSearchLengths + 1];
  for (int i = 1; i <= kSearchLengths; ++i) power_of[i] = std::pow(static_cast<float>(i), tuning.length_exponent);
  for (int first_month = 1; first_month <= 12; ++first_month) {
    float sw = 0.0f;
    for (int length = 1; length <= kSearchLengths; ++length) {
      if (!seasonal) {
        setup.factor[first_month][length] = power_of[length];
        continue;
      }
      sw += seasonal->seasonality_weights(calendar_month(first_month + length - 1));
      const int effective = static_cast<int>(static_cast<float>(length) -
                                             std::fabs(sw) * tuning.seasonal_balance /
                                                 seasonal->seasonality_weight_sum);
      setup.factor[first_month][length] = power_of[std::max(1, effective)];
    }
  }
}

// The months a station's tables cover: its period and its sections, with room
// below a section for the longest before-window.
void month_range(int s, const IntVector& period_start, const IntVector& period_end,
                 const ReferenceSections& sections, int long_comparison, int& first, int& last) {
  first = period_start(s) * 12 - 11;
  last = period_end(s) * 12;
  for (int g = 1; g <= sections.section_count(s); ++g) {
    first = std::min(first, 12 * sections.section_first(s, g) - 11 - long_comparison);
    last = std::max(last, 12 * sections.section_last(s, g));
  }
}

// The standardised window means of every section of station s. The sum for L
// months from j is the sum for L - 1 months plus month j + L - 1, the same
// in-order sum that adding each month to every window containing it gives;
// months past the section's end add nothing. A section without spread has no
// standardised windows and is marked unusable: it is not searched.
void fill_window_means(int s, const ReferenceSections& sections, const SectionSeries& relative_series,
                       StationTables& t, std::vector<float>& section_values, std::vector<char>& usable) {
  for (int g = 1; g <= sections.section_count(s); ++g) {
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
    usable[g] = sd > 0.0f && std::isfinite(sd);
    if (!usable[g]) continue;
    for (int j = ka; j <= kb; ++j) {
      float* w = &t.mean(g, 1, j);
      for (int length = 1; length <= kLengths; ++length)
        w[length - 1] = (w[length - 1] / static_cast<float>(length) - mean) / sd;
    }
  }
}

// The section that evaluates each window: the first, in stored order, whose
// rules admit it. The rules do not change from pass to pass, and the length
// caps apply to every section alike. search_first..search_last are the start
// months of the admitted windows.
void assign_window_owners(int s, int year_count, const ReferenceSections& sections, const std::vector<char>& usable,
                          StationTables& t, int& search_first, int& search_last) {
  int earliest = year_count, latest = 0;
  for (int g = 1; g <= sections.section_count(s); ++g) {
    earliest = std::min(earliest, sections.section_first(s, g));
    latest = std::max(latest, sections.section_last(s, g));
  }
  for (int g = 1; g <= sections.section_count(s); ++g) {
    if (!usable[g]) continue;
    const int a = sections.section_first(s, g), b = sections.section_last(s, g);
    const int kb = 12 * b;
    for (int y = a; y <= b; ++y) {
      // The first two years of a section are searched only in a section that
      // starts at the earliest start.
      if (!(y >= a + 2 || a <= earliest)) continue;
      for (int m = 1; m <= 12; ++m) {
        const int k = 12 * (y - 1) + m;
        unsigned char* owner = t.owners(k);
        for (int length = 1; length <= kSearchLengths; ++length) {
          const int e = k + length - 1;
          // A section that does not reach the latest end keeps its windows 24
          // months from its end; in its first year only January starts
          // windows longer than one month.
          if (e > kb || (e + 24 > kb && b < latest) || (y == a && m > 1 && length > 1)) break;
          // A longer window ends at the section's last month or a year before it.
          if (length >= 2 && kb - 12 < e && e < kb) continue;
          if (owner[length - 1] == 0) owner[length - 1] = static_cast<unsigned char>(g);
          search_first = std::min(search_first, k);
          search_last = std::max(search_last, k);
        }
      }
    }
  }
}

// The best candidate window starting at month k (over its lengths): a peak or
// a dip against its comparison windows whose weight reaches the threshold.
// Equal weights are settled as a scan of the sections in stored order would
// settle them, the earlier section first, then the shorter window.
void evaluate_month(int s, int k, const ReferenceSections& sections, StationTables& t, const SearchSetup& setup,
                    MonthBest& result) {
  result = MonthBest{};
  const float threshold = setup.threshold;
  const int c = setup.comparison;
  const int comparison_years = setup.comparison_years;
  const int long_comparison = setup.long_comparison;
  const int y = (k - 1) / 12 + 1;
  const int max_length = static_cast<int>(0.8f * static_cast<float>(t.cap(k)));
  const unsigned char* owner = t.owners(k);
  const float* factor_at = setup.factor[calendar_month(k)];
  for (int length = 1; length <= max_length; ++length) {
    const int g = owner[length - 1];
    if (g == 0) continue;
    const int a = sections.section_first(s, g);
    const int kb = 12 * sections.section_last(s, g);
    const int e = k + length - 1;

    int before_length = c, before_start = k - c, after_length = c;
    if (y < a + comparison_years) {
      before_length = 12 * (y - a);
      before_start = k - before_length;
    }
    if (y == a) after_length = long_comparison;
    if (e + c > kb) after_length = 12 * ((kb - e) / 12);
    if (e + 12 > kb) {
      before_length = long_comparison;
      before_start = k - before_length;
    }

    const float factor = factor_at[length];
    const float before = before_length != 0 ? t.mean(g, before_length, before_start) : 0.0f;
    const float after = after_length != 0 ? t.mean(g, after_length, e + 1) : 0.0f;
    const float ref = (static_cast<float>(before_length) * before + static_cast<float>(after_length) * after) /
                      static_cast<float>(before_length + after_length);
    const float inside = t.mean(g, length, k);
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
    if (weight > result.weight || (result.found && weight == result.weight && g < result.stretch.section)) {
      result.weight = weight;
      result.found = true;
      result.stretch = {k, length, g, before_start, e + after_length, dev, d1, d2};
    }
  }
}

// Refinement of a found stretch of three months or more: the window of its
// comparison windows, clipped to the period ms..me, is segmented by optsgi,
// and the deviations are taken again from the refined edges. Shorter
// stretches keep the start, length and deviations of the search.
Refined refine_stretch(const Stretch& found, int ms, int me, StationTables& t, const SeasonalTables* seasonal,
                       const Tuning& tuning, std::vector<float>& refine_series) {
  Refined r{found.start, found.length, found.dev, found.d1, found.d2};
  if (found.length < 3) return r;
  int bs = found.before_start;
  if (bs < ms + 3) bs = ms;
  int ae = found.after_end;
  if (ae > me - 3) ae = me;
  const int g = found.section;

  const int n = ae - bs + 1;
  refine_series.resize(n);
  for (int i = 1; i <= n; ++i) refine_series[i - 1] = t.mean(g, 1, bs + i - 1);
  int ih_first = found.start - bs + 1;
  if (ih_first < 4) ih_first = 1;
  int ih_last = found.start + found.length - bs;
  if (ih_last > n - 3) ih_last = n;
  const int month_offset = (bs - 1) % 12;
  int edge_count = 0;
  int edge_positions[3] = {};
  optsgi(refine_series.data(), n, ih_first, ih_last, month_offset, seasonal ? &seasonal->seasonal_profile : nullptr,
         edge_count, edge_positions, tuning.seasonal_fit_min_length, tuning.ih_search_width);
  r.start = edge_positions[0] + bs;
  r.length = edge_positions[1] - edge_positions[0];
  if (edge_count == 1) {
    // A single edge after the detected start ends a stretch that starts at
    // the window's start; otherwise the stretch runs to its end.
    r.length = ae - r.start + 1;
    if (r.start > found.start) {
      r.length = r.start - bs;
      r.start = bs;
    }
  }

  float before_sum = 0.0f, inside_sum = 0.0f, after_sum = 0.0f;
  int before_count = 0, inside_count = 0, after_count = 0;
  for (int i = bs; i <= ae; ++i) {
    const float v = t.mean(g, 1, i);
    if (i < r.start) {
      before_sum += v;
      ++before_count;
    } else if (i < r.start + r.length) {
      inside_sum += v;
      ++inside_count;
    } else {
      after_sum += v;
      ++after_count;
    }
  }
  const float inside_mean = inside_sum / static_cast<float>(inside_count);
  r.dev = inside_mean - (before_sum + after_sum) / static_cast<float>(before_count + after_count);
  r.d1 = before_count > 0 ? inside_mean - before_sum / static_cast<float>(before_count) : 0.0f;
  r.d2 = after_count > 0 ? inside_mean - after_sum / static_cast<float>(after_count) : 0.0f;
  return r;
}

// Removal of the stretch from the working means: every window of every
// section loses dev times the share of its months inside the stretch (the
// found section's deviation for all). Returns the stretch's last month
// within the period.
int remove_stretch(const Refined& r, int section_count, int ms, int me, StationTables& t) {
  const int je = std::min(me, r.start + r.length - 1);
  for (int g = 1; g <= section_count; ++g) {
    for (int j = std::max(ms, r.start - (kLengths - 1)); j <= je; ++j) {
      float* w = &t.mean(g, 1, j);
      for (int length = 1; length <= kLengths; ++length) {
        const int o1 = std::max(r.start, j);
        const int o2 = std::min(je + 1, j + length);
        if (o2 > o1) w[length - 1] = w[length - 1] - static_cast<float>(o2 - o1) * r.dev / static_cast<float>(length);
      }
    }
  }
  return je;
}

// Length caps: only windows shorter than the found one are tried near it from
// now on, over the start months cap_first..cap_last.
void cap_lengths_near(const Stretch& found, int refined_length, int ms, int me, StationTables& t, int& cap_first,
                      int& cap_last) {
  const int c8 = static_cast<int>(0.8f * static_cast<float>(refined_length));
  cap_first = std::max(ms, found.start - c8);
  cap_last = std::min(me, found.start + c8);
  for (int j = cap_first; j <= cap_last; ++j) t.cap(j) = std::min(t.cap(j), found.length);
}

[[noreturn]] void too_many_short_breaks(int s) {
  fatal_stop(Record() << " Too many short-term IHs (?) in series: " << s);
}

// Flags and edges of a stretch of at most max_short_ih_length months: a
// shorter one than min_break_distance is a short outlier run (flag 7, with
// outlier filtering on); a longer one gets flag 6, and its start and end
// edges enter the short break list when their deviation exceeds 0.1. An
// edge that finds the list full stops the run.
void flag_stretch(int s, const Refined& r, int section, int ms, int me, const Tuning& tuning, int outlier_filtering,
                  MonthFlags& month_flags, ShortBreakList& short_breaks) {
  if (r.length > tuning.max_short_ih_length) return;
  const int e = r.start + r.length - 1;
  for (int i = r.start; i <= e; ++i) {
    int& flag = month_flags(s, (i - 1) / 12 + 1, (i - 1) % 12 + 1);
    if (r.length < tuning.min_break_distance) {
      if (outlier_filtering == 1 && flag < kFlagOutlierRun) flag = kFlagOutlierRun;
      continue;
    }
    if (flag < kFlagShortTerm) flag = kFlagShortTerm;
    if (i != r.start) continue;
    int& count = short_breaks.short_break_count(s);
    auto append = [&](int position, float size) {
      ++count;
      short_breaks.short_break_position(s, count) = position;
      short_breaks.short_break_size(s, count) = size;
      short_breaks.short_break_section(s, count) = section;
    };
    if (r.start > ms && std::fabs(r.d1) > 0.1f) {
      // The start edge leaves room for its end edge.
      if (count + 1 > kShortBreaks - 1) too_many_short_breaks(s);
      append(r.start - 1, r.d1 * r.d1);
    }
    if (e < me && std::fabs(r.d2) > 0.1f) {
      if (count + 1 > kShortBreaks) too_many_short_breaks(s);
      append(e, r.d2 * r.d2);
    }
  }
}

// The work vectors of one thread.
struct StationWork {
  StationTables t;
  std::vector<float> section_values, refine_series;
  std::vector<MonthBest> month_best;
  std::vector<char> usable = std::vector<char>(kMaxSections + 1);
};

// The search of one station.
void search_station(int s, int year_count, const IntVector& period_start, const IntVector& period_end,
                    const ReferenceSections& sections, const SectionSeries& relative_series, MonthFlags& month_flags,
                    ShortBreakList& short_breaks, const SeasonalTables* seasonal, const Tuning& tuning,
                    int outlier_filtering, const SearchSetup& setup, StationWork& work) {
  StationTables& t = work.t;
  std::vector<MonthBest>& month_best = work.month_best;
  const int section_count = sections.section_count(s);
  const int ms = period_start(s) * 12 - 11;
  const int me = period_end(s) * 12;
  int first, last;
  month_range(s, period_start, period_end, sections, setup.long_comparison, first, last);
  t.start(section_count, first, last);
  month_best.resize(std::max(0, last - first + 1));
  fill_window_means(s, sections, relative_series, t, work.section_values, work.usable);
  int search_first = last + 1, search_last = first - 1;
  assign_window_owners(s, year_count, sections, work.usable, t, search_first, search_last);

  // Months whose windows must be evaluated again: all at first, then those
  // whose windows read a mean changed by the removal or whose length cap fell.
  int dirty[2][2] = {{search_first, search_last}, {1, 0}};
  for (;;) {
    for (const auto& range : dirty)
      for (int k = std::max(range[0], search_first); k <= std::min(range[1], search_last); ++k)
        evaluate_month(s, k, sections, t, setup, month_best[k - first]);

    // Search pass: the strongest peak or dip over all months; equal weights
    // go to the earlier section, then the earlier month.
    float best = 0.0f;
    const MonthBest* chosen = nullptr;
    for (int k = search_first; k <= search_last; ++k) {
      const MonthBest& candidate = month_best[k - first];
      if (!candidate.found) continue;
      if (candidate.weight > best ||
          (chosen && candidate.weight == best && candidate.stretch.section < chosen->stretch.section)) {
        best = candidate.weight;
        chosen = &candidate;
      }
    }
    if (best < setup.threshold) return;
    const Stretch found = chosen->stretch;

    const Refined refined = refine_stretch(found, ms, me, t, seasonal, tuning, work.refine_series);
    const int je = remove_stretch(refined, section_count, ms, me, t);
    int cap_first, cap_last;
    cap_lengths_near(found, refined.length, ms, me, t, cap_first, cap_last);

    // A window reads the means of its own months, of up to 36 months before
    // it and of up to 36 months after it.
    dirty[0][0] = refined.start - (kLengths - 1) - (kSearchLengths - 1) - 1;
    dirty[0][1] = je + kLengths;
    dirty[1][0] = cap_first;
    dirty[1][1] = cap_last;

    flag_stretch(s, refined, found.section, ms, me, tuning, outlier_filtering, month_flags, short_breaks);
  }
}

}  // namespace

// The stations are searched independently (each writes only its own flags and
// list), on the solver's thread count.
void outlpl(int station_count, int year_count, const IntVector& station_quality, const IntVector& period_start,
            const IntVector& period_end, const ReferenceSections& sections, const SectionSeries& relative_series,
            MonthFlags& month_flags, ShortBreakList& short_breaks, const SeasonalTables* seasonal,
            const Tuning& tuning, int outlier_filtering) {
  SearchSetup setup;
  set_up_search(seasonal, tuning, setup);

  // Each thread's tables are sized for the largest station here, on the
  // calling thread, so that their memory is given back when the call ends.
  std::size_t largest_means = 0, largest_months = 0;
  for (int s = 1; s <= station_count; ++s) {
    short_breaks.short_break_count(s) = 0;
    if (!examined_station(station_quality(s))) continue;
    int first, last;
    month_range(s, period_start, period_end, sections, setup.long_comparison, first, last);
    const std::size_t months = static_cast<std::size_t>(std::max(0, last - first + 1));
    largest_means = std::max(largest_means, months * kLengths * sections.section_count(s));
    largest_months = std::max(largest_months, months);
  }
  parallel_rows_with<StationWork>(
      station_count, solver_thread_count(),
      [&] {
        StationWork work;
        work.t.reserve(largest_means, largest_months);
        work.month_best.reserve(largest_months);
        return work;
      },
      [&](StationWork& work, int s) {
        if (!examined_station(station_quality(s))) return;
        search_station(s, year_count, period_start, period_end, sections, relative_series, month_flags,
                       short_breaks, seasonal, tuning, outlier_filtering, setup, work);
      });
}

}  // namespace homog
