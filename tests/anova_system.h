// Normal equations shaped like those of the monthly network model: E time
// effects (here one per month, so every month closes an interval) and D
// segment levels of the stations' segments. Interval rows hold the number of
// observations on the diagonal and a 1 in the column of every segment active
// in the month; segment rows hold the segment's length on the diagonal and a 1
// in the column of every month it covers. The system is singular by one degree
// of freedom (a constant moves between time effects and levels).
#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include "array.h"

namespace homog::test {

struct AnovaShape {
  int intervals;  // E, months of the network period
  int segments;   // D, at least one per station
  int stations;
  unsigned seed;
};

// Fills rows and columns 1..E+D of matrix and rhs (extents at least E+D) and
// returns E+D.
inline int fill_anova_system(const AnovaShape& shape, RealTable& matrix, RealVector& rhs) {
  const int E = shape.intervals;
  const int S = shape.stations;
  std::mt19937 rng(shape.seed);
  // Every station ends in the last month; a quarter of them start later.
  std::vector<int> start(S + 1, 1);
  for (int s = 1; s <= S; ++s)
    if (rng() % 4 == 0) start[s] = 1 + static_cast<int>(rng() % (E / 5));
  // Breaks: each station gets one segment, the others go to random stations.
  std::vector<int> segment_count(S + 1, 1);
  for (int extra = shape.segments - S; extra > 0;) {
    const int s = 1 + static_cast<int>(rng() % S);
    if (segment_count[s] < E - start[s] + 1) {
      ++segment_count[s];
      --extra;
    }
  }
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> time_effect(E + 1);
  for (int t = 1; t <= E; ++t) time_effect[t] = 2.0f * noise(rng);

  const int n = E + shape.segments;
  for (int i = 1; i <= n; ++i) {
    rhs(i) = 0.0f;
    for (int j = 1; j <= n; ++j) matrix(i, j) = 0.0f;
  }
  int g = 0;
  for (int s = 1; s <= S; ++s) {
    // Segment ends: segment_count - 1 distinct break months, then the last month.
    std::vector<int> months;
    for (int t = start[s]; t < E; ++t) months.push_back(t);
    std::shuffle(months.begin(), months.end(), rng);
    std::vector<int> ends(months.begin(), months.begin() + (segment_count[s] - 1));
    std::sort(ends.begin(), ends.end());
    ends.push_back(E);
    int first = start[s];
    for (int end : ends) {
      ++g;
      const int row = E + g;
      const float level = 3.0f * noise(rng);
      matrix(row, row) = static_cast<float>(end - first + 1);
      for (int t = first; t <= end; ++t) {
        const float x = time_effect[t] + level + noise(rng);
        matrix(t, t) += 1.0f;
        matrix(t, row) += 1.0f;
        rhs(t) += x;
        matrix(row, t) += 1.0f;
        rhs(row) += x;
      }
      first = end + 1;
    }
  }
  return n;
}

}  // namespace homog::test
