// Pre-homogenisation of the precipitation programs: the correlations on
// anomalies, the seasonal relative series and their noise, the season-corrected
// amounts, the leave-one-out seasonal ANOVA and the driver on generated
// networks with one and with two seasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dailyprec.h"
#include "leave_one_out_slices.h"
#include "netgen.h"
#include "noise.h"
#include "reference_anova.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

constexpr float kSentinel = 555.0f;

// ------------------------------------------------------------------ tkulbp

// Anomalies from the mean of each station's calendar month, the mean taken as
// `mean_rule` says over the years start..end.
using MeanRule = std::function<float(int s, int m)>;
StationYearTable anomalies_by(const StationYearTable& series, const IntVector& start, const IntVector& end,
                              const MeanRule& mean_rule) {
  StationYearTable out(dim(series.extent(0)), dim(series.extent(1)), dim(12));
  for (int s = 1; s <= series.extent(0); ++s)
    for (int m = 1; m <= 12; ++m) {
      const float mean = mean_rule(s, m);
      for (int y = start(s); y <= end(s); ++y) out(s, y, m) = series(s, y, m) - mean;
    }
  return out;
}

// Three correlated stations over 12 years (station 3 from year 3 on, with wild
// values before): station 2 has March at or below 0 in every year, station 1
// a missing May (flag 9) of 40 in three years.
TEST(Tkulbp, CorrelatesAnomaliesFromTheMeansOfThePositiveValues) {
  constexpr int S = 3, Y = 12;
  StationYearTable series(dim(S), dim(Y), dim(12));
  MonthFlags flags(dim(S), dim(Y), dim(12));
  IntVector start(dim(S)), end(dim(S));
  test::Noise noise(3);
  for (int s = 1; s <= S; ++s) {
    start(s) = s == 3 ? 3 : 1;
    end(s) = Y;
  }
  for (int y = 1; y <= Y; ++y)
    for (int m = 1; m <= 12; ++m) {
      const float common = noise(3.0f);
      for (int s = 1; s <= S; ++s) {
        series(s, y, m) = 15.0f + 0.3f * static_cast<float>(s * m % 5) + common + noise(0.3f);
        flags(s, y, m) = y >= start(s) ? kFlagValid : kFlagMissing;
      }
      series(2, y, 3) = -0.5f - std::fabs(noise(0.5f));
      if (y < start(3)) series(3, y, m) = 300.0f;
    }
  for (int y : {2, 6, 9}) {
    series(1, y, 5) = 40.0f;
    flags(1, y, 5) = kFlagMissing;
  }

  // The means of the values above 0 over the period, flags aside.
  const MeanRule positive_mean = [&](int s, int m) {
    float sum = 0.0f;
    int count = 0;
    for (int y = start(s); y <= end(s); ++y)
      if (series(s, y, m) > 0.0f) {
        sum += series(s, y, m);
        ++count;
      }
    return sum / static_cast<float>(std::max(count, 1));
  };
  RealTable expected_weights(dim(S), dim(S)), expected_corr(dim(S), dim(S));
  tkulbm(S, flags, start, end, anomalies_by(series, start, end, positive_mean), expected_weights, expected_corr);

  RealTable weights(dim(S), dim(S)), corr(dim(S), dim(S));
  tkulbp(S, flags, start, end, series, weights, corr);
  for (int i = 1; i <= S; ++i)
    for (int j = 1; j <= S; ++j) {
      EXPECT_EQ(weights(i, j), expected_weights(i, j)) << i << " " << j;
      EXPECT_EQ(corr(i, j), expected_corr(i, j)) << i << " " << j;
    }
  EXPECT_GT(weights(1, 2), 0.3f);

  // Each rule of the mean shows in the correlations: the all-negative March
  // taken from its own mean, the missing Mays left out of it, or the years
  // before station 3's period taken in.
  const MeanRule wrong_rules[] = {
      [&](int s, int m) {
        if (s != 2 || m != 3) return positive_mean(s, m);
        float sum = 0.0f;
        for (int y = 1; y <= Y; ++y) sum += series(2, y, 3);
        return sum / static_cast<float>(Y);
      },
      [&](int s, int m) {
        if (s != 1 || m != 5) return positive_mean(s, m);
        float sum = 0.0f;
        int count = 0;
        for (int y = 1; y <= Y; ++y)
          if (flags(1, y, 5) <= kFlagUsed) {
            sum += series(1, y, 5);
            ++count;
          }
        return sum / static_cast<float>(count);
      },
      [&](int s, int m) {
        if (s != 3) return positive_mean(s, m);
        float sum = 0.0f;
        for (int y = 1; y <= Y; ++y) sum += series(3, y, m);
        return sum / static_cast<float>(Y);
      },
  };
  for (const MeanRule& rule : wrong_rules) {
    RealTable w(dim(S), dim(S)), r(dim(S), dim(S));
    tkulbm(S, flags, start, end, anomalies_by(series, start, end, rule), w, r);
    EXPECT_TRUE(r(1, 2) != corr(1, 2) || r(1, 3) != corr(1, 3) || r(2, 3) != corr(2, 3));
  }
}

// ------------------------------------------- seasonal relative series

// Six stations over 20 years, every pair of weight 1, so each station has one
// section (years 1..20) of all the others. The reference values c are the same
// at every station, so a relative value is the candidate's own part d, exactly
// (eighths of small integers).
struct SeasonalNet {
  static constexpr int S = 6, Y = 20;
  IntVector quality{dim(S)}, start{dim(S)}, end{dim(S)}, homog_end{dim(S)}, break_count{dim(S)};
  IntVector covered_start_2{dim(S)}, covered_end_2{dim(S)};
  StationYearTable candidate{dim(S), dim(Y), dim(2)}, reference{dim(S), dim(Y), dim(2)};
  StationYearTable transformed{dim(S), dim(Y), dim(12)};
  Array<float, 4> leave_one_out{dim(S), dim(S), dim(Y), dim(kElements)};
  RealTable weights{dim(S), dim(S)};
  StationNames names{dim(S)};
  ReferenceSections sections{S};
  SectionSearch search{kPrecipitationTwoSeasonTuning};

  static float c(int y, int e) { return static_cast<float>(y + 3 * e) / 8.0f; }
  // The candidate's part of element e (1..14).
  static float d(int s, int y, int e) { return static_cast<float>((s * 7 + y * e) % 11 - 5) / 8.0f; }

  SeasonalNet() {
    for (int s = 1; s <= S; ++s) {
      quality(s) = 10;
      start(s) = 1;
      end(s) = Y;
      homog_end(s) = Y;
      names(s) = make_station_name("Seasonal " + std::to_string(s));
      for (int j = 1; j <= S; ++j) weights(s, j) = s == j ? 0.0f : 1.0f;
      for (int y = 1; y <= Y; ++y) {
        for (int k = 1; k <= 2; ++k) {
          reference(s, y, k) = c(y, k);
          candidate(s, y, k) = c(y, k) + d(s, y, k);
        }
        for (int m = 1; m <= 12; ++m) transformed(s, y, m) = c(y, m) + d(s, y, m);
        for (int j = 1; j <= S; ++j)
          for (int e = 1; e <= kElements; ++e) leave_one_out(j, s, y, e) = c(y, e <= 12 ? e : e - 12);
      }
    }
  }

  static SectionSeries sentinel_series(int elements) {
    SectionSeries rs(S, Y, elements);
    for (int s = 1; s <= S; ++s) {
      rs.reserve(s, 2);
      for (int k = 1; k <= 2; ++k)
        for (int y = 1; y <= Y; ++y)
          for (int e = 1; e <= elements; ++e) rs(s, k, y, e) = kSentinel;
    }
    return rs;
  }

  // Element e of section 1 of station s is the candidate's part of data
  // element data_element(e) in every year; elements beyond `written` and
  // section 2 stay sentinels.
  void expect_relative(const SectionSeries& rs, int s, int elements, int written,
                       const std::function<int(int)>& data_element) const {
    ASSERT_EQ(sections.section_count(s), 1) << s;
    ASSERT_EQ(sections.section_first(s, 1), 1);
    ASSERT_EQ(sections.section_last(s, 1), Y);
    for (int y = 1; y <= Y; ++y) {
      for (int e = 1; e <= elements; ++e) {
        const float expected = e <= written ? d(s, y, data_element(e)) : kSentinel;
        ASSERT_EQ(rs(s, 1, y, e), expected) << "station " << s << " year " << y << " element " << e;
      }
      for (int e = 1; e <= elements; ++e) ASSERT_EQ(rs(s, 2, y, e), kSentinel);
    }
  }
};

// relapi1 takes candidate and references from the same table: only station 1
// differs from the references there.
TEST(SeasonalRelativeSeries, FirstPassWritesOneElementPerSeason) {
  for (const int season_count : {1, 2}) {
    SCOPED_TRACE(season_count);
    SeasonalNet net;
    StationYearTable table = net.reference.clone();
    for (int y = 1; y <= SeasonalNet::Y; ++y)
      for (int k = 1; k <= 2; ++k) table(1, y, k) = net.candidate(1, y, k);
    SectionSeries rs = SeasonalNet::sentinel_series(2);
    RealVector weights(dim(SeasonalNet::S));
    for (int j = 1; j <= SeasonalNet::S; ++j) weights(j) = net.weights(1, j);
    relapi1(SeasonalNet::S, SeasonalNet::Y, 1, net.quality, net.start, net.end, table, weights, net.sections, rs,
            net.search, season_count);
    net.expect_relative(rs, 1, 2, season_count, [](int e) { return e; });
    for (int s = 2; s <= SeasonalNet::S; ++s) EXPECT_EQ(net.sections.section_count(s), 0);
  }
}

// relapi2a forms the second-pass series of every station, then relszorp the
// noise of each season's element, and relapi3 the months and the seasonal
// sums against the leave-one-out series.
TEST(SeasonalRelativeSeries, SecondPassNoiseAndFinalSeries) {
  for (const int season_count : {1, 2}) {
    SCOPED_TRACE(season_count);
    SeasonalNet net;
    SectionSeries rs = SeasonalNet::sentinel_series(2);
    relapi2a(SeasonalNet::S, SeasonalNet::Y, net.quality, net.start, net.end, net.covered_start_2,
             net.covered_end_2, net.candidate, net.reference, net.sections, rs, net.weights, net.search,
             season_count, net.names);
    for (int s = 1; s <= SeasonalNet::S; ++s) {
      EXPECT_EQ(net.covered_start_2(s), 1);
      EXPECT_EQ(net.covered_end_2(s), SeasonalNet::Y);
      net.expect_relative(rs, s, 2, season_count, [](int e) { return e; });
      for (int j = 1; j <= SeasonalNet::S; ++j) EXPECT_EQ(net.sections.section_members(s, 1, j), j == s ? 0 : 1);
    }

    // Station 3 is not homogenised: no noise for it.
    net.break_count(3) = -1;
    RealTable sd_1(dim(SeasonalNet::S), dim(kMaxSections)), sd_2(dim(SeasonalNet::S), dim(kMaxSections));
    sd_1.fill(kSentinel);
    sd_2.fill(kSentinel);
    relszorp(SeasonalNet::S, net.break_count, net.sections, rs, sd_1, sd_2, season_count);
    for (int s = 1; s <= SeasonalNet::S; ++s) {
      float expected[3] = {kSentinel, kSentinel, kSentinel};
      for (int k = 1; k <= season_count && s != 3; ++k) {
        std::vector<float> v;
        for (int y = 1; y <= SeasonalNet::Y; ++y) v.push_back(SeasonalNet::d(s, y, k));
        float mean;
        atlszor(v.data(), SeasonalNet::Y, mean, expected[k]);
      }
      EXPECT_EQ(sd_1(s, 1), expected[1]) << s;
      EXPECT_EQ(sd_2(s, 1), expected[2]) << s;
      EXPECT_EQ(sd_1(s, 2), kSentinel);
    }
    if (season_count == 2) {
      EXPECT_NE(sd_1(1, 1), sd_2(1, 1));
    }

    // The months from the transformed table and elements 1..12 of the
    // slices; the seasonal sums from the seasonal table and elements 13, 14.
    SectionSeries final_rs = SeasonalNet::sentinel_series(kElements);
    for (int s = 1; s <= SeasonalNet::S; ++s)
      relapi3(SeasonalNet::S, s, net.homog_end, net.transformed, net.candidate, test::slice_of(net.leave_one_out, s),
              net.weights, net.sections, final_rs, season_count);
    for (int s = 1; s <= SeasonalNet::S; ++s)
      net.expect_relative(final_rs, s, kElements, 12 + season_count, [](int e) { return e <= 12 ? e : e - 12; });
  }
}

// ---------------------------------------------------------------- relszorq

// Season 2 of three months (January to March), a section of five years.
TEST(Relszorq, FifteenValuesYearByYear) {
  constexpr int S = 2, Y = 8;
  IntVector season_of_month(dim(12));
  for (int m = 1; m <= 12; ++m) season_of_month(m) = m <= 3 ? 2 : 1;
  ReferenceSections sections(S);
  SectionSeries rs(S, Y, kElements);
  StationYearTable level_correction(dim(S), dim(Y), dim(12));
  IntVector counts(dim(S));
  counts(2) = -1;
  test::Noise noise(8);
  for (int s = 1; s <= S; ++s) {
    sections.section_count(s) = 1;
    sections.section_first(s, 1) = 2;
    sections.section_last(s, 1) = 6;
    rs.reserve(s, 1);
    for (int y = 1; y <= Y; ++y)
      for (int m = 1; m <= 12; ++m) {
        const bool counted = y >= 2 && y <= 6 && m <= 3;
        rs(s, 1, y, m) = counted ? 3000.0f + noise(2000.0f) : 1.0e6f;
        level_correction(s, y, m) = counted ? 0.37f * static_cast<float>(m) - 0.11f * static_cast<float>(y) : -1.0e6f;
      }
  }
  Array<float, 3> sd(dim(S), dim(kMaxSections), dim(2));
  sd.fill(kSentinel);
  relszorq(S, counts, sections, rs, level_correction, sd, season_of_month, 2);

  std::vector<float> by_year, by_month;
  for (int y = 2; y <= 6; ++y)
    for (int m = 1; m <= 3; ++m) by_year.push_back(rs(1, 1, y, m) + level_correction(1, y, m));
  for (int m = 1; m <= 3; ++m)
    for (int y = 2; y <= 6; ++y) by_month.push_back(rs(1, 1, y, m) + level_correction(1, y, m));
  float mean, expected, other_order;
  atlszor(by_year.data(), 15, mean, expected);
  atlszor(by_month.data(), 15, mean, other_order);
  ASSERT_NE(expected, other_order);  // the order of the values shows in the last bits
  EXPECT_EQ(sd(1, 1, 2), expected);
  EXPECT_EQ(sd(1, 1, 1), kSentinel);
  EXPECT_EQ(sd(2, 1, 2), kSentinel);  // not homogenised
}

// ----------------------------------------------------------------- corrigp

// One station, years 1..4, period 2..3, one season: the season-2 correction
// is not a number and must not be read.
TEST(Corrigp, FactorsTransformAndUntouchedYears) {
  constexpr int Y = 4;
  struct Case {
    const char* name;
    float filled;
    float correction;
    float expected;
    float expected_transform;
  };
  const float up = std::pow(2.71828f, 0.1f);
  const float down = std::pow(2.71828f, -0.5f);
  ASSERT_NE(up, std::exp(0.1f));  // the real power, not the exponential
  const Case cases[] = {
      {"no correction", 17.3f, 0.0f, 17.3f, precipitation_transform(17.3f, TransformOrder::nine_last)},
      // (0.08 + 0.0004) + 9 rounds one unit above (9 + 0.08) + 0.0004.
      {"9 added last", 0.2f, 0.0f, 0.2f, std::log(9.0804f)},
      {"dry month", 0.0f, 0.25f, 0.0f, std::log(9.0f)},
      {"factor", 20.0f, 0.1f, 20.0f * up, precipitation_transform(20.0f * up, TransformOrder::nine_last)},
      {"reaches 30", 28.0f, 0.1f, 28.0f * up, std::log(28.0f * up)},
      {"plain logarithm", 30.0f, 0.0f, 30.0f, std::log(30.0f)},
      {"factor below 1", 60.0f, -0.5f, 60.0f * down, std::log(60.0f * down)},
  };
  IntVector season_of_month(dim(12)), start(dim(1)), end(dim(1));
  season_of_month.fill(1);
  start(1) = 2;
  end(1) = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StationYearTable filled(dim(1), dim(Y), dim(12)), corrected(dim(1), dim(Y), dim(12)),
        transformed(dim(1), dim(Y), dim(12));
    RealTable correction_1(dim(1), dim(Y)), correction_2(dim(1), dim(Y));
    corrected.fill(kSentinel);
    transformed.fill(kSentinel);
    correction_2.fill(std::nanf(""));
    for (int y = 1; y <= Y; ++y) {
      const bool inside = y >= 2 && y <= 3;
      correction_1(1, y) = inside ? c.correction : 7.0f;
      for (int m = 1; m <= 12; ++m) filled(1, y, m) = inside ? c.filled : c.filled + static_cast<float>(y * 100 + m);
    }
    corrigp(1, Y, start, end, filled, corrected, transformed, correction_1, correction_2, season_of_month);
    for (int y = 1; y <= Y; ++y)
      for (int m = 1; m <= 12; ++m) {
        if (y >= 2 && y <= 3) {
          EXPECT_EQ(corrected(1, y, m), c.expected) << y << " " << m;
          EXPECT_EQ(transformed(1, y, m), c.expected_transform) << y << " " << m;
        } else {
          EXPECT_EQ(corrected(1, y, m), filled(1, y, m)) << y << " " << m;
          EXPECT_EQ(transformed(1, y, m), kSentinel) << y << " " << m;
        }
      }
  }
}

// Two seasons: each month takes the factor of its own season.
TEST(Corrigp, EachMonthTakesItsSeasonsFactor) {
  const Seasons seasons = derive_seasons(11, 3);
  IntVector start(dim(1)), end(dim(1));
  start(1) = 1;
  end(1) = 2;
  StationYearTable filled(dim(1), dim(2), dim(12)), corrected(dim(1), dim(2), dim(12)),
      transformed(dim(1), dim(2), dim(12));
  RealTable correction_1(dim(1), dim(2)), correction_2(dim(1), dim(2));
  filled.fill(40.0f);
  correction_1.fill(0.1f);
  correction_2.fill(-0.2f);
  corrigp(1, 2, start, end, filled, corrected, transformed, correction_1, correction_2, seasons.season_of_month);
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m) {
      const float factor = std::pow(2.71828f, seasons.season_of_month(m) == 2 ? -0.2f : 0.1f);
      EXPECT_EQ(corrected(1, y, m), 40.0f * factor) << m;
      EXPECT_EQ(transformed(1, y, m), std::log(40.0f * factor)) << m;
    }
}

// ---------------------------------------------- leave-one-out seasonal ANOVA

// Noise-free transformed values over 40 years, every station homogenised in
// 1..40 except station 4 (6..40, period 1..40). Snowy season November to
// March. Reduced lists: season 1, station 2 breaks after year 10 (its sums
// 0.3 higher before) and station 4 after year 20 (0.5 higher before);
// season 2, station 3 after year 15 (0.4 lower before).
struct LeaveOneOutNet {
  static constexpr int S = 6, Y = 40;
  Seasons seasons;
  IntVector start{dim(S)}, end{dim(S)}, homog_start{dim(S)}, homog_end{dim(S)};
  IntVector count_1{dim(S)}, count_2{dim(S)};
  IntTable list_1{dim(S), dim(0, kAnnualBreakSlots)}, list_2{dim(S), dim(0, kAnnualBreakSlots)};
  StationYearTable transformed{dim(S), dim(Y), dim(12)}, sums{dim(S), dim(Y), dim(2)};
  Array<float, 4> slices{dim(S), dim(S), dim(Y), dim(kElements)};

  // The shift in season k's values of station s in year y.
  static float shift(int s, int y, int k) {
    if (k == 1 && s == 2 && y <= 10) return 0.3f;
    if (k == 1 && s == 4 && y <= 20) return 0.5f;
    if (k == 2 && s == 3 && y <= 15) return -0.4f;
    return 0.0f;
  }

  explicit LeaveOneOutNet(int season_count)
      : seasons(season_count == 2 ? derive_seasons(11, 3) : derive_seasons(13, 14)) {
    for (int s = 1; s <= S; ++s) {
      start(s) = 1;
      end(s) = Y;
      homog_start(s) = s == 4 ? 6 : 1;
      homog_end(s) = Y;
      for (int y = 1; y <= Y; ++y) {
        const float climate = std::sin(0.9f * static_cast<float>(y));
        for (int m = 1; m <= 12; ++m)
          transformed(s, y, m) = 3.0f + 0.1f * static_cast<float>(s + m) + climate +
                                 shift(s, y, seasons.season_of_month(m));
        for (int k = 1; k <= 2; ++k) sums(s, y, k) = 5.0f + 0.2f * static_cast<float>(s * k) + climate + shift(s, y, k);
      }
    }
    count_2(3) = 1;
    list_2(3, 1) = 15;
    count_1(2) = 1;
    list_1(2, 1) = 10;
    count_1(4) = 1;
    list_1(4, 1) = 20;
    slices.fill(kSentinel);
  }

  // Slice j of the whole table, made in a slice that starts as the table's.
  void run(int j) {
    LeaveOneOutSlice slice = test::slice_of(slices, j);
    anova1pc(S, j, 1, Y, start, end, homog_start, homog_end, count_1, list_1, transformed, sums, slice,
             seasons.season_of_month);
    if (seasons.season_count == 2)
      anova2pc(S, j, 1, Y, start, end, homog_start, homog_end, count_2, list_2, transformed, sums, slice,
               seasons.season_of_month);
    test::put_slice(slices, j, slice);
  }

  // The correction that season k of station g carries in year y: the shift
  // removed in its segment years, and for station 4 the extension of season
  // 1 before year 6 (the smaller of its first-year correction, 0.5, and its
  // 30-year mean, 0.25).
  static float correction(int g, int y, int k) {
    if (g == 4 && y < 6) return k == 1 ? -0.25f : 0.0f;
    return -shift(g, y, k);
  }
};

TEST(SeasonLeaveOneOut, EachMonthAndSumCarriesItsSeasonsCorrection) {
  for (const int season_count : {1, 2}) {
    SCOPED_TRACE(season_count);
    LeaveOneOutNet net(season_count);
    constexpr int S = LeaveOneOutNet::S, Y = LeaveOneOutNet::Y;
    for (int j = 1; j <= S; ++j) net.run(j);
    for (int j = 1; j <= S; ++j)
      for (int g = 1; g <= S; ++g)
        for (int y = 1; y <= Y; ++y) {
          if (g == j) {
            for (int e = 1; e <= kElements; ++e) ASSERT_EQ(net.slices(g, j, y, e), kSentinel);
            continue;
          }
          for (int m = 1; m <= 12; ++m) {
            // With one season every month is of season 1 and takes its shift.
            const int k = net.seasons.season_of_month(m);
            const float c = LeaveOneOutNet::correction(g, y, k);
            ASSERT_NEAR(net.slices(g, j, y, m) - net.transformed(g, y, m), c, 1e-5f)
                << "slice " << j << " station " << g << " year " << y << " month " << m;
            if (c == 0.0f) {
              ASSERT_EQ(net.slices(g, j, y, m), net.transformed(g, y, m));
            }
          }
          for (int k = 1; k <= season_count; ++k)
            ASSERT_NEAR(net.slices(g, j, y, 12 + k) - net.sums(g, y, k), LeaveOneOutNet::correction(g, y, k), 1e-5f)
                << "slice " << j << " station " << g << " year " << y << " sum " << k;
          if (season_count == 1) {
            ASSERT_EQ(net.slices(g, j, y, 14), kSentinel);
          }
        }
  }
}

// What station j holds does not enter slice j; a station's years outside its
// period are not written.
TEST(SeasonLeaveOneOut, OmittedStationDoesNotEnterItsSlice) {
  LeaveOneOutNet net(2);
  constexpr int S = LeaveOneOutNet::S, Y = LeaveOneOutNet::Y;
  net.start(5) = net.homog_start(5) = 4;  // years 1..3 of station 5 outside its period
  net.run(2);
  const Array<float, 4> before = net.slices.clone();
  for (int y = 1; y <= Y; ++y) {
    for (int m = 1; m <= 12; ++m) net.transformed(2, y, m) += 0.7f * static_cast<float>(y % 3);
    net.sums(2, y, 1) -= 0.5f * static_cast<float>(y % 4);
    net.sums(2, y, 2) += static_cast<float>(y % 5);
  }
  net.run(2);
  for (int g = 1; g <= S; ++g)
    for (int y = 1; y <= Y; ++y)
      for (int e = 1; e <= kElements; ++e) ASSERT_EQ(net.slices(g, 2, y, e), before(g, 2, y, e)) << g << " " << y << " " << e;
  for (int y = 1; y <= 3; ++y)
    for (int e = 1; e <= kElements; ++e) EXPECT_EQ(net.slices(5, 2, y, e), kSentinel);
  // Omitting station 2 leaves its break out of the fit: the others keep the
  // corrections of the full network, station 3 its season-2 correction.
  EXPECT_NEAR(net.slices(3, 2, 10, 14) - net.sums(3, 10, 2), 0.4f, 1e-5f);
}

// Every slice in turn, each written once and with one fit of the whole
// network for the stations that are not homogenised (5 and 6 here), gives the
// slices of anova1pc and anova2pc bit for bit, a slice reused from the one
// before holding nothing of it.
TEST(SeasonLeaveOneOut, AllSlicesAtOnceAsOneByOne) {
  for (const int season_count : {1, 2}) {
    SCOPED_TRACE(season_count);
    LeaveOneOutNet net(season_count);
    constexpr int S = LeaveOneOutNet::S, Y = LeaveOneOutNet::Y;
    for (int s : {5, 6}) {
      net.homog_start(s) = Y;
      net.homog_end(s) = 0;
      net.count_1(s) = net.count_2(s) = -1;
    }
    // Noise, so that leaving a station out changes the others' levels.
    for (int s = 1; s <= S; ++s)
      for (int y = 1; y <= Y; ++y)
        for (int k = 1; k <= 2; ++k) net.sums(s, y, k) += 0.05f * std::sin(static_cast<float>(13 * s + 7 * y + 3 * k));
    // One by one, each slice made from zero, as the slices handed over are.
    net.slices.fill(0.0f);
    for (int j = 1; j <= S; ++j) net.run(j);
    Array<float, 4> one_by_one = net.slices.clone();
    net.slices.fill(kSentinel);
    int expected = 1;
    leave_one_out_seasons(S, 1, Y, net.start, net.end, net.homog_start, net.homog_end, net.count_1, net.list_1,
                          net.count_2, net.list_2, net.transformed, net.sums,
                          [&](int j, const LeaveOneOutSlice& slice) {
                            EXPECT_EQ(j, expected++);
                            test::put_slice(net.slices, j, slice);
                          },
                          net.seasons);
    EXPECT_EQ(expected, S + 1);
    for (int g = 1; g <= S; ++g)
      for (int j = 1; j <= S; ++j)
        for (int y = 1; y <= Y; ++y)
          for (int e = 1; e <= kElements; ++e)
            ASSERT_EQ(net.slices(g, j, y, e), one_by_one(g, j, y, e)) << g << " " << j << " " << y << " " << e;
    // The stations that are not homogenised are copied unchanged.
    EXPECT_EQ(net.slices(5, 1, 7, 3), net.transformed(5, 7, 3));
  }
}

// --------------------------------------------------------------- prehop1

// A generated network read by the input stage, the weights of tkulbp, and
// prehop1. Ten stations over 60 years, starts staggered by 3 years (stations 4
// and 8 from year 1, 1, 5 and 9 from year 4, 2, 6 and 10 from year 7, 3 and 7
// from year 10), no dry season, so every monthly sum is 30 or more and a
// factor step is a step of its logarithm. Station 3 has a factor of 3.5 on
// every month from year 31 on, station 6 one of 4 on November to March from
// year 36 on. The annual reduction keeps a break whose squared shift d^2 gives
// about 0.5 sqrt(N - 2) d above its threshold (1.65, 3.5 for season 1 of two):
// on these periods a logarithmic step above about 0.5, or 1.0 for season 1 of
// two, which is why the factors are large.
struct PrecipitationNet {
  static constexpr int S = 10, Y = 60;
  netgen::NetworkPlan plan;
  Seasons seasons;
  Tuning tuning;
  RealVector significance_table;
  IntVector station_quality{dim(S)}, period_start{dim(S)}, period_end{dim(S)}, homog_start{dim(S)},
      homog_end{dim(S)};
  int network_start = 0, network_end = 0;
  StationYearTable filled{dim(S), dim(Y), dim(12)}, transformed{dim(S), dim(Y), dim(12)},
      seasonal{dim(S), dim(Y), dim(2)};
  // The three tables as the run received them.
  StationYearTable filled_in, transformed_in, seasonal_in;
  MonthFlags month_flags{dim(S), dim(Y), dim(12)};
  RealTable reference_weights{dim(S), dim(S)};
  RealTable input_corr{dim(S), dim(S)};  // the correlations of the input stage's series
  Array<float, 4> leave_one_out{dim(S), dim(S), dim(Y), dim(kElements)};
  ReferenceSections sections{S};
  StationNames names{dim(S)};
  int output_items[9] = {};

  explicit PrecipitationNet(int season_count)
      : seasons(season_count == 2 ? derive_seasons(11, 3) : derive_seasons(13, 14)),
        tuning(precipitation_tuning(seasons)) {
    plan.element = netgen::Element::precipitation;
    plan.network_name = "ppre1";
    plan.station_count = S;
    plan.start_year = 1931;
    plan.year_count = Y;
    plan.seed = 21;
    plan.missing_day_rate = 0.0;
    plan.missing_month_rate = 0.0;
    plan.stagger_years = 3;
    plan.daily_files = false;
    plan.factor_steps = {{3, 30 * 12, 3.5f, {}}, {6, 35 * 12, 4.0f, netgen::snowy_season_months()}};
    leave_one_out.fill(kSentinel);
  }

  // The station files, read by the input stage, and the weights.
  void prepare() {
    netgen::write_network(plan);
    read_input();
  }
  void read_input() {
    netgen::write_attab();
    read_significance_table(significance_table);
    prepap1(S, Y, plan.network_name, station_quality, period_start, period_end, filled, transformed, seasonal,
            month_flags, tuning, seasons, names, plan.start_year - 1);
    tkulbp(S, month_flags, period_start, period_end, transformed, reference_weights, input_corr);
  }

  // Months written as missing (-99.9) in the station files: the input stage
  // fills them, the pre-homogenisation fills them again (flag 9).
  struct Gap {
    int station, year, month;
  };
  // Gaps of stations 3 and 6 whose local levels (over the ten years y - 4 to
  // y + 5) straddle their steps, in months of either season, and two far
  // from any step, one of them before the network period. A ratio estimate
  // does not see a factor that covers its whole window, only one that starts
  // or ends inside it.
  static std::vector<Gap> refilled_months() {
    return {{3, 28, 6}, {3, 33, 11}, {6, 33, 7}, {6, 34, 1}, {6, 36, 12}, {1, 20, 3}, {8, 2, 5}};
  }
  // The station files with those gaps, read by the input stage.
  void prepare_with_gaps() {
    netgen::write_network(plan);
    blank_months(refilled_months());
    read_input();
  }
  void blank_months(const std::vector<Gap>& gaps) const {
    for (const Gap& gap : gaps) {
      const std::string name = netgen::monthly_file_name(plan, gap.station);
      std::vector<std::string> lines = test::lines_of(test::read_file(name));
      std::string& line = lines[static_cast<std::size_t>(gap.year)];
      std::istringstream record(line);
      std::vector<std::string> fields{std::istream_iterator<std::string>(record), {}};
      fields[static_cast<std::size_t>(gap.month)] = "-99.9";
      line = fields[0];
      for (int m = 1; m <= 12; ++m) line += " " + fields[static_cast<std::size_t>(m)];
      std::string text;
      for (const std::string& l : lines) text += l + "\n";
      test::write_file(name, text);
    }
  }

  // The slices, handed over one at a time in station order, assembled into
  // the whole table.
  void run() {
    filled_in = filled.clone();
    transformed_in = transformed.clone();
    seasonal_in = seasonal.clone();
    int expected = 1;
    auto keep_slice = [&](int j, const LeaveOneOutSlice& slice) {
      EXPECT_EQ(j, expected++);
      test::put_slice(leave_one_out, j, slice);
    };
    prehop1(S, Y, station_quality, period_start, period_end, homog_start, homog_end, network_start, network_end,
            filled, transformed, seasonal, keep_slice, month_flags, reference_weights, sections, tuning, seasons,
            significance_table, plan.network_name, names, plan.start_year - 1, output_items);
    EXPECT_EQ(expected, S + 1) << "slices handed over";
  }

  // The reduced lists that the planted steps leave in season k: station 3
  // after year 30 in every season, station 6 after year 35 in the season
  // that holds its snowy months (the annual sums with one season).
  std::vector<int> planted_breaks(int k, int s) const {
    if (s == 3) return {30};
    if (s == 6 && k == seasons.season_count) return {35};
    return {};
  }

  // The corrected network that follows from the run's inputs and from the
  // season's reduced lists breaks(k, s) (on this run's homogenised periods):
  // the corrections of the plain annual ANOVA of each season's sums, the
  // filled amounts times 2.71828 to the power of their season's correction,
  // the weights and correlations of their transform, and the months of flag
  // above 3 refilled from the corrected neighbours.
  struct Corrected {
    RealTable weights{dim(S), dim(S)}, corr{dim(S), dim(S)};
    StationYearTable filled, transformed, seasonal;
  };
  Corrected corrected_network(const std::function<std::vector<int>(int k, int s)>& breaks) const {
    RealTable correction[3];
    for (int k = 1; k <= 2; ++k) correction[k].reset(dim(S), dim(Y));
    for (int k = 1; k <= seasons.season_count; ++k) {
      IntVector count(dim(S));
      IntTable list(dim(S), dim(0, kAnnualBreakSlots));
      for (int s = 1; s <= S; ++s) {
        const std::vector<int> years = breaks(k, s);
        count(s) = homog_end(s) == 0 ? -1 : static_cast<int>(years.size());
        for (std::size_t e = 0; e < years.size(); ++e) list(s, static_cast<int>(e) + 1) = years[e];
      }
      reference::anova1ev(S, Y, network_start, network_end, period_start, homog_start, homog_end, count, list,
                          seasonal_in, correction[k], k);
    }
    StationYearTable amounts = filled_in.clone();
    StationYearTable amounts_transformed(dim(S), dim(Y), dim(12));
    for (int s = 1; s <= S; ++s)
      for (int y = period_start(s); y <= period_end(s); ++y)
        for (int m = 1; m <= 12; ++m) {
          const float c = correction[seasons.season_of_month(m)](s, y);
          amounts(s, y, m) = filled_in(s, y, m) * std::pow(2.71828f, c);
          amounts_transformed(s, y, m) = precipitation_transform(amounts(s, y, m), TransformOrder::nine_last);
        }
    Corrected out;
    tkulbp(S, month_flags, period_start, period_end, amounts_transformed, out.weights, out.corr);
    IntTable index(dim(S), dim(S));
    RealTable index_corr(dim(S), dim(S));
    spatr(S, period_start, period_end, amounts_transformed, month_flags, index, index_corr);
    out.filled = filled_in.clone();
    out.transformed = transformed_in.clone();
    out.seasonal = seasonal_in.clone();
    StationYearTable amount_sums(dim(S), dim(Y), dim(2));
    intpt2p(S, period_start, period_end, out.filled, amounts, out.transformed, out.seasonal, amount_sums,
            month_flags, index, index_corr, seasons, correction[1], Y, correction[2]);
    return out;
  }

  // Season k's correction of station g in year y as slice j carries it.
  float correction(int g, int j, int y, int k) const { return leave_one_out(g, j, y, 12 + k) - seasonal(g, y, k); }

  // The years after which season k's correction of station g in slice j
  // changes: the breaks of the season's reduced list.
  std::vector<int> corrected_breaks(int g, int j, int k) const {
    std::vector<int> breaks;
    for (int y = homog_start(g); y < homog_end(g); ++y)
      if (std::fabs(correction(g, j, y + 1, k) - correction(g, j, y, k)) > 1e-4f) breaks.push_back(y);
    return breaks;
  }

  // The step after year `after` that station g shows in season k against the
  // mean of the stations without planted steps; `value` gives g's values.
  float step(int g, int after, int k, const std::function<float(int y)>& value) const {
    float before_sum = 0.0f, after_sum = 0.0f;
    int before_count = 0, after_count = 0;
    for (int y = homog_start(g); y <= homog_end(g); ++y) {
      float reference = 0.0f;
      int n = 0;
      for (int h = 1; h <= S; ++h)
        if (h != 3 && h != 6 && y >= period_start(h)) {
          reference += seasonal(h, y, k);
          ++n;
        }
      const float d = value(y) - reference / static_cast<float>(n);
      if (y <= after) {
        before_sum += d;
        ++before_count;
      } else {
        after_sum += d;
        ++after_count;
      }
    }
    return after_sum / static_cast<float>(after_count) - before_sum / static_cast<float>(before_count);
  }
};

// The station whose steps are checked: its step year and, per season, the
// logarithm of the factor that its seasonal sums carry (0: none).
struct PlantedStep {
  int station;
  int after;
  float log_factor[3];
};

// With one season the annual sum of station 6 carries its factor on about a
// third of the annual amount.
TEST(Prehop1, PlantedStepsLeaveEverySliceThatOmitsAnotherStation) {
  for (const int season_count : {1, 2}) {
    SCOPED_TRACE(season_count == 2 ? "two seasons" : "one season");
    test::ScratchDir dir;
    PrecipitationNet net(season_count);
    net.prepare();
    for (int s = 1; s <= PrecipitationNet::S; ++s) {
      ASSERT_EQ(net.station_quality(s), 10) << s;
      ASSERT_EQ(net.period_start(s), 1 + s % 4 * 3) << s;
      ASSERT_EQ(net.period_end(s), PrecipitationNet::Y) << s;
    }
    net.run();

    // Years 1..3 have two stations: the network period starts in year 4.
    EXPECT_EQ(net.network_start, 4);
    EXPECT_EQ(net.network_end, PrecipitationNet::Y);
    for (int s = 1; s <= PrecipitationNet::S; ++s) {
      EXPECT_EQ(net.homog_start(s), std::max(net.period_start(s), 4)) << s;
      EXPECT_EQ(net.homog_end(s), PrecipitationNet::Y) << s;
    }

    // Nothing is written before a station's period, nor element 14 with one
    // season: each slice is made from zero.
    for (int g = 1; g <= PrecipitationNet::S; ++g)
      for (int j = 1; j <= PrecipitationNet::S; ++j)
        for (int y = 1; y <= PrecipitationNet::Y; ++y) {
          const bool written = g != j && y >= net.period_start(g);
          for (int e = 1; e <= kElements; ++e) {
            if (!written || (e == 14 && season_count == 1)) {
              ASSERT_EQ(net.leave_one_out(g, j, y, e), 0.0f) << g << " " << j << " " << y << " " << e;
            }
          }
        }

    const PlantedStep planted[] = {{3, 30, {0.0f, std::log(3.5f), std::log(3.5f)}},
                                   {6, 35, {0.0f, season_count == 2 ? 0.0f : std::log(2.06f), std::log(4.0f)}}};
    for (const PlantedStep& p : planted) {
      for (int k = 1; k <= season_count; ++k) {
        const float raw = net.step(p.station, p.after, k, [&](int y) { return net.seasonal(p.station, y, k); });
        EXPECT_NEAR(raw, p.log_factor[k], 0.06f) << "station " << p.station << " season " << k;
        for (int j = 1; j <= PrecipitationNet::S; ++j) {
          if (j == p.station) continue;
          const float left = net.step(p.station, p.after, k,
                                      [&](int y) { return net.leave_one_out(p.station, j, y, 12 + k); });
          EXPECT_NEAR(left, 0.0f, 0.06f) << "station " << p.station << " season " << k << " slice " << j;
          // The season's reduced list holds the step (within a year), or
          // nothing where the season has none.
          const std::vector<int> breaks = net.corrected_breaks(p.station, j, k);
          if (p.log_factor[k] == 0.0f) {
            EXPECT_TRUE(breaks.empty()) << "station " << p.station << " season " << k << " slice " << j;
          } else {
            ASSERT_EQ(breaks.size(), 1u) << "station " << p.station << " season " << k << " slice " << j;
            EXPECT_LE(std::abs(breaks[0] - p.after), 1) << "station " << p.station << " season " << k;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace homog

namespace homog {
namespace {

// The listing of the corrected network: per station an empty record, the
// header with its treatable period and name, and one record per station with
// the difference correlation of the corrected network, which the returned
// weights square.
TEST(Prehop1, ListingOfTheCorrectedNetwork) {
  for (const int season_count : {1, 2}) {
    SCOPED_TRACE(season_count == 2 ? "two seasons" : "one season");
    test::ScratchDir dir;
    PrecipitationNet net(season_count);
    net.output_items[1] = 1;
    net.prepare_with_gaps();
    net.run();
    constexpr int S = PrecipitationNet::S;
    const PrecipitationNet::Corrected expected =
        net.corrected_network([&](int k, int s) { return net.planted_breaks(k, s); });
    const std::vector<std::string> lines = test::lines_of(test::read_file("ppre1r1.dat"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(S * (S + 2)));
    for (int i = 1; i <= S; ++i) {
      const std::size_t at = static_cast<std::size_t>((i - 1) * (S + 2));
      EXPECT_EQ(lines[at], "");
      char header[64];
      std::snprintf(header, sizeof header, "%2d%5d-%4d  ", i, net.period_start(i) + 1930, net.period_end(i) + 1930);
      EXPECT_EQ(lines[at + 1], header + std::string(name_text(net.names(i))));
      for (int j = 1; j <= S; ++j) {
        const std::string& line = lines[at + 1 + j];
        ASSERT_EQ(line.size(), 51u) << line;
        EXPECT_EQ(std::stoi(line.substr(0, 2)), j);
        EXPECT_EQ(line.substr(9, 2), "  ");
        EXPECT_EQ(line.substr(11), std::string(name_text(net.names(j))));
        char value[16];
        std::snprintf(value, sizeof value, "%7.3f", expected.corr(i, j));
        EXPECT_EQ(line.substr(2, 7), value) << i << " " << j;
        EXPECT_EQ(net.reference_weights(i, j), expected.weights(i, j)) << i << " " << j;
        if (i == j) {
          EXPECT_EQ(line.substr(2, 7), "  9.999");
        } else {
          ASSERT_GT(net.reference_weights(i, j), 0.16f) << i << " " << j;
        }
      }
    }
    // With two seasons station 6's snowy months, corrected apart from its
    // other months, no longer jump against them: its correlations rise.
    for (int j = 1; j <= S; ++j) {
      if (season_count == 2 && j != 6) {
        EXPECT_GT(expected.corr(6, j), net.input_corr(6, j) + 0.1f) << j;
      }
    }
  }
}

// The months of flag 9 refilled from the corrected network: the ratio
// estimate on the corrected amounts (the station's own local level among
// them), divided by the factor of the month's own season correction; the
// transformed months and seasonal sums made again from the refilled amounts.
TEST(Prehop1, RefilledMonthsOfTheCorrectedNetwork) {
  for (const int season_count : {1, 2}) {
    SCOPED_TRACE(season_count == 2 ? "two seasons" : "one season");
    test::ScratchDir dir;
    PrecipitationNet net(season_count);
    net.prepare_with_gaps();
    net.run();
    constexpr int S = PrecipitationNet::S, Y = PrecipitationNet::Y;
    // The slices change their corrections after the years of the planted
    // lists exactly.
    for (int g = 1; g <= S; ++g)
      for (int j = 1; j <= S; ++j)
        for (int k = 1; k <= season_count; ++k)
          if (j != g) {
            ASSERT_EQ(net.corrected_breaks(g, j, k), net.planted_breaks(k, g)) << g << " " << j << " " << k;
          }
    const PrecipitationNet::Corrected expected =
        net.corrected_network([&](int k, int s) { return net.planted_breaks(k, s); });
    for (const PrecipitationNet::Gap& gap : PrecipitationNet::refilled_months())
      ASSERT_EQ(net.month_flags(gap.station, gap.year, gap.month), kFlagMissing);
    for (int s = 1; s <= S; ++s)
      for (int y = 1; y <= Y; ++y) {
        for (int m = 1; m <= 12; ++m) {
          ASSERT_EQ(net.filled(s, y, m), expected.filled(s, y, m)) << s << " " << y << " " << m;
          ASSERT_EQ(net.transformed(s, y, m), expected.transformed(s, y, m)) << s << " " << y << " " << m;
        }
        for (int k = 1; k <= season_count; ++k)
          ASSERT_EQ(net.seasonal(s, y, k), expected.seasonal(s, y, k)) << s << " " << y << " " << k;
      }
  }
}

// Station 10 replaced by a station of another region: it correlates with no
// station, has no sections in either pass (an odd grade) and is excluded; its
// slices hold its values unchanged. Every other station is homogenised as
// before.
TEST(Prehop1, StationWithoutReferencesIsExcluded) {
  test::ScratchDir dir;
  PrecipitationNet net(2);
  netgen::NetworkPlan other = net.plan;
  other.seed = 977;
  other.factor_steps.clear();
  netgen::write_network(other);
  std::filesystem::rename(netgen::monthly_file_name(other, 10), "foreign.txt");
  netgen::write_network(net.plan);
  std::filesystem::rename("foreign.txt", netgen::monthly_file_name(net.plan, 10));
  net.read_input();
  constexpr int S = PrecipitationNet::S, Y = PrecipitationNet::Y;
  for (int j = 1; j < S; ++j) ASSERT_EQ(net.reference_weights(10, j), 0.0f) << j;
  net.run();
  EXPECT_EQ(net.station_quality(10), 9);
  EXPECT_EQ(net.homog_start(10), Y);
  EXPECT_EQ(net.homog_end(10), 0);
  for (int s = 1; s < S; ++s) EXPECT_NE(net.homog_end(s), 0) << s;
  for (int j = 1; j < S; ++j)
    for (int y = net.period_start(10); y <= Y; ++y) {
      for (int m = 1; m <= 12; ++m) ASSERT_EQ(net.leave_one_out(10, j, y, m), net.transformed(10, y, m));
      ASSERT_EQ(net.leave_one_out(10, j, y, 13), net.seasonal(10, y, 1));
      ASSERT_EQ(net.leave_one_out(10, j, y, 14), net.seasonal(10, y, 2));
    }
  // No section of another station has it as a member.
  for (int s = 1; s < S; ++s)
    for (int k = 1; k <= net.sections.section_count(s); ++k) EXPECT_EQ(net.sections.section_members(s, k, 10), 0);
}

// A station without weights on entry: the first pass leaves it without
// sections, so it is excluded there and is not corrected at first. The second
// pass, on the weights of the corrected network, gives it sections: its
// coverage changed, it is pre-detected against the corrected sums of its
// references, takes part in the second coverage check and reduction, and its
// slices show the breaks it keeps:
// - station 3 itself: its step, which leaves the slices;
// - station 7 replaced by station 3 as it is without its step (the same
//   draws), station 3's factor raised to 10: none. Station 3 carries about a
//   quarter of its references' weight (r about 1 against about 0.64), so
//   against the uncorrected sums of station 3 it would step down by about a
//   quarter of ln 10 after year 30, which the reduction keeps with one season.
TEST(Prehop1, StationExcludedInTheFirstPassComesBackInTheSecond) {
  struct Case {
    const char* name;
    int station;
    float factor_of_station_3;
    bool copy_of_station_3;
    std::vector<int> breaks;
  };
  const Case cases[] = {
      {"the stepped station", 3, 3.5f, false, {30}},
      {"a copy of the stepped station without its step", 7, 10.0f, true, {}},
  };
  for (const Case& c : cases)
    for (const int season_count : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (season_count == 2 ? ", two seasons" : ", one season"));
      test::ScratchDir dir;
      PrecipitationNet net(season_count);
      net.plan.factor_steps[0].factor = c.factor_of_station_3;
      if (c.copy_of_station_3) {
        netgen::NetworkPlan unstepped = net.plan;
        unstepped.factor_steps.erase(unstepped.factor_steps.begin());
        netgen::write_network(unstepped);
        std::filesystem::rename(netgen::monthly_file_name(unstepped, 3), "copy.txt");
      }
      netgen::write_network(net.plan);
      if (c.copy_of_station_3) {
        // The copy under the station's own name.
        const std::string file = netgen::monthly_file_name(net.plan, c.station);
        const std::string copy = test::read_file("copy.txt");
        test::write_file(file, test::lines_of(test::read_file(file))[0] + copy.substr(copy.find('\n')));
      }
      net.read_input();
      for (int j = 1; j <= PrecipitationNet::S; ++j)
        net.reference_weights(c.station, j) = net.reference_weights(j, c.station) = 0.0f;
      net.run();
      EXPECT_EQ(net.station_quality(c.station), 10);
      EXPECT_EQ(net.homog_start(c.station), net.period_start(c.station));
      EXPECT_EQ(net.homog_end(c.station), PrecipitationNet::Y);
      for (int j = 1; j <= PrecipitationNet::S; ++j) {
        if (j == c.station) continue;
        for (int k = 1; k <= season_count; ++k) {
          const std::vector<int> breaks = net.corrected_breaks(c.station, j, k);
          ASSERT_EQ(breaks.size(), c.breaks.size()) << "season " << k << " slice " << j;
          for (std::size_t b = 0; b < breaks.size(); ++b) EXPECT_LE(std::abs(breaks[b] - c.breaks[b]), 1);
          EXPECT_NEAR(net.step(c.station, 30, k, [&](int y) { return net.leave_one_out(c.station, j, y, 12 + k); }),
                      0.0f, 0.06f);
        }
      }
    }
}

}  // namespace
}  // namespace homog
