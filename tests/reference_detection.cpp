// Plain versions of the detection routines: see reference_detection.h.
#include "reference_detection.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core.h"
#include "run.h"

namespace homog::reference {

namespace {

// States of a year during a window scan. Both later states are above 0, which is the test for
// "already in some window". A break year closes the stretch before it: a window may end on it, and
// the next stretch starts one year later.
constexpr int kUnexamined = 0;
constexpr int kExamined = 1;
constexpr int kBreakYear = 2;

// Finds the slot p, 0 <= p <= n, with list(p) < first_year < list(p + 1) and
// moves slots n + 1 down to p + 1 up by k places, the last first;
// move(from, to) carries the attributes of a slot along. Returns p.
template <class Move>
int make_room(IntTable& list, int s, int n, int k, int first_year, Move move) {
  // With list 0, 30, 100 (n = 1), first_year 50 and k = 2, p becomes 1 and 100 moves from slot 2
  // to slot 4, which frees slots 2 and 3.
  int p = -1;
  for (int q = 0; q <= n; ++q) {
    if (list(s, q) < first_year && first_year < list(s, q + 1)) {
      p = q;
      break;
    }
  }
  // Only the first new break is tested, and a year equal to a listed one fits no gap. The other
  // breaks must lie in the same gap, which the windows of scan_section provide: no known break
  // lies inside them before their last year.
  if (p < 0) throw std::logic_error("the breaks of a window lie in no gap of the annual list");
  // Going downwards keeps a slot from being overwritten before it has been moved when more than k
  // slots shift.
  for (int e = n + 1; e >= p + 1; --e) {
    list(s, e + k) = list(s, e);
    move(e, e + k);
  }
  return p;
}

// The windows of one section, years first..last, with the columns z1 and z2
// held by year index. For each window with breaks, insert(n, k, lo,
// positions, shift_1, shift_2) puts the k breaks into the list; the scan then
// marks their years and counts them into n.
template <class Insert>
void scan_section(int first, int last, std::vector<int>& year_state, const std::vector<float>& z1,
                  const std::vector<float>& z2, float c, int detection_window, int& n, Insert insert) {
  // The last five years of a section start no window of their own; they are examined only when a
  // window begun earlier reaches them.
  for (int o = first; o <= last - 5; ++o) {
    if (year_state[o] != kUnexamined) continue;
    int lo = first, hi = last;

    int j = o - 1;
    while (j >= first && !(year_state[j] > 0)) --j;
    // An examined year on the left extends the window back by up to detection_window years, but
    // not across a break. With j = 20, detection_window = 10 and a break at 15, lo is 16; without
    // the break it is 10. If no year on either side was examined, the window is the whole section.
    if (j >= first) {
      const int m = std::max(j - detection_window, first);
      lo = m;
      for (int t = j; t >= m; --t) {
        if (year_state[t] == kBreakYear) {
          lo = t + 1;
          break;
        }
      }
    }
    j = o + 1;
    while (j <= last && !(year_state[j] > 0)) ++j;
    // The mirror case on the right: the first break from j onwards ends the window and belongs to
    // it, because a break year is the last year of its stretch.
    if (j <= last) {
      const int m = std::min(j + detection_window, last);
      hi = m;
      for (int t = j; t <= m - 1; ++t) {
        if (year_state[t] == kBreakYear) {
          hi = t;
          break;
        }
      }
    }

    const int nw = hi - lo + 1;
    std::vector<float> x1(nw + 1), x2(nw + 1);
    for (int i = 1; i <= nw; ++i) {
      x1[i] = z1[lo + i - 1];
      x2[i] = z2[lo + i - 1];
    }
    // Marked before the search, so a window without breaks also counts as examined and the scan
    // moves past it. Known break years keep their state.
    for (int y = lo; y <= hi; ++y)
      if (year_state[y] == kUnexamined) year_state[y] = kExamined;

    std::vector<int> positions(nw / 3 + 1);
    std::vector<float> shift_1(nw / 3 + 1), shift_2(nw / 3 + 1);
    int k = 0;
    mestdup(&x1[1], &x2[1], nw, k, positions.data(), shift_1.data(), shift_2.data(), c);
    if (k == 0) continue;
    insert(n, k, lo, positions, shift_1, shift_2);
    // Positions count from 1 within the window: position 4 in a window starting at year 20 is year
    // 23.
    for (int i = 0; i < k; ++i) year_state[positions[i] + lo - 1] = kBreakYear;
    // Raised only after insert, which needs the old count to find the closing entry in slot n + 1.
    n += k;
  }
}

}  // namespace

// Scans each section of one station with a penalty that depends on the section's weight, and
// collects the breaks of all sections in one ascending list. Both squared shifts of a break are
// kept apart, unlike in maindet, which adds them.
void predet(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
            IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
            RealTable& annual_break_size_1, RealTable& annual_break_size_2, IntTable& annual_break_section,
            int detection_window, float contrast_scale, float penalty_ceiling, float penalty_drop,
            float penalty_exponent) {
  const int s = station;
  covered_start(s) = year_count;
  covered_end(s) = 0;
  int n = 0;
  // Provisional bounds for make_room. The covered period is known only after the last section, and
  // a later section may reach beyond the earlier ones, so the widest range has to stand here
  // during the scan.
  annual_break_year(s, 0) = 0;
  annual_break_year(s, 1) = year_count;
  // Shared by all sections: a year examined in one section starts no window in a later one, though
  // it can still extend a window there.
  std::vector<int> year_state(year_count + 2, kUnexamined);
  std::vector<float> z1(year_count + 2), z2(year_count + 2);

  for (int g = 1; g <= sections.section_count(s); ++g) {
    const float w = sections.section_weight(s, g);
    const float x = 10.0f * w;
    const float ratio = ::logf(x - 7.0f) / ::logf(x);
    // A heavier section gets a ratio nearer 1. For w = 1.7, x is 17 and the ratio ln 10 / ln 17,
    // about 0.81. The logarithm needs w above 0.7, and the ratio is positive only for w above 0.8.
    const float c = penalty_ceiling - penalty_drop * ::powf(ratio, penalty_exponent);

    const int first = sections.section_first(s, g);
    const int last = sections.section_last(s, g);
    for (int y = first; y <= last; ++y) {
      z1[y] = relative_series(s, g, y, 13);
      z2[y] = relative_series(s, g, y, 14) / contrast_scale;
    }
    covered_start(s) = std::min(covered_start(s), first);
    covered_end(s) = std::max(covered_end(s), last);

    scan_section(first, last, year_state, z1, z2, c, detection_window, n,
                 [&](int n_now, int k, int lo, const std::vector<int>& positions, const std::vector<float>& shift_1,
                     const std::vector<float>& shift_2) {
                   const int p =
                       make_room(annual_break_year, s, n_now, k, positions[0] + lo - 1, [&](int from, int to) {
                         annual_break_size_1(s, to) = annual_break_size_1(s, from);
                         annual_break_size_2(s, to) = annual_break_size_2(s, from);
                         annual_break_section(s, to) = annual_break_section(s, from);
                       });
                   for (int i = 1; i <= k; ++i) {
                     annual_break_year(s, p + i) = positions[i - 1] + lo - 1;
                     annual_break_size_1(s, p + i) = shift_1[i - 1] * shift_1[i - 1];
                     annual_break_size_2(s, p + i) = shift_2[i - 1] * shift_2[i - 1];
                     annual_break_section(s, p + i) = g;
                   }
                 });
  }
  // The bounds now take their final values: the year before the covered period and its last year.
  annual_break_year(s, 0) = covered_start(s) - 1;
  annual_break_year(s, n + 1) = covered_end(s);
  break_count = n;
}

// Works like predet, but with one fixed penalty and with each section cut to the homogenised
// period. The list bounds are therefore final from the start. A section wholly outside that period
// has first > last and is passed over.
void maindet(int station, const IntVector& homog_start, const IntVector& homog_end, int& break_count,
             IntTable& annual_list, const ReferenceSections& sections, const SectionSeries& relative_series,
             RealTable& break_size, IntTable& break_section, int detection_window, float contrast_scale,
             float penalty_factor) {
  const int s = station;
  int n = 0;
  annual_list(s, 0) = homog_start(s) - 1;
  annual_list(s, 1) = homog_end(s);
  const int top = std::max(homog_end(s), 0) + 2;
  std::vector<int> year_state(top, kUnexamined);
  std::vector<float> z1(top), z2(top);

  for (int g = 1; g <= sections.section_count(s); ++g) {
    const int first = std::max(sections.section_first(s, g), homog_start(s));
    const int last = std::min(sections.section_last(s, g), homog_end(s));
    for (int y = first; y <= last; ++y) {
      z1[y] = relative_series(s, g, y, 13);
      z2[y] = relative_series(s, g, y, 14) / contrast_scale;
    }
    scan_section(first, last, year_state, z1, z2, penalty_factor, detection_window, n,
                 [&](int n_now, int k, int lo, const std::vector<int>& positions, const std::vector<float>& shift_13,
                     const std::vector<float>& shift_14) {
                   const int p = make_room(annual_list, s, n_now, k, positions[0] + lo - 1, [&](int from, int to) {
                     break_size(s, to) = break_size(s, from);
                     break_section(s, to) = break_section(s, from);
                   });
                   for (int i = 1; i <= k; ++i) {
                     annual_list(s, p + i) = positions[i - 1] + lo - 1;
                     // One size for both elements: shifts of 3 and 4 give 25. The second shift is
                     // measured after the division by contrast_scale.
                     break_size(s, p + i) = shift_13[i - 1] * shift_13[i - 1] + shift_14[i - 1] * shift_14[i - 1];
                     break_section(s, p + i) = g;
                   }
                 });
  }
  break_count = n;
}

// Turns each break year into a month index by trying splits of the 48 months around it. The first
// section that can hold all 48 months decides; later sections leave a placed break alone.
void hopont(int station_count, const IntVector& detected_break_count, const IntTable& annual_list,
            IntTable& break_position, const ReferenceSections& sections, const SectionSeries& relative_series,
            const RealVector& seasonal_profile, int month_search_width) {
  const int M = month_search_width;
  for (int s = 1; s <= station_count; ++s) {
    const int n = detected_break_count(s);
    if (n < 0) continue;
    std::vector<bool> placed(n + 1, false);
    for (int g = 1; g <= sections.section_count(s); ++g) {
      const int first = sections.section_first(s, g);
      const int last = sections.section_last(s, g);
      std::vector<float> all;
      for (int y = first; y <= last; ++y)
        for (int m = 1; m <= 12; ++m) all.push_back(relative_series(s, g, y, m));
      float mean = 0.0f, sd = 0.0f;
      atlszor(all.data(), static_cast<int>(all.size()), mean, sd);

      for (int i = 1; i <= n; ++i) {
        const int yb = annual_list(s, i);
        // The window runs from year yb - 1 to yb + 2, and this condition keeps all four years
        // inside the section.
        if (placed[i] || !(first < yb && yb < last - 1)) continue;
        float z[49];
        int months[49];
        for (int p = 1; p <= 48; ++p) {
          const int year = yb - 1 + (p - 1) / 12;
          const int month = p % 12 == 0 ? 12 : p % 12;
          months[p] = month;
          // Scaled by the mean and deviation of the whole section, not of the 48 months.
          z[p] = (relative_series(s, g, year, month) - mean) / sd;
        }
        float best = 1e9f;
        int chosen = -1;
        // Split c puts months 1..c before the break and the rest after it. c = 24 is December of
        // yb, the centre of the search. month_search_width must stay below 48 so that neither part
        // becomes empty.
        for (int c = 24 - M / 2; c <= 24 + M / 2; ++c) {
          float before, after, level, amplitude;
          szezil(&z[1], &months[1], c, seasonal_profile, before, level, amplitude);
          szezil(&z[c + 1], &months[c + 1], 48 - c, seasonal_profile, after, level, amplitude);
          const float total = before + after;
          // The strict comparison keeps the earliest of equal splits. A total that is not a number
          // never wins, so chosen can stay at -1.
          if (best > total) {
            best = total;
            // For yb = 30 and c = 27 this gives 363, March of year 31, the last month before the
            // break.
            chosen = yb * 12 + c - 24;
          }
        }
        if (chosen < 0) throw std::logic_error("no split of a refinement window is below 1e9");
        break_position(s, i) = chosen;
        placed[i] = true;
      }
    }
    for (int i = 1; i <= n; ++i)
      if (!placed[i]) break_position(s, i) = annual_list(s, i) * 12;
  }
}

// Runs maindet for every station, then hopont for all of them together. The annual list lives only
// here; callers get the month positions.
void homogfo(int station_count, IntVector& detected_break_count, const IntVector& homog_start,
             const IntVector& homog_end, IntTable& break_position, const ReferenceSections& sections,
             const SectionSeries& relative_series, RealTable& break_size, IntTable& break_section,
             const RealVector& seasonal_profile, int month_search_width, int detection_window, float contrast_scale,
             float penalty_factor) {
  IntTable annual_list(dim(station_count), dim(0, kAnnualBreakSlots));
  for (int s = 1; s <= station_count; ++s) {
    if (homog_end(s) != 0) {
      int n = 0;
      reference::maindet(s, homog_start, homog_end, n, annual_list, sections, relative_series, break_size,
                         break_section, detection_window, contrast_scale, penalty_factor);
      detected_break_count(s) = n;
    } else {
      // -1 marks a station that is not homogenised, as distinct from 0 for one without breaks;
      // hopont skips it.
      detected_break_count(s) = -1;
    }
  }
  reference::hopont(station_count, detected_break_count, annual_list, break_position, sections, relative_series,
                    seasonal_profile, month_search_width);
}

// Searches each station for short-lived shifts in rounds. A round picks the strongest remaining
// anomaly, fits a window around it with optsgs, and either records the edges or flags the months
// between them. Used months and edges found carry over to the next round; the rounds end when no
// candidate reaches a threshold, the window is too short or no edge is found.
void seconde(int station_count, ShortBreakList& short_breaks, const WorkingBreaks& breaks, const IntVector& homog_start,
             const ReferenceSections& sections, const SectionSeries& homogenised_relative_series,
             MonthFlags& month_flags, const RealVector& seasonal_profile, const Tuning& tuning, int outlier_filtering) {
  const SectionSeries& series = homogenised_relative_series;
  const int month_total = series.year_count() * 12;
  const int W = tuning.secondary_half_window;
  // Month index l counts from 1 at January of year 1: l = 363 is year 31, month 3.
  auto value = [&](int s, int g, int l) { return series(s, g, (l - 1) / 12 + 1, (l - 1) % 12 + 1); };

  for (int s = 1; s <= station_count; ++s) {
    short_breaks.short_break_count(s) = 0;
    const int break_count = breaks.break_count(s);
    if (break_count < 0) continue;
    // Same month index as l. A break position is the last month of the stretch before it, and
    // entry break_count + 1 is read as well, as the closing position.
    auto position = [&](int k) { return breaks.break_year(s, k) * 12 + breaks.break_month(s, k) - 12; };
    std::vector<int> window_used(month_total + 1, 0), break_mark(month_total + 1, 0);
    std::vector<float> five_month_mean(month_total + 1, 0.0f);
    // The window around a candidate can reach past either end of the series, where no mark exists.
    auto mark_at = [&](int i) { return i >= 0 && i <= month_total ? break_mark[i] : 0; };

    while (true) {
      float z_best = 0.0f, m_best = 0.0f;
      int z_candidate = 0, mean_candidate = 0;
      for (int g = 1; g <= sections.section_count(s); ++g) {
        const int ms = sections.section_first(s, g) * 12 - 12;
        const int me = sections.section_last(s, g) * 12;
        std::fill(five_month_mean.begin(), five_month_mean.end(), 0.0f);
        std::vector<float> unused;
        for (int k = ms + 1; k <= me; ++k) {
          if (window_used[k] == 1) continue;
          const float x = value(s, g, k);
          unused.push_back(x);
          // Each unused month adds a fifth to the five windows that contain it; slot i belongs to
          // the window i..i + 4. A used month adds nothing.
          for (int i = k - 4; i <= k; ++i)
            if (i > ms) five_month_mean[i] = five_month_mean[i] + 0.2f * x;
        }
        if (unused.size() < 40) continue;
        float mean = 0.0f, sd = 0.0f;
        atlszor(unused.data(), static_cast<int>(unused.size()), mean, sd);
        for (int i = ms + 1; i <= me - 4; ++i) {
          if (window_used[i] == 1) continue;
          const float z = (five_month_mean[i] - mean) / sd;
          if (std::fabs(z) > z_best) {
            z_best = std::fabs(z);
            // The middle month of the five.
            z_candidate = i + 2;
          }
          if (i > ms + 5) {
            // Joins two adjacent five-month windows into a ten-month mean. It is not standardised,
            // and the candidate is the first month of the later half.
            const float t = (five_month_mean[i - 5] + five_month_mean[i]) * 0.5f;
            if (std::fabs(t) > m_best) {
              m_best = std::fabs(t);
              mean_candidate = i;
            }
          }
        }
      }

      int c = 0;
      // The standardised test has priority; the ten-month mean counts only when it fails.
      if (z_best >= tuning.secondary_z_threshold)
        c = z_candidate;
      else if (m_best >= tuning.secondary_mean_threshold)
        c = mean_candidate;
      else
        break;

      for (int k = 1; k <= break_count + 1; ++k) break_mark[position(k)] = 1;

      int g = 0;
      // Prefers a section where the candidate lies well away from both ends and lowers the margin
      // only if there is none. Margin 2 admits every candidate in the section that proposed it,
      // since candidates lie at least three months after ms and two before me.
      for (const int h : {20, 10, 2}) {
        for (int k = 1; k <= sections.section_count(s); ++k) {
          const int ms = sections.section_first(s, k) * 12 - 12;
          const int me = sections.section_last(s, k) * 12;
          if (ms + h < c && c <= me - h) {
            g = k;
            break;
          }
        }
        if (g != 0) break;
      }
      if (g == 0) throw std::logic_error("no section holds the candidate");
      const int ms = sections.section_first(s, g) * 12 - 12;
      const int me = sections.section_last(s, g) * 12;
      // The array now holds single months of the chosen section; the next round clears it before
      // forming means again.
      for (int k = ms + 1; k <= me; ++k) five_month_mean[k] = value(s, g, k);
      float mean = 0.0f, sd = 0.0f;
      atlszor(&five_month_mean[ms + 1], me - ms, mean, sd);

      int lo = c - W, hi = c + W;
      // No early exit here: the last hit is the mark nearest to c. The window is lo + 1..hi, so a
      // mark at lo stays outside while one at hi is inside. Testing ms and me as well keeps the
      // window within the section.
      for (int i = c - W + 1; i <= c - 1; ++i)
        if (mark_at(i) == 1 || i == ms) lo = i;
      for (int i = c; i <= c + W - 1; ++i) {
        if (mark_at(i) == 1 || i == me) {
          hi = i;
          break;
        }
      }
      const int L = hi - lo;
      // Ends the search for this station, not just this round.
      if (L < 24) break;
      std::vector<float> values(L + 1);
      for (int j = 1; j <= L; ++j) {
        values[j] = (five_month_mean[lo + j] - mean) / sd;
        window_used[lo + j] = 1;
      }
      // The number of calendar months before the first value: lo = 363 gives 3, so the window
      // starts in April.
      const int month_offset = lo % 12;

      int edge_count = 0;
      int edge_positions[3] = {0, 0, 0};
      optsgs(&values[1], L, &seasonal_profile, month_offset, edge_count, edge_positions, tuning.seasonal_fit_min_length,
             tuning.secondary_penalty);
      if (edge_count == 0) break;
      // Checked before anything is stored, so the count cannot pass 80.
      if (short_breaks.short_break_count(s) + edge_count > 80)
        fatal_stop(Record() << " Secondary D: Too many short-term IHs, in series " << s);

      int p1 = lo + edge_positions[0];
      int p2 = 0;
      break_mark[p1] = 1;
      if (edge_count == 2) {
        p2 = lo + edge_positions[1];
        break_mark[p2] = 1;
      } else {
        // A single edge needs a second end for its stretch: the nearer of the working breaks on
        // either side, the later one on a tie. With prev = 190, p1 = 200 and next = 260, the
        // stretch is 190 to 200.
        int k = 0;
        for (int q = 1; q <= break_count + 1; ++q) {
          if (position(q) > p1) {
            k = q;
            break;
          }
        }
        // The edge mark and the used months remain, so the next round looks elsewhere.
        if (k == 0) continue;  // no entry above the edge
        const int next = position(k);
        const int prev = k == 1 ? homog_start(s) * 12 : position(k - 1);
        p2 = next;
        if (p1 - prev < next - p1) {
          p2 = p1;
          p1 = prev;
        }
      }

      const int stretch = p2 - p1;
      // A stretch this short is not recorded as breaks. With filtering on, its months get flag 7,
      // which spatr no longer accepts when it selects by flag; flags already above 6 are kept.
      if (stretch < tuning.min_break_distance) {
        if (outlier_filtering == 1) {
          for (int l = p1; l <= p2; ++l) {
            int& flag = month_flags(s, (l - 1) / 12 + 1, (l - 1) % 12 + 1);
            if (flag <= 6) flag = 7;
          }
        }
      } else {
        for (int e = 1; e <= edge_count; ++e) {
          const int count = ++short_breaks.short_break_count(s);
          // Only edges found by optsgs are recorded; a working break that closed the stretch is
          // already in its own list.
          short_breaks.short_break_position(s, count) = lo + edge_positions[e - 1];
          // All edges of a round share the squared z_best, also when the ten-month mean chose the
          // candidate.
          short_breaks.short_break_size(s, count) = z_best * z_best;
          short_breaks.short_break_section(s, count) = g;
        }
        if (break_count + short_breaks.short_break_count(s) > 119)
          fatal_stop(Record() << " Secondary D: Too many total IHs, in series " << s);
      }
    }
  }
}

}  // namespace homog::reference
