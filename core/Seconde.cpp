// Secondary detection: seconde(station_count, year_count, short_breaks, breaks,
// homog_start, homog_end, sections, homogenised_relative_series, month_flags,
// seasonal_profile, tuning, outlier_filtering) searches every homogenised
// station's corrected relative series for the month where a 5-month mean
// stands out most (failing that, a 10-month mean), segments a window of up to
// +-secondary_half_window months around it that crosses no break with optsgs,
// and records the new breaks as the station's short list. A stretch shorter
// than min_break_distance months between two breaks is flagged 7 instead when
// outlier filtering is on. The search repeats until no candidate is strong
// enough. With no seasonal profile every window segment costs its plain sum
// of squares.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core.h"
#include "run.h"

namespace homog {

namespace {

constexpr int kMaxSecondaryBreaks = 80;
constexpr int kMaxTotalBreaks = 119;
constexpr int kMinWindow = 24;
constexpr int kMinCandidateMonths = 40;

}  // namespace

void seconde(int station_count, int year_count, ShortBreakList& short_breaks, const WorkingBreaks& breaks,
             const IntVector& homog_start, const IntVector& /*homog_end*/, const ReferenceSections& sections,
             const SectionSeries& homogenised_relative_series, MonthFlags& month_flags,
             const RealVector* seasonal_profile, const Tuning& tuning, int outlier_filtering) {
  const SectionSeries& series = homogenised_relative_series;
  const int W = tuning.secondary_half_window;
  const int months = 12 * year_count;
  // Indexed by month index 0..months; month 0 is the month before a section
  // that starts in the first year.
  std::vector<char> window_used(months + 1), break_mark(months + 1);
  std::vector<float> five_month_mean(months + 1);
  std::vector<float> unused_values(months), window(2 * W);
  int edge_positions[3];

  for (int s = 1; s <= station_count; ++s) {
    int& count = short_breaks.short_break_count(s);
    count = 0;
    const int n = breaks.break_count(s);
    if (n < 0) continue;
    std::fill(window_used.begin(), window_used.end(), 0);
    std::fill(break_mark.begin(), break_mark.end(), 0);
    auto slot_position = [&](int k) { return breaks.break_year(s, k) * 12 + breaks.break_month(s, k) - 12; };
    // The working list does not change during the search, so its entries
    // (slots 1..n + 1) are marked once.
    for (int k = 1; k <= n + 1; ++k) break_mark[slot_position(k)] = 1;

    while (true) {
      // Candidate search over the months outside earlier windows; a used month
      // counts as 0 in the running means.
      float z_best = 0.0f, m_best = 0.0f;
      int z_candidate = 0, m_candidate = 0;
      for (int g = 1; g <= sections.section_count(s); ++g) {
        const int ms = sections.section_first(s, g) * 12 - 12;
        const int me = sections.section_last(s, g) * 12;
        std::fill(five_month_mean.begin() + ms + 1, five_month_mean.begin() + me + 1, 0.0f);
        int listed = 0;
        for (int k = ms + 1; k <= me; ++k) {
          if (window_used[k] == 1) continue;
          const float x = series(s, g, (k - 1) / 12 + 1, (k - 1) % 12 + 1);
          unused_values[listed++] = x;
          const float part = 0.2f * x;
          for (int i = std::max(k - 4, ms + 1); i <= k; ++i) five_month_mean[i] += part;
        }
        if (listed < kMinCandidateMonths) continue;
        float mean, sd;
        atlszor(unused_values.data(), listed, mean, sd);
        for (int i = ms + 1; i <= me - 4; ++i) {
          if (window_used[i] == 1) continue;
          const float z = std::fabs((five_month_mean[i] - mean) / sd);
          if (z > z_best) {
            z_best = z;
            z_candidate = i + 2;  // the middle month of the five
          }
          if (i > ms + 5) {
            const float t = std::fabs((five_month_mean[i - 5] + five_month_mean[i]) * 0.5f);
            if (t > m_best) {
              m_best = t;
              m_candidate = i;
            }
          }
        }
      }
      int c;
      if (z_best >= tuning.secondary_z_threshold)
        c = z_candidate;
      else if (m_best >= tuning.secondary_mean_threshold)
        c = m_candidate;
      else
        break;

      // The window's section: the first with the candidate at least h months
      // inside, h = 20, 10, 2. The candidate's own section holds it with h = 2.
      int g = 0, ms = 0, me = 0;
      for (const int h : {20, 10, 2}) {
        for (int k = 1; k <= sections.section_count(s) && g == 0; ++k) {
          const int k_ms = sections.section_first(s, k) * 12 - 12;
          const int k_me = sections.section_last(s, k) * 12;
          if (k_ms + h < c && c <= k_me - h) {
            g = k;
            ms = k_ms;
            me = k_me;
          }
        }
        if (g != 0) break;
      }
      HOMOG_CHECK(g != 0);
      float* monthly = five_month_mean.data();  // now the section's monthly series
      for (int k = ms + 1; k <= me; ++k) monthly[k] = series(s, g, (k - 1) / 12 + 1, (k - 1) % 12 + 1);
      float mean, sd;
      atlszor(monthly + ms + 1, me - ms, mean, sd);

      // The window lo + 1..hi ends at the nearest break or section end on
      // either side: lo a break month before c, hi a break month from c on.
      int lo = c - W, hi = c + W;
      for (int i = c - 1; i >= c - W + 1; --i) {
        if (break_mark[i] == 1 || i == ms) {
          lo = i;
          break;
        }
      }
      for (int i = c; i <= c + W - 1; ++i) {
        if (break_mark[i] == 1 || i == me) {
          hi = i;
          break;
        }
      }
      const int L = hi - lo;
      if (L < kMinWindow) break;
      for (int j = 1; j <= L; ++j) {
        window[j - 1] = (monthly[lo + j] - mean) / sd;
        window_used[lo + j] = 1;
      }

      int edge_count = 0;
      optsgs(window.data(), L, seasonal_profile, lo % 12, edge_count, edge_positions, tuning.seasonal_fit_min_length,
             tuning.secondary_penalty);
      if (edge_count == 0) break;
      if (count + edge_count > kMaxSecondaryBreaks)
        fatal_stop(Record() << " Secondary D: Too many short-term IHs, in series " << s);

      int p1 = lo + edge_positions[0], p2;
      break_mark[p1] = 1;
      if (edge_count == 2) {
        p2 = lo + edge_positions[1];
        break_mark[p2] = 1;
      } else {
        // A single edge is judged against the working-list entries around it.
        int k = 1;
        while (k <= n + 1 && slot_position(k) <= p1) ++k;
        // At or after the closing entry (a section reaching past homog_end):
        // no later neighbour, so the edge is neither recorded nor flagged.
        if (k > n + 1) continue;
        const int next = slot_position(k);
        const int prev = k == 1 ? homog_start(s) * 12 : slot_position(k - 1);
        p2 = next;
        if (p1 - prev < next - p1) {
          p2 = p1;
          p1 = prev;
        }
      }

      if (p2 - p1 < tuning.min_break_distance) {
        if (outlier_filtering == 1) {
          for (int m = p1; m <= p2; ++m) {
            int& flag = month_flags(s, (m - 1) / 12 + 1, (m - 1) % 12 + 1);
            if (flag <= kFlagShortTerm) flag = kFlagOutlierRun;
          }
        }
        continue;
      }
      for (int e = 0; e < edge_count; ++e) {
        ++count;
        short_breaks.short_break_position(s, count) = lo + edge_positions[e];
        short_breaks.short_break_size(s, count) = z_best * z_best;
        short_breaks.short_break_section(s, count) = g;
      }
      if (n + count > kMaxTotalBreaks) fatal_stop(Record() << " Secondary D: Too many total IHs, in series " << s);
    }
  }
}

}  // namespace homog
