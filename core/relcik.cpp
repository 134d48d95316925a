// The reference set of one candidate for one start year: the stations that
// cover the ten years from the start year, taken by grade while the weight sum
// is low, and the test of the set's coherence.
//
// In: the grades, periods and the candidate's weights; out: the weight sum (0
// when the set is rejected), the common period of an accepted set and the
// member flags. Grade-4 and grade-2 stations taken are marked 8 and 6 in
// station_quality, also when the set is rejected afterwards.
#include "core.h"

namespace homog {

void relcik(int station_count, int candidate, IntVector& station_quality, const IntVector& first_year,
            const IntVector& last_year, const RealVector& weights, int start_year, int span, float grade4_limit,
            float grade2_limit, float min_weight, float pair_weight, float triple_weight, float quadruple_weight,
            float quintuple_weight, float& weight_sum, int& common_first, int& common_last, IntVector& members) {
  weight_sum = 0.0f;
  int five_count = 0;
  int four_count = 0;
  int three_count = 0;
  int two_count = 0;

  auto covers = [&](int j) { return first_year(j) <= start_year && last_year(j) >= start_year + span; };
  // The coherence classes are nested: a weight counts in a stricter class only
  // when it counts in every looser one.
  auto take = [&](int j) {
    const float w = weights(j);
    weight_sum += w;
    members(j) = 1;
    if (w >= quintuple_weight) {
      ++five_count;
      if (w >= quadruple_weight) {
        ++four_count;
        if (w >= triple_weight) {
          ++three_count;
          if (w >= pair_weight) ++two_count;
        }
      }
    }
  };

  for (int j = 1; j <= station_count; ++j) {
    members(j) = 0;
    if (station_quality(j) > 9 && covers(j) && weights(j) >= min_weight) take(j);
  }
  // A grade-4 (grade-2) station, marked or not, is drawn in and marked 8 (6).
  auto draw = [&](int grade, int mark) {
    for (int j = 1; j <= station_count; ++j) {
      const int q = station_quality(j);
      if (covers(j) && (q == grade || q == mark) && weights(j) >= min_weight) {
        take(j);
        station_quality(j) = mark;
      }
    }
  };
  if (weight_sum < grade4_limit) draw(4, 8);
  if (weight_sum < grade2_limit) draw(2, 6);

  if (five_count <= 4 && four_count <= 3 && three_count <= 2 && two_count <= 1) {
    weight_sum = 0.0f;
    return;
  }
  common_first = first_year(candidate);
  common_last = last_year(candidate);
  for (int j = 1; j <= station_count; ++j) {
    if (members(j) != 1) continue;
    if (first_year(j) > common_first) common_first = first_year(j);
    if (last_year(j) < common_last) common_last = last_year(j);
  }
}

}  // namespace homog
