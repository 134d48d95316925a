// Reference sections, relative series and section noise on small hand-built
// networks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core.h"
#include "found_sections.h"
#include "leave_one_out_slices.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using test::FoundSections;

// Grades, periods and a symmetric weight table of a small network.
struct Network {
  int n;
  int years;
  IntVector quality;
  IntVector first;
  IntVector last;
  RealTable w;

  Network(int station_count, int year_count)
      : n(station_count),
        years(year_count),
        quality(dim(station_count)),
        first(dim(station_count)),
        last(dim(station_count)),
        w(dim(station_count), dim(station_count)) {}

  void station(int j, int grade, int from, int to) {
    quality(j) = grade;
    first(j) = from;
    last(j) = to;
  }
  void link(int i, int j, float weight) {
    w(i, j) = weight;
    w(j, i) = weight;
  }
  RealVector weights_of(int s) const {
    RealVector v(dim(n));
    for (int j = 1; j <= n; ++j) v(j) = w(s, j);
    return v;
  }
};

FoundSections sections_of(Network& net, int candidate) {
  FoundSections f(net.n);
  const RealVector weights = net.weights_of(candidate);
  relatin(net.n, net.years, candidate, net.quality, net.first, net.last, weights, f.first, f.last, f.weight,
          f.members, f.count, SectionSearch{}, f.early);
  return f;
}

// The weight of a reference at the floor r = 0.4, squared in 32 bits as the
// threshold is.
const float kFloorWeight = 0.4f * 0.4f;

std::vector<int> range(int from, int to) {
  std::vector<int> out;
  for (int j = from; j <= to; ++j) out.push_back(j);
  return out;
}

// ------------------------------------------------------------------ relcik

struct RelcikResult {
  float weight_sum = -1.0f;
  int common_first = -7;
  int common_last = -7;
  std::vector<int> members;
};

RelcikResult reference_set(Network& net, int candidate, int start_year) {
  const SectionSearch s;
  RelcikResult r;
  IntVector members(dim(net.n));
  const RealVector weights = net.weights_of(candidate);
  relcik(net.n, candidate, net.quality, net.first, net.last, weights, start_year, s.span, s.weight_sum_grade4,
         s.weight_sum_grade2, s.min_reference_r * s.min_reference_r, s.coherence_r2 * s.coherence_r2,
         s.coherence_r3 * s.coherence_r3, s.coherence_r4 * s.coherence_r4, s.coherence_r5 * s.coherence_r5,
         r.weight_sum, r.common_first, r.common_last, members);
  for (int j = 1; j <= net.n; ++j)
    if (members(j) == 1) r.members.push_back(j);
  return r;
}

TEST(Relcik, CoherenceClasses) {
  // n references of correlation r over the candidate's ten years.
  struct Case {
    int count;
    float r;
    bool accepted;
  };
  const Case cases[] = {
      {5, 0.4f, true},    // five at the loosest class, boundary included
      {4, 0.45f, false},  // r = 0.45 counts only in the r >= 0.4 class
      {4, 0.48f, true},   {4, 0.5f, true},   {3, 0.59f, false}, {3, 0.6f, true},
      {2, 0.99f, false},  {2, 1.0f, true},   {1, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " x r " << c.r);
    Network net(c.count + 2, 10);
    net.station(1, 10, 1, 10);
    float expected_sum = 0.0f;
    for (int j = 2; j <= c.count + 1; ++j) {
      net.station(j, 10, 1, 10);
      net.link(1, j, c.r * c.r);
      expected_sum += c.r * c.r;
    }
    net.station(c.count + 2, 10, 1, 10);  // weak: r 0.39 is no reference
    net.link(1, c.count + 2, 0.39f * 0.39f);
    const RelcikResult r = reference_set(net, 1, 1);
    // The member flags stand also for a rejected set.
    EXPECT_EQ(r.members, range(2, c.count + 1));
    if (c.accepted) {
      EXPECT_EQ(r.weight_sum, expected_sum);
      EXPECT_EQ(r.common_first, 1);
      EXPECT_EQ(r.common_last, 10);
    } else {
      EXPECT_EQ(r.weight_sum, 0.0f);
      EXPECT_EQ(r.common_first, -7);
      EXPECT_EQ(r.common_last, -7);
    }
  }
}

TEST(Relcik, GradesAreDrawnInWhileTheWeightSumIsLow) {
  struct Ref {
    int grade;
    float w;
    int from = 1;
    int to = 30;
  };
  struct Case {
    const char* name;
    std::vector<Ref> refs;  // stations 2, 3, ...
    std::vector<int> grades_after;
    std::vector<int> members;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"sum 6.9 draws grade 4 but not grade 2",
       {{10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 0.9f}, {4, 0.81f}, {2, 0.81f}},
       {10, 10, 10, 10, 10, 10, 10, 8, 2},
       range(2, 9),
       true},
      {"sum 7.0 keeps a strong grade-4 station out",
       {{10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {10, 1}, {4, 0.81f}},
       {10, 10, 10, 10, 10, 10, 10, 4},
       range(2, 8),
       true},
      {"sum below 4 draws grade 2 and marked grade 2",
       {{10, 1}, {10, 1}, {10, 1}, {4, 0.25f}, {2, 0.3f}, {6, 0.3f}},
       {10, 10, 10, 8, 6, 6},
       range(2, 7),
       true},
      {"odd grades, grade 0 and stations not covering the ten years are never references",
       {{10, 1}, {10, 1}, {9, 1}, {7, 1}, {5, 1}, {3, 1}, {1, 1}, {0, 1}, {10, 1, 4, 30}, {10, 1, 1, 11}, {8, 1}},
       {10, 10, 9, 7, 5, 3, 1, 0, 10, 10, 8},
       {2, 3, 12},
       true},
      {"marks stay on a rejected set",
       {{4, 0.2f}, {4, 0.2f}, {2, 0.1f}},
       {8, 8, 2},
       {2, 3},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.refs.size()) + 1;
    Network net(n, 30);
    net.station(1, 10, 1, 30);
    for (int j = 2; j <= n; ++j) {
      const Ref& ref = c.refs[j - 2];
      net.station(j, ref.grade, ref.from, ref.to);
      net.link(1, j, ref.w);
    }
    // Start year 3: a station covers it when its period holds years 3 to 12.
    const RelcikResult r = reference_set(net, 1, 3);
    std::vector<int> grades;
    for (int j = 2; j <= n; ++j) grades.push_back(net.quality(j));
    EXPECT_EQ(grades, c.grades_after);
    EXPECT_EQ(r.members, c.members);
    EXPECT_EQ(r.weight_sum > 0.0f, c.accepted);
  }
}

TEST(Relcik, CommonPeriodIsThatOfCandidateAndMembers) {
  Network net(4, 40);
  net.station(1, 10, 2, 35);
  net.station(2, 10, 5, 25);
  net.station(3, 10, 1, 40);
  net.station(4, 10, 1, 14);  // ends before year 8 + 9: not a member
  for (int j = 2; j <= 4; ++j) net.link(1, j, 1.0f);
  const RelcikResult r = reference_set(net, 1, 8);
  EXPECT_EQ(r.members, (std::vector<int>{2, 3}));
  EXPECT_EQ(r.common_first, 5);
  EXPECT_EQ(r.common_last, 25);
}

// ----------------------------------------------------------------- relatin

TEST(Relatin, TenYearPeriodWithFiveReferencesGivesOneSection) {
  Network net(7, 10);
  net.station(1, 10, 1, 10);
  for (int j = 2; j <= 6; ++j) {
    net.station(j, 10, 1, 10);
    net.link(1, j, kFloorWeight);
  }
  net.station(7, 10, 1, 9);  // one year short
  net.link(1, 7, 1.0f);
  const FoundSections f = sections_of(net, 1);
  ASSERT_EQ(f.count, 1);
  EXPECT_EQ(f.early, 0);
  EXPECT_EQ(f.first(1), 1);
  EXPECT_EQ(f.last(1), 10);
  EXPECT_FLOAT_EQ(f.weight(1), 0.8f);
  EXPECT_EQ(f.members_of(1, net.n), range(2, 6));
  EXPECT_EQ(net.quality(1), 10);
}

TEST(Relatin, CandidateWithoutAcceptedStartYearIsLoweredToOdd) {
  for (int grade : {10, 4, 2}) {
    SCOPED_TRACE(grade);
    Network net(3, 30);
    net.station(1, grade, 1, 30);
    net.station(2, 10, 1, 30);
    net.station(3, 10, 1, 30);
    net.link(1, 2, 1.0f);      // a single reference is never coherent
    net.link(1, 3, 0.1521f);   // below the reference floor
    const FoundSections f = sections_of(net, 1);
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.early, 0);
    EXPECT_EQ(net.quality(1), grade - 1);
    EXPECT_EQ(f.first(1), -7);  // section outputs not written
    EXPECT_EQ(f.weight(1), -7.0f);
  }
}

// Candidate 1 over years 1..60. Set A (2..6) covers years 1..20, then no set
// covers ten years until year 25, where B (7..11) and C (12..16) start; C ends
// at 34, B and the heavy set F (17..21, from year 40) reach 60.
TEST(Relatin, CoherenceGapDiscardsEarlierSectionsAtEveryLaterStartYear) {
  Network net(21, 60);
  net.station(1, 10, 1, 60);
  auto group = [&](int from_station, int to_station, float w, int from, int to) {
    for (int j = from_station; j <= to_station; ++j) {
      net.station(j, 10, from, to);
      net.link(1, j, w);
    }
  };
  group(2, 6, 0.25f, 1, 20);     // A
  group(7, 11, 0.25f, 25, 60);   // B
  group(12, 16, 0.25f, 25, 34);  // C
  group(17, 21, 0.81f, 40, 60);  // F
  const FoundSections f = sections_of(net, 1);
  // The start scan finds A, then B+C at year 25 (discarding A) and B at year
  // 26 (discarding B+C, the gap mark still set); the fill-in scan starts at 27
  // and adds B+F from year 40. Nothing of A or B+C survives.
  ASSERT_EQ(f.count, 2);
  EXPECT_EQ(f.early, 1);
  std::vector<int> b_and_f = range(7, 11);
  for (int j = 17; j <= 21; ++j) b_and_f.push_back(j);
  EXPECT_EQ(f.first(1), 40);  // B+F ranks first: 5.3 x ln(126) > 1.25 x ln(216)
  EXPECT_EQ(f.last(1), 60);
  EXPECT_NEAR(f.weight(1), 5.3f, 1e-5f);
  EXPECT_EQ(f.members_of(1, net.n), b_and_f);
  EXPECT_EQ(f.first(2), 25);
  EXPECT_EQ(f.last(2), 60);
  EXPECT_EQ(f.weight(2), 1.25f);
  EXPECT_EQ(f.members_of(2, net.n), range(7, 11));
}

// Candidate 1 over years 1..40 with four references over the whole period
// (2..5), one to year 20 (6) and one from year 21 (7), all of weight 0.25.
TEST(Relatin, DominatedSetsAreSkippedAndEqualScoresKeepTheirOrder) {
  Network net(7, 40);
  net.station(1, 10, 1, 40);
  for (int j = 2; j <= 5; ++j) net.station(j, 10, 1, 40);
  net.station(6, 10, 1, 20);
  net.station(7, 10, 21, 40);
  for (int j = 2; j <= 7; ++j) net.link(1, j, 0.25f);
  const FoundSections f = sections_of(net, 1);
  // Start scan: 2..6 over 1..20, then 2..5 over 1..40. The fill-in scan re-finds
  // both (dominated: equal weight, inside) and adds 2..5 + 7 over 21..40: equal
  // in weight to the first section but beyond its period. That one ties the
  // first section's score and is ranked after it.
  ASSERT_EQ(f.count, 3);
  EXPECT_EQ(f.early, 0);
  const int first[] = {1, 21, 1};
  const int last[] = {20, 40, 40};
  const float weight[] = {1.25f, 1.25f, 1.0f};
  const std::vector<int> members[] = {range(2, 6), {2, 3, 4, 5, 7}, range(2, 5)};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(f.first(k), first[k - 1]);
    EXPECT_EQ(f.last(k), last[k - 1]);
    EXPECT_EQ(f.weight(k), weight[k - 1]);
    EXPECT_EQ(f.members_of(k, net.n), members[k - 1]);
  }
}

TEST(Relatin, FillInSetInsideASectionNeedsFivePercentMoreWeight) {
  // Four references of weight wb over 1..40; a fifth of weight 0.16 over 11..30
  // makes a set inside the first section, kept only when 4 wb <= 0.95 (4 wb + 0.16).
  struct Case {
    float wb;
    int count;
  };
  for (const Case c : {Case{0.7f, 2}, Case{0.8f, 1}}) {
    SCOPED_TRACE(c.wb);
    Network net(6, 40);
    net.station(1, 10, 1, 40);
    for (int j = 2; j <= 5; ++j) {
      net.station(j, 10, 1, 40);
      net.link(1, j, c.wb);
    }
    net.station(6, 10, 11, 30);
    net.link(1, 6, kFloorWeight);
    const FoundSections f = sections_of(net, 1);
    ASSERT_EQ(f.count, c.count);
    EXPECT_EQ(f.first(1), 1);
    EXPECT_EQ(f.last(1), 40);
    if (c.count == 2) {
      EXPECT_EQ(f.first(2), 11);
      EXPECT_EQ(f.last(2), 30);
      EXPECT_EQ(f.members_of(2, net.n), range(2, 6));
    }
  }
}

// Candidate 1 over 200 years, two anchors of weight 1 (2, 3) over the whole
// period and `staggered` stations of weight 0.16, the i-th over years
// first_offset + i .. first_offset + i + 9: every start year in their range has
// its own set of exactly ten years.
Network staggered_network(int staggered, int first_offset, int extra) {
  Network net(3 + staggered + extra, 200);
  net.station(1, 10, 1, 200);
  for (int j = 2; j <= 3; ++j) {
    net.station(j, 10, 1, 200);
    net.link(1, j, 1.0f);
  }
  for (int i = 1; i <= staggered; ++i) {
    const int from = first_offset + i;
    net.station(3 + i, 10, from, from + 9);
    net.link(1, 3 + i, kFloorWeight);
  }
  return net;
}

TEST(Relatin, TooManyFillInSetsRestartTheScanWithAWiderTolerance) {
  // The start scan finds the anchors over 1..200. The fill-in sets of years
  // 2..90 (weight 2.16, not dominated by the anchors' 2.0) would make 90
  // sections; with a tolerance of one year every other one is dominated.
  Network net = staggered_network(89, 1, 0);
  const FoundSections f = sections_of(net, 1);
  ASSERT_EQ(f.count, 46);
  EXPECT_EQ(f.first(1), 1);
  EXPECT_EQ(f.last(1), 200);
  EXPECT_EQ(f.members_of(1, net.n), (std::vector<int>{2, 3}));
  for (int k = 2; k <= 46; ++k) {
    SCOPED_TRACE(k);
    const int yr = 2 * (k - 1);
    EXPECT_EQ(f.first(k), yr);
    EXPECT_EQ(f.last(k), yr + 9);
    EXPECT_EQ(f.members_of(k, net.n), (std::vector<int>{2, 3, 2 + yr}));
  }
}

void expect_first_eighty_start_sections(const FoundSections& f, const Network& net) {
  ASSERT_EQ(f.count, kMaxSections);
  EXPECT_EQ(f.early, 0);
  // Equal weights and lengths: equal scores, so the order of finding stands.
  for (int k = 1; k <= kMaxSections; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(f.first(k), k);
    EXPECT_EQ(f.last(k), k + 9);
    EXPECT_FLOAT_EQ(f.weight(k), 2.16f);
    EXPECT_EQ(f.members_of(k, net.n), (std::vector<int>{2, 3, 3 + k}));
  }
}

TEST(Relatin, StartScanKeepsAtMostEightySections) {
  // 85 staggered stations give 85 start-scan sets (then the anchors alone);
  // only the first 80 are kept.
  Network net = staggered_network(85, 0, 0);
  const FoundSections f = sections_of(net, 1);
  expect_first_eighty_start_sections(f, net);
}

TEST(Relatin, RestartEndsWhenTheToleranceReachesTheYearCount) {
  // Three more anchors from year 100 make a set of weight 5.0 that no section
  // of weight 2.16 dominates at any tolerance: the scan would start again
  // forever. At a tolerance of year_count it keeps the 80 sections it has.
  Network net = staggered_network(85, 0, 3);
  for (int j = net.n - 2; j <= net.n; ++j) {
    net.station(j, 10, 100, 200);
    net.link(1, j, 1.0f);
  }
  const FoundSections f = sections_of(net, 1);
  expect_first_eighty_start_sections(f, net);
}

// ------------------------------------------------------- relative series

// Fills every slot of station s's sections with a sentinel.
void mark_relative(SectionSeries& rel, int s, int sections, float value) {
  rel.reserve(s, sections);
  for (int k = 1; k <= sections; ++k)
    for (int y = 1; y <= rel.year_count(); ++y)
      for (int e = 1; e <= rel.element_count(); ++e) rel(s, k, y, e) = value;
}

TEST(Relati1, RelativeSeriesIsCandidateMinusWeightedMeanOfMembers) {
  // Members' values v + t with t = y + e; the weighted mean is m + t, and the
  // candidate is m + t + (y - e), so the relative value is y - e.
  struct Case {
    const char* name;
    std::vector<float> weights;
    std::vector<float> values;
    float mean;
  };
  const Case cases[] = {
      {"equal weights: the plain mean", {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4, 10}, 4.0f},
      {"unequal weights", {1.0f, 0.5f, 0.25f, 0.25f}, {4, 8, -4, 12}, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.weights.size()) + 1;
    Network net(n, 14);
    StationYearTable series(dim(n), dim(14), dim(kElements));
    net.station(1, 10, 1, 12);
    for (int j = 2; j <= n; ++j) {
      net.station(j, 10, 1, 14);
      net.link(1, j, c.weights[j - 2]);
    }
    for (int y = 1; y <= 14; ++y)
      for (int e = 1; e <= kElements; ++e) {
        const float t = static_cast<float>(y + e);
        series(1, y, e) = c.mean + t + static_cast<float>(y - e);
        for (int j = 2; j <= n; ++j) series(j, y, e) = c.values[j - 2] + t;
      }
    ReferenceSections sections(n);
    SectionSeries rel(n, 14, kElements);
    mark_relative(rel, 1, 1, 99.0f);
    relati1(n, 14, 1, net.quality, net.first, net.last, series, net.weights_of(1), sections, rel, SectionSearch{});
    ASSERT_EQ(sections.section_count(1), 1);
    EXPECT_EQ(sections.section_first(1, 1), 1);
    EXPECT_EQ(sections.section_last(1, 1), 12);
    for (int y = 1; y <= 14; ++y)
      for (int e = 1; e <= kElements; ++e) {
        SCOPED_TRACE(testing::Message() << "y " << y << " e " << e);
        EXPECT_EQ(rel(1, 1, y, e), y <= 12 ? static_cast<float>(y - e) : 99.0f);
      }
    EXPECT_EQ(sections.section_members(1, 1, 2), 0);  // members are kept by the second pass only
  }
}

TEST(Relati1, ThirteenElementFormLeavesElementFourteen) {
  Network net(3, 10);
  StationYearTable series(dim(3), dim(10), dim(kElements));
  for (int j = 1; j <= 3; ++j) net.station(j, 10, 1, 10);
  net.link(1, 2, 1.0f);
  net.link(1, 3, 1.0f);
  for (int y = 1; y <= 10; ++y)
    for (int e = 1; e <= kElements; ++e) series(1, y, e) = 3.0f;
  ReferenceSections sections(3);
  SectionSeries rel(3, 10, kElements);
  mark_relative(rel, 1, 1, 99.0f);
  relati1(3, 10, 1, net.quality, net.first, net.last, series, net.weights_of(1), sections, rel, SectionSearch{},
          13);
  for (int y = 1; y <= 10; ++y) {
    EXPECT_EQ(rel(1, 1, y, 13), 3.0f);
    EXPECT_EQ(rel(1, 1, y, 14), 99.0f);
  }
}

TEST(Relati1, CandidateWithoutSectionsKeepsItsTables) {
  Network net(3, 20);
  StationYearTable series(dim(3), dim(20), dim(kElements));
  for (int j = 1; j <= 3; ++j) net.station(j, 10, 1, 20);
  net.link(1, 2, 1.0f);  // one reference only
  ReferenceSections sections(3);
  sections.section_count(1) = 2;
  sections.section_first(1, 1) = 4;
  SectionSeries rel(3, 20, kElements);
  relati1(3, 20, 1, net.quality, net.first, net.last, series, net.weights_of(1), sections, rel, SectionSearch{});
  EXPECT_EQ(net.quality(1), 9);
  EXPECT_EQ(sections.section_count(1), 2);
  EXPECT_EQ(sections.section_first(1, 1), 4);
  EXPECT_EQ(rel.capacity(1), 0);
}

// The second pass on a 14-station network, all over years 1..30:
//   1 (grade 10) references 12 (grade 10) and 11 (grade 4, marked 8 there);
//   2..9 (grade 10) reference each other with a weight sum of 7.0, so the
//   grade-4 station 10 linked to 2..6 is never drawn in, though it has a
//   section of its own; 13 has grade 0; 14 has no references.
struct SecondPass {
  static constexpr int n = 14;
  static constexpr int years = 30;
  Network net{n, years};
  StationYearTable candidate{dim(n), dim(years), dim(kElements)};
  StationYearTable reference{dim(n), dim(years), dim(kElements)};
  ReferenceSections sections{n};
  SectionSeries rel{n, years, kElements};
  IntVector covered_start{dim(n)};
  IntVector covered_end{dim(n)};
  StationNames names{dim(n)};
  SeasonalTables seasonal = build_seasonal_tables();

  SecondPass() {
    for (int j = 1; j <= n; ++j) net.station(j, 10, 1, years);
    net.quality(10) = 4;
    net.quality(11) = 4;
    net.quality(13) = 0;
    net.link(1, 11, 1.0f);
    net.link(1, 12, 1.0f);
    net.link(11, 12, 1.0f);
    for (int i = 2; i <= 9; ++i)
      for (int j = i + 1; j <= 9; ++j) net.link(i, j, 1.0f);
    for (int j = 2; j <= 6; ++j) net.link(10, j, 1.0f);
    // Station 1's relative value of month m in year y is m + y / 2.
    for (int y = 1; y <= years; ++y)
      for (int m = 1; m <= 12; ++m) {
        candidate(1, y, m) = 15.0f + static_cast<float>(m) + 0.5f * static_cast<float>(y);
        reference(11, y, m) = 10.0f;
        reference(12, y, m) = 20.0f;
      }
    sections.section_count(13) = 3;
    sections.section_count(14) = 3;
    sections.section_first(14, 1) = 77;
    for (int j = 1; j <= n; ++j) names(j) = make_station_name("Station " + std::to_string(j));
  }

  void run(const SeasonalTables* tables) {
    relati2a(n, years, net.quality, net.first, net.last, covered_start, covered_end, candidate, reference, sections,
             rel, net.w, SectionSearch{}, names, tables);
  }
};

TEST(Relati2a, SectionsMarksAndCoveredYears) {
  test::ScratchDir dir;
  SecondPass p;
  p.run(&p.seasonal);
  std::vector<int> grades;
  for (int j = 1; j <= p.n; ++j) grades.push_back(p.net.quality(j));
  EXPECT_EQ(grades, (std::vector<int>{10, 10, 10, 10, 10, 10, 10, 10, 10, 4, 8, 10, 0, 9}));

  ASSERT_EQ(p.sections.section_count(1), 1);
  EXPECT_EQ(p.sections.section_first(1, 1), 1);
  EXPECT_EQ(p.sections.section_last(1, 1), 30);
  EXPECT_EQ(p.sections.section_weight(1, 1), 2.0f);
  for (int j = 1; j <= p.n; ++j) EXPECT_EQ(p.sections.section_members(1, 1, j), j == 11 || j == 12 ? 1 : 0) << j;

  // The unreferenced grade-4 station keeps its section but is not covered and
  // gets no relative series; the referenced one (now 8) gets both.
  ASSERT_EQ(p.sections.section_count(10), 1);
  for (int j = 2; j <= 6; ++j) EXPECT_EQ(p.sections.section_members(10, 1, j), 1);
  EXPECT_EQ(p.rel.capacity(10), 0);
  EXPECT_EQ(p.rel.capacity(11), 1);
  for (int s : {1, 2, 9, 11, 12}) {
    EXPECT_EQ(p.covered_start(s), 1) << s;
    EXPECT_EQ(p.covered_end(s), 30) << s;
  }
  for (int s : {10, 13, 14}) {
    EXPECT_EQ(p.covered_start(s), 30) << s;
    EXPECT_EQ(p.covered_end(s), 0) << s;
  }
  // Grade 0 is not searched; a station without sections keeps its old tables.
  EXPECT_EQ(p.sections.section_count(13), 3);
  EXPECT_EQ(p.sections.section_count(14), 3);
  EXPECT_EQ(p.sections.section_first(14, 1), 77);
  EXPECT_FALSE(test::file_exists("Control message.txt"));
}

TEST(Relati2a, MonthsAndTheirAnnualMeanAndSeasonalityIndex) {
  test::ScratchDir dir;
  SecondPass p;
  p.run(&p.seasonal);
  for (int y = 1; y <= p.years; ++y) {
    SCOPED_TRACE(y);
    const float half_y = 0.5f * static_cast<float>(y);
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(p.rel(1, 1, y, m), static_cast<float>(m) + half_y);
    // Mean of m + y/2 over the months; the weights sum to 0 over the year and
    // give -3 on the months themselves.
    EXPECT_EQ(p.rel(1, 1, y, 13), 6.5f + half_y);
    EXPECT_EQ(p.rel(1, 1, y, 14), -3.0f / 3.5f);
  }
}

TEST(Relati2a, WithoutSeasonalTablesElementsThirteenAndFourteenStay) {
  test::ScratchDir dir;
  SecondPass p;
  mark_relative(p.rel, 1, 1, 77.0f);
  p.run(nullptr);
  EXPECT_EQ(p.rel(1, 1, 5, 12), 14.5f);
  EXPECT_EQ(p.rel(1, 1, 5, 13), 77.0f);
  EXPECT_EQ(p.rel(1, 1, 5, 14), 77.0f);
}

TEST(Relati2a, MarksOfThePreviousPassAreClearedFirst) {
  // Isolated stations: after the clearing every searched station finds no
  // section and drops by one.
  const int before[] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  const int after[] = {9, 9, 3, 3, 1, 1, 3, 3, 1, 1, 0};
  const int n = 11;
  Network net(n, 20);
  for (int j = 1; j <= n; ++j) net.station(j, before[j - 1], 1, 20);
  StationYearTable table(dim(n), dim(20), dim(kElements));
  ReferenceSections sections(n);
  SectionSeries rel(n, 20, kElements);
  IntVector cs(dim(n)), ce(dim(n));
  StationNames names(dim(n));
  relati2a(n, 20, net.quality, net.first, net.last, cs, ce, table, table, sections, rel, net.w, SectionSearch{},
           names, nullptr);
  for (int j = 1; j <= n; ++j) EXPECT_EQ(net.quality(j), after[j - 1]) << "grade before " << before[j - 1];
}

TEST(Relati2a, DiscardedEarlySectionsAreReported) {
  // Station 11 over 1..60: its references 1..5 cover 1..20, 6..10 cover
  // 25..60. Each group references itself, so no other station loses sections.
  test::ScratchDir dir;
  const int n = 11;
  Network net(n, 60);
  net.station(11, 10, 1, 60);
  for (int j = 1; j <= 5; ++j) net.station(j, 10, 1, 20);
  for (int j = 6; j <= 10; ++j) net.station(j, 10, 25, 60);
  for (int i = 1; i <= 10; ++i)
    for (int j = i + 1; j <= 10; ++j)
      if ((i <= 5) == (j <= 5)) net.link(i, j, 1.0f);
  for (int j = 1; j <= 10; ++j) net.link(11, j, 0.25f);
  StationYearTable table(dim(n), dim(60), dim(kElements));
  ReferenceSections sections(n);
  SectionSeries rel(n, 60, kElements);
  IntVector cs(dim(n)), ce(dim(n));
  StationNames names(dim(n));
  names(11) = make_station_name("Bad Gap Station");
  relati2a(n, 60, net.quality, net.first, net.last, cs, ce, table, table, sections, rel, net.w, SectionSearch{},
           names, nullptr);
  ASSERT_EQ(sections.section_count(11), 1);
  EXPECT_EQ(cs(11), 25);
  EXPECT_EQ(ce(11), 60);
  const std::string name = "Bad Gap Station" + std::string(25, ' ');
  EXPECT_EQ(test::read_file("Control message.txt"),
            "\n"
            "  Inadequate spatial coherence in the middle of series\n"
            "  therefore early seccions have not been homogenised\n"
            " in series:  11  " + name + "\n");
}

// Station 1 has one section over years 3..6 with members 2 and 3 of weight 1;
// leave_one_out_series(j, 1, y, e) is 10 + e for member 2 and 30 + e for member
// 3, other slices -500. The candidate's value 20 + e + y gives the relative
// value y.
struct FinalPass {
  static constexpr int n = 3;
  static constexpr int years = 8;
  IntVector homog_end{dim(n)};
  StationYearTable series{dim(n), dim(years), dim(kElements)};
  Array<float, 4> loo{dim(n), dim(n), dim(years), dim(kElements)};
  RealTable w{dim(n), dim(n)};
  ReferenceSections sections{n};
  SectionSeries rel{n, years, kElements};

  FinalPass() {
    homog_end(1) = years;
    homog_end(2) = 0;
    homog_end(3) = years;
    sections.section_count(1) = 1;
    sections.section_first(1, 1) = 3;
    sections.section_last(1, 1) = 6;
    sections.section_weight(1, 1) = 2.0f;
    sections.section_members(1, 1, 2) = 1;
    sections.section_members(1, 1, 3) = 1;
    sections.section_count(2) = 1;  // not homogenised
    sections.section_first(2, 1) = 1;
    sections.section_last(2, 1) = 8;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) w(i, j) = i == j ? 0.0f : 1.0f;
    loo.fill(-500.0f);
    for (int y = 1; y <= years; ++y)
      for (int e = 1; e <= kElements; ++e) {
        loo(2, 1, y, e) = 10.0f + static_cast<float>(e);
        loo(3, 1, y, e) = 30.0f + static_cast<float>(e);
        series(1, y, e) = 20.0f + static_cast<float>(e + y);
      }
    mark_relative(rel, 1, 1, 99.0f);
  }

  // relati3 of every candidate s against slice s of loo.
  void relative_to_slices(const StationYearTable& table, int element_count = kElements, int first_element = 1) {
    for (int s = 1; s <= n; ++s)
      relati3(n, s, homog_end, table, test::slice_of(loo, s), w, sections, rel, element_count, first_element);
  }
};

TEST(Relati3, MembersComeFromTheNetworkCorrectedWithoutTheCandidate) {
  FinalPass p;
  p.relative_to_slices(p.series);
  for (int y = 1; y <= p.years; ++y)
    for (int e = 1; e <= kElements; ++e)
      EXPECT_EQ(p.rel(1, 1, y, e), y >= 3 && y <= 6 ? static_cast<float>(y) : 99.0f) << y << " " << e;
  EXPECT_EQ(p.rel.capacity(2), 0);
}

TEST(Relati3, ElementRanges) {
  {
    FinalPass p;  // the 13-element form
    p.relative_to_slices(p.series, 13);
    EXPECT_EQ(p.rel(1, 1, 4, 13), 4.0f);
    EXPECT_EQ(p.rel(1, 1, 4, 14), 99.0f);
  }
  {
    // Elements 13 and 14 with the candidate's values from the two columns of
    // another table.
    FinalPass p;
    StationYearTable pair(dim(p.n), dim(p.years), dim(2));
    for (int y = 1; y <= p.years; ++y) {
      pair(1, y, 1) = 40.0f;  // members' mean of element 13: 33
      pair(1, y, 2) = 30.0f;  // of element 14: 34
    }
    p.relative_to_slices(pair, 2, 13);
    EXPECT_EQ(p.rel(1, 1, 4, 12), 99.0f);
    EXPECT_EQ(p.rel(1, 1, 4, 13), 7.0f);
    EXPECT_EQ(p.rel(1, 1, 4, 14), -4.0f);
  }
}

TEST(Relszor, NoiseOverEachSectionsYears) {
  const int n = 2;
  ReferenceSections sections(n);
  SectionSeries rel(n, 10, kElements);
  mark_relative(rel, 1, 2, 1000.0f);  // outside the sections' years
  mark_relative(rel, 2, 1, 1.0f);
  sections.section_count(1) = 2;
  sections.section_first(1, 1) = 3;
  sections.section_last(1, 1) = 6;
  sections.section_first(1, 2) = 5;  // one year
  sections.section_last(1, 2) = 5;
  sections.section_count(2) = 1;
  sections.section_first(2, 1) = 1;
  sections.section_last(2, 1) = 10;
  const float e13[] = {1.0f, 2.0f, 3.0f, 4.0f};
  const float e14[] = {2.0f, -2.0f, 2.0f, -2.0f};
  for (int i = 0; i < 4; ++i) {
    rel(1, 1, 3 + i, 13) = e13[i];
    rel(1, 1, 3 + i, 14) = e14[i];
    rel(1, 1, 3 + i, 1) = e14[i];
  }
  rel(1, 2, 5, 13) = 8.0f;
  rel(1, 2, 5, 14) = 8.0f;
  IntVector annual_break_count(dim(n));
  annual_break_count(2) = -1;
  RealTable sd1(dim(n), dim(kMaxSections)), sd2(dim(n), dim(kMaxSections));
  sd1.fill(-7.0f);
  sd2.fill(-7.0f);

  relszor(n, annual_break_count, sections, rel, sd1, &sd2);
  float mean, sd_13, sd_14;
  atlszor(e13, 4, mean, sd_13);
  atlszor(e14, 4, mean, sd_14);
  EXPECT_EQ(sd1(1, 1), sd_13);
  EXPECT_NEAR(sd_13, 1.2909944f, 1e-6f);
  EXPECT_EQ(sd2(1, 1), sd_14);
  EXPECT_EQ(sd1(1, 2), 0.0f);
  EXPECT_EQ(sd2(1, 2), 0.0f);
  EXPECT_EQ(sd1(2, 1), -7.0f);  // station left out
  EXPECT_EQ(sd2(2, 1), -7.0f);

  // One element of another column, without a second table.
  sd1.fill(-7.0f);
  relszor(n, annual_break_count, sections, rel, sd1, nullptr, 1);
  EXPECT_EQ(sd1(1, 1), sd_14);
}

}  // namespace
}  // namespace homog
