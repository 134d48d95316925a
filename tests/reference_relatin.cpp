// The reference sections of one candidate, step by step: the start-year scan,
// the fill-in scan that starts again from its first start year with a wider
// tolerance whenever an 81st section would be appended, and the ranking.
#include "reference_relatin.h"

#include <cmath>
#include <vector>

namespace homog::test {

void reference_relatin(int station_count, int year_count, int candidate, IntVector& station_quality,
                       const IntVector& first_year, const IntVector& last_year, const RealVector& weights,
                       IntVector& section_first, IntVector& section_last, RealVector& section_weight,
                       IntTable& section_members, int& section_count, const SectionSearch& search,
                       int& early_sections_dropped, int* widening_reached) {
  section_count = 0;
  early_sections_dropped = 0;
  const int span = search.span;

  float weight_sum = 0.0f;
  int common_first = 0, common_last = 0;
  IntVector members(dim(station_count));
  // Each call overwrites weight_sum, common_first, common_last and members, which append then
  // copies. No other call may come between the two.
  auto call_relcik = [&](int yr) {
    relcik(station_count, candidate, station_quality, first_year, last_year, weights, yr, span,
           search.weight_sum_grade4, search.weight_sum_grade2, search.min_reference_r * search.min_reference_r,
           search.coherence_r2 * search.coherence_r2, search.coherence_r3 * search.coherence_r3,
           search.coherence_r4 * search.coherence_r4, search.coherence_r5 * search.coherence_r5, weight_sum,
           common_first, common_last, members);
  };

  int count = 0;
  // Entries count from 1, so slot 0 is unused.
  int first[kMaxSections + 1], last[kMaxSections + 1];
  float weight[kMaxSections + 1], score[kMaxSections + 1];
  std::vector<std::vector<int>> member(kMaxSections + 1, std::vector<int>(station_count + 1, 0));
  auto append = [&] {
    count += 1;
    first[count] = common_first;
    last[count] = common_last;
    weight[count] = weight_sum;
    // Length counts only through its logarithm: 20 years with weight 2 score 2 * ln(120), about
    // 9.6.
    score[count] = weight_sum * std::log(static_cast<float>(6 * (common_last - common_first + 1)));
    for (int j = 1; j <= station_count; ++j) member[count][j] = members(j);
  };

  const int q_first = first_year(candidate), q_last = last_year(candidate);
  int gap = 0;
  int fill_start = q_first;
  int yr = q_first;
  for (int step = 1; step <= 200; ++step) {
    call_relcik(yr);
    if (weight_sum < 0.1f) {
      if (yr == q_last - span) break;
      // Years without a section matter only once one has been found; an empty stretch at the
      // candidate's start is simply passed over.
      if (count >= 1) gap = 1;
      yr = yr + 1;
      continue;
    }
    if (gap == 1) {
      count = 0;
      early_sections_dropped = 1;
      fill_start = yr + 1;
    }
    if (count < kMaxSections) append();
    if (common_last == q_last) break;
    // The next start is the first whose span passes the section just found: with span 9 and
    // common_last 30, it is 22, reaching year 31.
    yr = common_last - span + 1;
  }

  // Without a section the quality drops by one, section_count stays 0 and widening_reached is not
  // written.
  if (count == 0) {
    station_quality(candidate) = station_quality(candidate) - 1;
    return;
  }

  // Every fill-in pass returns to this count, so the sections of the first scan survive a restart.
  const int saved = count;
  int widening = 0;
  bool restart = true;
  while (restart) {
    restart = false;
    count = saved;
    for (yr = fill_start; yr <= q_last - span; ++yr) {
      call_relcik(yr);
      if (weight_sum < 0.1f) continue;
      bool dominated = false;
      for (int k = count; k >= 1; --k) {
        // A kept section rules out a new one if its weight exceeds 95 % of the new weight and its
        // years, stretched by the tolerance, cover it. With widening 2, years 10 to 30 cover 8 to
        // 32.
        if (weight[k] > 0.95f * weight_sum && first[k] - widening <= common_first &&
            last[k] + widening >= common_last) {
          dominated = true;
          break;
        }
      }
      if (dominated) continue;
      if (count + 1 > kMaxSections) {
        // Once the tolerance has reached year_count it grows no more, and sections that do not fit
        // are passed over, so the restarts are bounded.
        if (widening < year_count) {
          widening += 1;
          restart = true;
          break;
        }
        continue;
      }
      append();
    }
  }

  if (widening_reached) *widening_reached = widening;
  section_count = count;
  float values[kMaxSections], sorted[kMaxSections];
  int order[kMaxSections];
  for (int k = 1; k <= count; ++k) values[k - 1] = score[k];
  rendez(values, sorted, order, count);
  for (int k = 1; k <= count; ++k) {
    // order holds the original index of each ranked entry, so years, weight and members of a
    // section stay together.
    const int from = order[k - 1];
    section_first(k) = first[from];
    section_last(k) = last[from];
    section_weight(k) = weight[from];
    for (int j = 1; j <= station_count; ++j) section_members(k, j) = member[from][j];
  }
}

}  // namespace homog::test
