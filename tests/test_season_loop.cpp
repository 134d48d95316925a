// The precipitation main programs' own stage after the detection: the test of
// each season's breaks, the season's correction loop, the final flags with the
// blanked tables, and the merge of the two seasons' lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dailyprec.h"
#include "noise.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

int month_index(int y, int m) { return (y - 1) * 12 + m; }

void set_slot(WorkingBreaks& lists, int s, int slot, int y, int m) {
  lists.break_year(s, slot) = y;
  lists.break_month(s, slot) = m;
}

// The example significance table.
RealVector example_table() {
  test::ScratchDir dir;
  test::write_file("attab.dat", test::example_attab());
  RealVector table;
  read_significance_table(table);
  return table;
}

// ------------------------------------------------------------- break tests

// Station 1 has three breaks between its start entry (December of year 1) and
// its closing entry (December of year 40); station 2 none; station 3 is not
// homogenised; station 4 one break. The sections' noise is plane 2 (season 2).
TEST(SeasonBreakTests, ScoresFromTheSeasonsEntriesAndTheThreshold) {
  const RealVector table = example_table();
  constexpr int S = 4;
  WorkingBreaks lists(S);
  RealTable jump(dim(S), dim(kBreakSlots));
  Array<float, 3> noise(dim(S), dim(kMaxSections), dim(2));
  noise.fill(99.0f);  // plane 1 must not be read
  lists.break_count(1) = 3;
  set_slot(lists, 1, 0, 1, 12);
  set_slot(lists, 1, 1, 11, 6);
  set_slot(lists, 1, 2, 21, 3);
  set_slot(lists, 1, 3, 25, 10);
  set_slot(lists, 1, 4, 40, 12);
  lists.break_count(2) = 0;
  set_slot(lists, 2, 0, 4, 12);
  set_slot(lists, 2, 1, 40, 12);
  lists.break_count(3) = -1;
  lists.break_count(4) = 1;
  set_slot(lists, 4, 0, 0, 12);  // homogenised from year index 1
  set_slot(lists, 4, 1, 20, 3);
  set_slot(lists, 4, 2, 40, 3);
  for (int j = 1; j <= 3; ++j) lists.break_section(1, j) = j;
  lists.break_section(4, 1) = 2;
  noise(1, 1, 2) = 0.3f;
  noise(1, 2, 2) = 0.25f;
  noise(1, 3, 2) = 0.3f;
  noise(4, 2, 2) = 0.2f;

  // Segment lengths of station 1's breaks: years plus months / 12.
  const float a2 = 10.0f + (3.0f - 6.0f) / 12.0f, b2 = 4.0f + (10.0f - 3.0f) / 12.0f;
  // The jump of break 2 whose score is exactly 0.476.
  float exact_jump = 0.476f / tproba(a2, b2, 1.0f, 0.25f, table);
  while (tproba(a2, b2, exact_jump, 0.25f, table) >= 0.476f) exact_jump = std::nextafter(exact_jump, 0.0f);
  while (tproba(a2, b2, exact_jump, 0.25f, table) < 0.476f) exact_jump = std::nextafter(exact_jump, 1.0f);
  ASSERT_EQ(tproba(a2, b2, exact_jump, 0.25f, table), 0.476f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float jump_1, jump_2, jump_3, jump_4;
    int keep[4];  // station 1's breaks, station 4's
    bool failed;
  };
  const Case cases[] = {
      {"every break passes", -0.5f, -exact_jump, nan, 0.4f, {1, 1, 1, 1}, false},
      {"just below the threshold fails", -0.5f, std::nextafter(exact_jump, 0.0f), nan, 0.4f, {1, 0, 1, 1}, true},
      {"small jumps fail", 0.01f, 0.5f, 0.02f, -0.01f, {0, 1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jump(1, 1) = c.jump_1;
    jump(1, 2) = c.jump_2;
    jump(1, 3) = c.jump_3;
    jump(4, 1) = c.jump_4;
    IntTable keep(dim(S), dim(kBreakSlots));
    RealTable score(dim(S), dim(kBreakSlots));
    keep.fill(-7);
    score.fill(-7.0f);
    RealVector flat_jump(dim(kFlatBreakCapacity));
    flat_jump.fill(-7.0f);
    EXPECT_EQ(season_break_tests(S, lists, jump, noise, 2, table, keep, score, flat_jump), c.failed);

    const float expected[] = {tproba(9.5f, a2, std::fabs(c.jump_1), 0.3f, table),
                              tproba(a2, b2, std::fabs(c.jump_2), 0.25f, table),
                              tproba(b2, 15.0f + 2.0f / 12.0f, std::fabs(c.jump_3), 0.3f, table),
                              tproba(20.0f + (3.0f - 12.0f) / 12.0f, 20.0f, std::fabs(c.jump_4), 0.2f, table)};
    const float got[] = {score(1, 1), score(1, 2), score(1, 3), score(4, 1)};
    for (int k = 0; k < 4; ++k) {
      if (std::isnan(expected[k])) {
        EXPECT_TRUE(std::isnan(got[k])) << k;
      } else {
        EXPECT_EQ(got[k], expected[k]) << k;
      }
    }
    EXPECT_EQ(keep(1, 1), c.keep[0]);
    EXPECT_EQ(keep(1, 2), c.keep[1]);
    EXPECT_EQ(keep(1, 3), c.keep[2]);
    EXPECT_EQ(keep(4, 1), c.keep[3]);
    // The closing slots close the runs; a station without breaks gets only
    // that, one that is not homogenised nothing.
    EXPECT_EQ(keep(1, 4), 1);
    EXPECT_EQ(keep(2, 1), 1);
    EXPECT_EQ(keep(2, 2), -7);
    EXPECT_EQ(score(2, 1), -7.0f);
    EXPECT_EQ(keep(3, 1), -7);
    EXPECT_EQ(keep(4, 2), 1);
    // The jumps in station and slot order.
    EXPECT_EQ(flat_jump(1), c.jump_1);
    EXPECT_EQ(flat_jump(2), c.jump_2);
    EXPECT_TRUE(std::isnan(flat_jump(3)) == std::isnan(c.jump_3));
    EXPECT_EQ(flat_jump(4), c.jump_4);
    EXPECT_EQ(flat_jump(5), -7.0f);
  }
}

// ------------------------------------------------------------ season loop

// Transformed values of 4 stations over 40 years, one season: a common
// climate, a station offset, noise of 0.1 and the planted shifts. Station 1
// has a real shift of 0.5 after June of year 15 and a listed break after June
// of year 28 with no shift; station 2 a real shift of -0.4 after March of
// year 22; stations 3 and 4 none, station 4 with no breaks listed and station
// 3 with one at no shift. Each station has one section over its homogenised
// years whose relative values are the station's own deviation from the
// climate.
struct LoopNet {
  static constexpr int S = 4, Y = 40;
  Seasons seasons = derive_seasons(13, 14);
  IntVector period_start{dim(S)}, homog_start{dim(S)}, homog_end{dim(S)};
  StationYearTable data{dim(S), dim(Y), dim(12)};
  MonthFlags flags{dim(S), dim(Y), dim(12)};
  ReferenceSections sections{S};
  SectionSeries relative_series{S, Y, kElements};
  WorkingBreaks lists{S};
  FlatBreakIds ids;
  RealVector table = example_table();
  // What the loop writes.
  StationYearTable correction{dim(S), dim(Y), dim(12)};
  RealTable jump{dim(S), dim(kBreakSlots)};
  Array<float, 3> noise{dim(S), dim(kMaxSections), dim(2)};
  IntTable keep{dim(S), dim(kBreakSlots)};
  RealTable score{dim(S), dim(kBreakSlots)};
  RealVector flat_jump{dim(kFlatBreakCapacity)};

  LoopNet() {
    struct Shift {
      int after;
      float size;
    };
    const std::vector<std::vector<Shift>> shifts = {
        {}, {{month_index(15, 6), 0.5f}}, {{month_index(22, 3), -0.4f}}, {}, {}};
    const std::vector<std::vector<int>> listed = {
        {}, {month_index(15, 6), month_index(28, 6)}, {month_index(22, 3)}, {month_index(10, 9)}, {}};
    test::Noise noise(5);
    int flat = 0;
    for (int s = 1; s <= S; ++s) {
      period_start(s) = 1;
      homog_start(s) = 1;
      homog_end(s) = Y;
      sections.section_count(s) = 1;
      sections.section_first(s, 1) = 1;
      sections.section_last(s, 1) = Y;
      relative_series.reserve(s, 1);
      for (int y = 1; y <= Y; ++y)
        for (int m = 1; m <= 12; ++m) {
          float own = 0.2f * static_cast<float>(s) + noise(0.1f);
          for (const Shift& sh : shifts[s])
            if (month_index(y, m) > sh.after) own += sh.size;
          data(s, y, m) = 4.0f + std::sin(0.9f * static_cast<float>(y) + 0.4f * static_cast<float>(m)) + own;
          relative_series(s, 1, y, m) = own;
          flags(s, y, m) = kFlagValid;
        }
      const int n = static_cast<int>(listed[s].size());
      lists.break_count(s) = n;
      lists.break_year(s, 0) = 0;
      lists.break_month(s, 0) = 12;
      for (int j = 1; j <= n; ++j) {
        lists.break_year(s, j) = (listed[s][j - 1] - 1) / 12 + 1;
        lists.break_month(s, j) = (listed[s][j - 1] - 1) % 12 + 1;
        lists.break_section(s, j) = 1;
        ++flat;
        ids.flat_id(flat) = flat;
      }
      lists.break_year(s, n + 1) = Y;
      lists.break_month(s, n + 1) = 12;
    }
    ids.flat_total = flat;
  }

  // The season's loop; returns its passes.
  int run() {
    return season_correction_loop(S, Y, 1, Y, period_start, homog_start, homog_end, lists, ids, data, sections,
                                  relative_series, seasons.season_of_month, 1, table, correction, jump, noise, keep,
                                  score, flat_jump, flags);
  }
};

// The first pass rejects the two listed breaks without a shift; the second
// keeps the two real ones. The noise stays that of the first pass, although
// the corrections changed with the removals.
TEST(SeasonCorrectionLoop, RemovesRejectedBreaksAndKeepsTheFirstPassNoise) {
  LoopNet net;
  constexpr int S = LoopNet::S, Y = LoopNet::Y;

  // The first pass on its own, and its noise.
  StationYearTable first_correction(dim(S), dim(Y), dim(12));
  {
    MonthFlags flags = net.flags.clone();
    RealTable jump(dim(S), dim(kBreakSlots));
    anovap(S, Y, 1, Y, net.period_start, net.homog_start, net.homog_end, net.lists, net.data,
           net.seasons.season_of_month, 1, first_correction, jump, flags);
  }
  Array<float, 3> first_noise(dim(S), dim(kMaxSections), dim(2));
  relszorq(S, net.lists.break_count, net.sections, net.relative_series, first_correction, first_noise,
           net.seasons.season_of_month, 1);

  EXPECT_EQ(net.run(), 2);
  ASSERT_EQ(net.lists.break_count(1), 1);
  EXPECT_EQ(net.lists.break_year(1, 1), 15);
  EXPECT_EQ(net.lists.break_month(1, 1), 6);
  EXPECT_EQ(net.lists.break_year(1, 2), Y);  // the closing entry moved down
  ASSERT_EQ(net.lists.break_count(2), 1);
  EXPECT_EQ(net.lists.break_count(3), 0);
  EXPECT_EQ(net.lists.break_count(4), 0);
  // Flat entries 2 (station 1's second) and 4 (station 3's) are gone.
  EXPECT_EQ(net.ids.flat_total, 2);
  EXPECT_EQ(net.ids.flat_id(1), 1);
  EXPECT_EQ(net.ids.flat_id(2), 3);
  EXPECT_NEAR(net.jump(1, 1), 0.5f, 0.05f);
  EXPECT_NEAR(net.jump(2, 1), -0.4f, 0.05f);
  EXPECT_EQ(net.flat_jump(1), net.jump(1, 1));
  EXPECT_EQ(net.flat_jump(2), net.jump(2, 1));

  // The noise is that of the first pass's corrections, not of the final ones.
  for (int s = 1; s <= S; ++s) EXPECT_EQ(net.noise(s, 1, 1), first_noise(s, 1, 1)) << s;
  Array<float, 3> final_noise(dim(S), dim(kMaxSections), dim(2));
  relszorq(S, net.lists.break_count, net.sections, net.relative_series, net.correction, final_noise,
           net.seasons.season_of_month, 1);
  EXPECT_NE(net.noise(1, 1, 1), final_noise(1, 1, 1));
}

// A pass in which every break passes ends the loop: one ANOVA, one noise.
TEST(SeasonCorrectionLoop, OnePassWhenEveryBreakPasses) {
  LoopNet net;
  constexpr int Y = LoopNet::Y;
  // Only the real breaks listed.
  net.lists.break_count(1) = 1;
  net.lists.break_year(1, 2) = Y;
  net.lists.break_month(1, 2) = 12;
  net.lists.break_count(3) = 0;
  net.lists.break_year(3, 1) = Y;
  net.lists.break_month(3, 1) = 12;
  net.ids.flat_total = 2;
  EXPECT_EQ(net.run(), 1);
  EXPECT_EQ(net.lists.break_count(1), 1);
  EXPECT_EQ(net.lists.break_count(2), 1);
  EXPECT_EQ(net.ids.flat_total, 2);
  EXPECT_GT(net.noise(1, 1, 1), 0.0f);
}

// ------------------------------------------------------------- final flags

// One station treated over years 3..8 and homogenised over 5..7 of 10 years;
// February is missing in every year, the other months valid.
TEST(FinalMonthFlags, MissingMonthsByPeriod) {
  constexpr int Y = 10;
  IntVector period_start(dim(1)), period_end(dim(1)), homog_start(dim(1)), homog_end(dim(1));
  period_start(1) = 3;
  period_end(1) = 8;
  homog_start(1) = 5;
  homog_end(1) = 7;
  StationYearTable corrected(dim(1), dim(Y), dim(12)), unfilled(dim(1), dim(Y), dim(12)),
      homog_filled(dim(1), dim(Y), dim(12));
  MonthFlags flags(dim(1), dim(Y), dim(12));
  for (int y = 1; y <= Y; ++y)
    for (int m = 1; m <= 12; ++m) {
      corrected(1, y, m) = static_cast<float>(10 * y + m);
      flags(1, y, m) = m == 2 ? kFlagMissing : (y >= 3 && y <= 8 ? kFlagUsed : kFlagValidOutside);
    }
  final_month_flags(1, Y, period_start, period_end, homog_start, homog_end, corrected, flags, unfilled,
                    homog_filled);
  struct Case {
    int year;
    int flag;    // February
    bool t_blank;
  };
  const Case cases[] = {{2, kFlagMissing, false},       {3, kFlagFilledOutside, true}, {4, kFlagFilledOutside, true},
                        {5, kFlagFilledInside, false},  {7, kFlagFilledInside, false}, {8, kFlagFilledOutside, true},
                        {9, kFlagMissing, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(flags(1, c.year, 2), c.flag);
    EXPECT_EQ(unfilled(1, c.year, 2), kMissing);
    EXPECT_EQ(homog_filled(1, c.year, 2), c.t_blank ? kMissing : corrected(1, c.year, 2));
    // Valid months keep their flag and value in both tables.
    EXPECT_EQ(flags(1, c.year, 3), c.year >= 3 && c.year <= 8 ? kFlagUsed : kFlagValidOutside);
    EXPECT_EQ(unfilled(1, c.year, 3), corrected(1, c.year, 3));
    EXPECT_EQ(homog_filled(1, c.year, 3), corrected(1, c.year, 3));
  }
}

// ------------------------------------------------------------------ merge

// Snowy season November to March. Station 1 has breaks after June of year 10
// (flat entry 1), after January of year 20 (2) and after August of year 30
// (3); station 2 is not homogenised; station 3 has one break after December
// of year 15 (4). Season 1 kept entries 1 and 3, season 2 entries 2, 3 and 4.
TEST(MergeSeasonBreaks, EachBreakOnceAtItsDetectedMonth) {
  constexpr int S = 3;
  FlatBreakList flat;
  const int positions[] = {month_index(10, 6), month_index(20, 1), month_index(30, 8), month_index(15, 12)};
  const int stations[] = {1, 1, 1, 3};
  flat.flat_break_total = 4;
  for (int k = 1; k <= 4; ++k) {
    flat.flat_break_station(k) = stations[k - 1];
    flat.flat_break_position(k) = positions[k - 1];
  }
  flat.season_1.flat_total = 2;
  flat.season_1.flat_id(1) = 1;
  flat.season_1.flat_id(2) = 3;
  flat.season_2.flat_total = 3;
  flat.season_2.flat_id(1) = 2;
  flat.season_2.flat_id(2) = 3;
  flat.season_2.flat_id(3) = 4;
  RealVector jumps_1(dim(kFlatBreakCapacity)), jumps_2(dim(kFlatBreakCapacity));
  jumps_1(1) = 0.1f;  // entry 1
  jumps_1(2) = 0.3f;  // entry 3
  jumps_2(1) = 0.2f;  // entry 2
  jumps_2(2) = 0.4f;  // entry 3
  jumps_2(3) = 0.5f;  // entry 4
  IntVector homog_end(dim(S)), break_count(dim(S));
  homog_end(1) = 40;
  homog_end(3) = 40;
  break_count(1) = 3;
  break_count(2) = -1;
  break_count(3) = 1;
  IntTable year(dim(S), dim(0, kBreakSlots)), month(dim(S), dim(0, kBreakSlots));
  RealTable jump_1(dim(S), dim(kBreakSlots)), jump_2(dim(S), dim(kBreakSlots));
  jump_1.fill(9.0f);
  jump_2.fill(9.0f);
  merge_season_breaks(S, homog_end, flat, jumps_1, jumps_2, break_count, year, month, jump_1, jump_2);

  EXPECT_EQ(break_count(1), 3);
  EXPECT_EQ(break_count(2), -1);
  EXPECT_EQ(break_count(3), 1);
  struct Expected {
    int s, j, year, month;
    float jump_1, jump_2;
  };
  // Entry 2 after January stays at January although season 1's list placed it
  // after October of year 19; entry 4 after December is in season 2 only.
  const Expected expected[] = {{1, 1, 10, 6, 0.1f, 0.0f},
                               {1, 2, 20, 1, 0.0f, 0.2f},
                               {1, 3, 30, 8, 0.3f, 0.4f},
                               {3, 1, 15, 12, 0.0f, 0.5f}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(std::to_string(e.s) + " " + std::to_string(e.j));
    EXPECT_EQ(year(e.s, e.j), e.year);
    EXPECT_EQ(month(e.s, e.j), e.month);
    EXPECT_EQ(jump_1(e.s, e.j), e.jump_1);
    EXPECT_EQ(jump_2(e.s, e.j), e.jump_2);
  }
  // A season that dropped the break lists it with the factor 1.
  EXPECT_EQ(correction_factor(jump_1(1, 2)), 1.0f);
  // Slots 0 and n + 1 are not written.
  EXPECT_EQ(year(1, 0), 0);
  EXPECT_EQ(year(1, 4), 0);
  EXPECT_EQ(jump_1(1, 4), 9.0f);
}

// An entry that neither season kept is left out, and a station whose breaks
// every season dropped has the count 0.
TEST(MergeSeasonBreaks, EntriesOfNeitherSeasonAreLeftOut) {
  FlatBreakList flat;
  flat.flat_break_total = 3;
  for (int k = 1; k <= 3; ++k) {
    flat.flat_break_station(k) = k == 3 ? 2 : 1;
    flat.flat_break_position(k) = month_index(10 * k, 5);
  }
  flat.season_1.flat_total = 1;
  flat.season_1.flat_id(1) = 2;
  flat.season_2.flat_total = 0;
  RealVector jumps_1(dim(kFlatBreakCapacity)), jumps_2(dim(kFlatBreakCapacity));
  jumps_1(1) = 0.25f;
  IntVector homog_end(dim(2)), break_count(dim(2));
  homog_end.fill(40);
  break_count(1) = 2;
  break_count(2) = 1;
  IntTable year(dim(2), dim(0, kBreakSlots)), month(dim(2), dim(0, kBreakSlots));
  RealTable jump_1(dim(2), dim(kBreakSlots)), jump_2(dim(2), dim(kBreakSlots));
  merge_season_breaks(2, homog_end, flat, jumps_1, jumps_2, break_count, year, month, jump_1, jump_2);
  EXPECT_EQ(break_count(1), 1);
  EXPECT_EQ(break_count(2), 0);
  EXPECT_EQ(year(1, 1), 20);
  EXPECT_EQ(jump_1(1, 1), 0.25f);
  EXPECT_EQ(jump_2(1, 1), 0.0f);
}

}  // namespace
}  // namespace homog
