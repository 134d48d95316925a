// The reference sections of one candidate: a scan of its start years with
// relcik, a fill-in scan for sets that the first scan stepped over, and the
// ranking of the sections by score.
//
// In: grades, periods, the candidate's weights and the search parameters; out:
// up to 80 sections in ranked order (first and last year, weight, member flags
// (section, station)), their count and early_sections_dropped. The section
// outputs are written only when a section is found; a candidate without one has
// its grade lowered by 1.
#include <cmath>

#include "core.h"

namespace homog {

namespace {

// The sections found so far, in the order they were appended.
struct SectionWork {
  int count = 0;
  IntVector first{dim(kMaxSections)};
  IntVector last{dim(kMaxSections)};
  RealVector weight{dim(kMaxSections)};
  RealVector score{dim(kMaxSections)};
  IntTable members;

  explicit SectionWork(int station_count) : members(dim(kMaxSections), dim(station_count)) {}

  // set[j - 1] is the member flag of station j.
  void append(int station_count, float weight_sum, int common_first, int common_last, const int* set) {
    const int k = ++count;
    first(k) = common_first;
    last(k) = common_last;
    weight(k) = weight_sum;
    // The score weighs the sum by the log of 6 times the section's years, in 32 bits.
    const float six_per_year = static_cast<float>(6 * (common_last - common_first + 1));
    score(k) = weight_sum * std::log(six_per_year);
    for (int j = 1; j <= station_count; ++j) members(k, j) = set[j - 1];
  }

  // A set is dominated by an existing section (newest first) that is heavier
  // than 0.95 of its weight and spans its common period, widened on both sides.
  bool dominated(float weight_sum, int common_first, int common_last, int widening) const {
    const float limit = 0.95f * weight_sum;
    for (int k = count; k >= 1; --k) {
      if (weight(k) > limit && first(k) - widening <= common_first && last(k) + widening >= common_last)
        return true;
    }
    return false;
  }
};

}  // namespace

void relatin(int station_count, int year_count, int candidate, IntVector& station_quality,
             const IntVector& first_year, const IntVector& last_year, const RealVector& weights,
             IntVector& section_first, IntVector& section_last, RealVector& section_weight,
             IntTable& section_members, int& section_count, const SectionSearch& search,
             int& early_sections_dropped) {
  section_count = 0;
  early_sections_dropped = 0;

  const int span = search.span;
  const float min_weight = search.min_reference_r * search.min_reference_r;
  const float pair_weight = search.coherence_r2 * search.coherence_r2;
  const float triple_weight = search.coherence_r3 * search.coherence_r3;
  const float quadruple_weight = search.coherence_r4 * search.coherence_r4;
  const float quintuple_weight = search.coherence_r5 * search.coherence_r5;

  IntVector set(dim(station_count));
  float weight_sum = 0.0f;
  int common_first = 0;
  int common_last = 0;
  auto reference_set = [&](int yr) {
    relcik(station_count, candidate, station_quality, first_year, last_year, weights, yr, span,
           search.weight_sum_grade4, search.weight_sum_grade2, min_weight, pair_weight, triple_weight,
           quadruple_weight, quintuple_weight, weight_sum, common_first, common_last, set);
    return weight_sum >= 0.1f;
  };

  SectionWork work(station_count);
  const int candidate_first = first_year(candidate);
  const int candidate_last = last_year(candidate);
  const int last_start = candidate_last - span;

  // Start-year scan. An accepted set after a run of rejected start years
  // discards every section before it; the gap mark stays, so each later
  // accepted start year discards again.
  bool gap = false;
  int fill_start = candidate_first;
  int yr = candidate_first;
  for (int step = 1; step <= 200; ++step) {
    if (!reference_set(yr)) {
      if (yr == last_start) break;
      if (work.count > 0) gap = true;
      ++yr;
      continue;
    }
    if (gap) {
      work.count = 0;
      early_sections_dropped = 1;
      fill_start = yr + 1;
    }
    // Staggered station periods can give more start years than there is room
    // for; a set beyond the 80th is not kept.
    if (work.count < kMaxSections) work.append(station_count, weight_sum, common_first, common_last, set.data());
    if (common_last == candidate_last) break;
    yr = common_last - span + 1;
  }

  if (work.count == 0) {
    station_quality(candidate) -= 1;
    return;
  }

  // Fill-in scan. When more than 80 sections would result, the scan starts
  // again with a wider tolerance of the dominance test. The tolerance grows to
  // year_count at most: that pass keeps what it has instead of starting again.
  // Every pass meets the same set for a start year (relcik takes a marked
  // station as it takes an unmarked one), so each set is made once, up front.
  const int fill_years = last_start >= fill_start ? last_start - fill_start + 1 : 0;
  RealVector fill_weight(dim(fill_years));  // 0: rejected
  IntVector fill_first(dim(fill_years));
  IntVector fill_last(dim(fill_years));
  IntTable fill_members(dim(fill_years), dim(station_count));
  for (int i = 1; i <= fill_years; ++i) {
    if (!reference_set(fill_start + i - 1)) continue;
    fill_weight(i) = weight_sum;
    fill_first(i) = common_first;
    fill_last(i) = common_last;
    for (int j = 1; j <= station_count; ++j) fill_members(i, j) = set(j);
  }
  const int saved = work.count;
  for (int widening = 0;; ++widening) {
    work.count = saved;
    bool restart = false;
    for (int i = 1; i <= fill_years; ++i) {
      if (fill_weight(i) < 0.1f) continue;
      if (work.dominated(fill_weight(i), fill_first(i), fill_last(i), widening)) continue;
      if (work.count == kMaxSections) {
        if (widening < year_count) {
          restart = true;
          break;
        }
        continue;
      }
      work.append(station_count, fill_weight(i), fill_first(i), fill_last(i), &fill_members(i, 1));
    }
    if (!restart) break;
  }

  // Ranking by score, descending; equal scores keep the earlier section first.
  section_count = work.count;
  float scores[kMaxSections];
  float sorted[kMaxSections];
  int order[kMaxSections];
  for (int k = 1; k <= section_count; ++k) scores[k - 1] = work.score(k);
  rendez(scores, sorted, order, section_count);
  for (int k = 1; k <= section_count; ++k) {
    const int from = order[k - 1];
    section_first(k) = work.first(from);
    section_last(k) = work.last(from);
    section_weight(k) = work.weight(from);
    for (int j = 1; j <= station_count; ++j) section_members(k, j) = work.members(from, j);
  }
}

}  // namespace homog
