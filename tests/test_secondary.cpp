// Secondary detection after the first correction: candidates from 5-month and
// 10-month means, windows that stop at breaks, new breaks and flagged
// stretches, and the two capacity stops.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core.h"
#include "network.h"
#include "noise.h"
#include "run.h"
#include "section_net.h"
#include "support.h"

namespace homog {
namespace {

// A network of homogenised relative series after the first correction,
// built by hand: each station has one section over its years and a working
// list given by month positions.
struct SecondaryNet {
  int stations, years;
  test::SectionNet net;
  WorkingBreaks breaks;
  ShortBreakList short_breaks;
  MonthFlags flags;
  IntVector homog_start, homog_end;
  Tuning tuning;

  SecondaryNet(int station_count, int year_count)
      : stations(station_count),
        years(year_count),
        net(station_count, year_count),
        breaks(station_count),
        short_breaks(station_count),
        flags(dim(station_count), dim(year_count), dim(12)),
        homog_start(dim(station_count)),
        homog_end(dim(station_count)) {
    flags.fill(1);
    for (int s = 1; s <= stations; ++s) {
      breaks.break_count(s) = -1;
      homog_start(s) = years;
    }
  }
  static void set_position(IntTable& year, IntTable& month, int s, int k, int p) {
    year(s, k) = (p - 1) / 12 + 1;
    month(s, k) = (p - 1) % 12 + 1;
  }
  // Station s, homogenised first..last, its section over section_first..
  // section_last, monthly values value(month index), and the working list's
  // breaks at the given month positions (closing entry December of last).
  void station(int s, int first, int last, int section_first, int section_last, const std::function<float(int)>& value,
               const std::vector<int>& positions = {}) {
    homog_start(s) = first;
    homog_end(s) = last;
    const int g = net.add_section(s, section_first, section_last);
    net.set_months(s, g, value);
    const int n = static_cast<int>(positions.size());
    breaks.break_count(s) = n;
    for (int k = 1; k <= n; ++k) set_position(breaks.break_year, breaks.break_month, s, k, positions[k - 1]);
    set_position(breaks.break_year, breaks.break_month, s, n + 1, last * 12);
  }
  int run(int outlier_filtering = 1) {
    const SeasonalTables seasonal = build_seasonal_tables();
    return test::run_until_end([&] {
      seconde(stations, years, short_breaks, breaks, homog_start, homog_end, net.sections, net.relative_series, flags,
              &seasonal.seasonal_profile, tuning, outlier_filtering);
    });
  }
  std::vector<int> found(int s) const {
    std::vector<int> out;
    for (int k = 1; k <= short_breaks.short_break_count(s); ++k) out.push_back(short_breaks.short_break_position(s, k));
    return out;
  }
  std::vector<int> flagged(int s, int flag) const {
    std::vector<int> out;
    for (int y = 1; y <= years; ++y)
      for (int m = 1; m <= 12; ++m)
        if (flags(s, y, m) == flag) out.push_back((y - 1) * 12 + m);
    return out;
  }
};

// Monthly values: noise of sd plus each block's shift over its months
// first..last.
struct Block {
  int first, last;
  float shift;
};
std::function<float(int)> series(float sd, unsigned seed, std::vector<Block> blocks) {
  auto noise = std::make_shared<test::Noise>(seed);
  return [=](int p) {
    float v = sd > 0.0f ? (*noise)(sd) : 0.0f;
    for (const Block& b : blocks)
      if (p >= b.first && p <= b.last) v += b.shift;
    return v;
  };
}

// One station of 20 years; each case gives the series, the working list and
// the outcome: the secondary breaks (positions) and the months flagged 7.
struct Case {
  const char* name;
  std::function<float(int)> values;
  std::vector<int> working;  // break positions of the working list
  int outlier_filtering;
  std::vector<int> found;
  std::vector<int> flagged;
  int homog_end = 20;
  int section_last = 20;
  std::vector<std::pair<int, int>> preset = {};  // (month, flag) set before the run
};

TEST(SecondaryDetection, WindowsEdgesAndShortStretches) {
  const Case cases[] = {
      {"a short shift is found with both edges", series(0.1f, 1, {{101, 112, 1.5f}}), {}, 1, {100, 112}, {}},
      // The shift begins 4 months before the break at 90: the window after the
      // break sees one edge, recorded against the break before it; the months
      // before the break form a window of their own whose edge lies 4 months
      // before the break, so that stretch is flagged.
      {"a window never crosses a break", series(0.1f, 2, {{87, 112, 1.5f}}), {90}, 1, {112}, {86, 87, 88, 89, 90}},
      {"a stretch of 3 months between two new edges is flagged from the first edge through the second",
       series(0.1f, 4, {{101, 103, 3.0f}}),
       {},
       1,
       {},
       {100, 101, 102, 103}},
      {"... except months flagged above 6",
       series(0.1f, 4, {{101, 103, 3.0f}}),
       {},
       1,
       {},
       {100, 103},
       20,
       20,
       {{101, 11}, {102, 8}}},
      {"... and left alone without outlier filtering", series(0.1f, 4, {{101, 103, 3.0f}}), {}, 0, {}, {}},
      // A single new edge is judged against the working-list entries around it.
      {"a single edge 3 months after an old break and 40 before the next: flagged",
       series(0.0f, 5, {{104, 143, 1.0f}}),
       {100, 143},
       1,
       {},
       {100, 101, 102, 103}},
      {"a single edge 6 months after an old break: recorded",
       series(0.0f, 5, {{107, 143, 1.0f}}),
       {100, 143},
       1,
       {106},
       {}},
      {"breaks 10 months before and after the candidate: the window is too short",
       series(0.1f, 6, {{101, 103, 3.0f}}),
       {92, 112},
       1,
       {},
       {}},
      {"a section of 36 months gives no candidate", series(0.1f, 7, {{13, 15, 3.0f}}), {}, 1, {}, {}, 3, 3},
      // The section reaches 5 years past homog_end (closing entry at 180): the
      // single edge at 200 has no later neighbour.
      {"a single edge after the closing entry is neither recorded nor flagged",
       series(0.1f, 6, {{201, 240, 1.0f}}),
       {},
       1,
       {},
       {},
       15,
       20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecondaryNet net(1, 20);
    net.station(1, 1, c.homog_end, 1, c.section_last, c.values, c.working);
    for (const auto& [month, flag] : c.preset) net.flags(1, (month - 1) / 12 + 1, (month - 1) % 12 + 1) = flag;
    ASSERT_EQ(net.run(c.outlier_filtering), -1);
    EXPECT_EQ(net.found(1), c.found);
    EXPECT_EQ(net.flagged(1, 7), c.flagged);
    for (const auto& [month, flag] : c.preset)
      EXPECT_EQ(net.flags(1, (month - 1) / 12 + 1, (month - 1) % 12 + 1), flag) << "month " << month;
  }
}

// A 5-year block of +1.45 in 20 years: its 5-month z is about 1.8 (the
// block widens the deviation) and its 10-month mean about 1.45.
TEST(SecondaryDetection, FiveMonthOrTenMonthCandidate) {
  struct Choice {
    const char* name;
    float mean_threshold;
    bool found;
  };
  const Choice cases[] = {
      {"z below its threshold, the 10-month mean above its own: the mean candidate", 1.4f, true},
      {"both below: the station is finished", 1.6f, false},
  };
  for (const Choice& c : cases) {
    SCOPED_TRACE(c.name);
    SecondaryNet net(1, 20);
    net.tuning.secondary_mean_threshold = c.mean_threshold;
    net.station(1, 1, 20, 1, 20, series(0.05f, 3, {{61, 120, 1.45f}}));
    ASSERT_EQ(net.run(), -1);
    if (!c.found) {
      EXPECT_EQ(net.found(1), std::vector<int>{});
      continue;
    }
    // The first pass takes the mean candidate and finds the start of the
    // block; its size is the square of the pass's |z| (below 2), not of the
    // mean. Without the block's first half the end stands out in a later pass.
    EXPECT_EQ(net.found(1), (std::vector<int>{60, 120}));
    const float size = net.short_breaks.short_break_size(1, 1);
    EXPECT_GT(size, 1.6f * 1.6f);
    EXPECT_LT(size, 4.0f);
  }
}

TEST(SecondaryDetection, SizeAndSectionOfTheRecordedBreaks) {
  SecondaryNet net(1, 20);
  net.station(1, 1, 20, 1, 20, series(0.1f, 1, {{101, 112, 1.5f}}));
  ASSERT_EQ(net.run(), -1);
  ASSERT_EQ(net.found(1), (std::vector<int>{100, 112}));
  // Both edges of a pass carry that pass's z^2; the z of a 12-month shift of
  // 15 noise deviations is well above 3.
  EXPECT_EQ(net.short_breaks.short_break_size(1, 1), net.short_breaks.short_break_size(1, 2));
  EXPECT_GT(net.short_breaks.short_break_size(1, 1), 9.0f);
  EXPECT_EQ(net.short_breaks.short_break_section(1, 1), 1);
  EXPECT_EQ(net.short_breaks.short_break_section(1, 2), 1);
}

// Two sections with the same values, the first over years 1..12 (months up
// to 144), the second over 1..20: the window comes from the first section
// that holds the candidate 20 months inside, else 10, else 2.
TEST(SecondaryDetection, SectionOfTheWindow) {
  struct Where {
    int first;  // the 12-month shift covers first..first + 11
    int section;
  };
  for (const Where w : {Where{61, 1}, Where{125, 2}}) {
    SCOPED_TRACE(testing::Message() << "shift from month " << w.first);
    SecondaryNet net(1, 20);
    net.station(1, 1, 20, 1, 12, series(0.1f, 1, {{w.first, w.first + 11, 1.5f}}));
    const int g = net.net.add_section(1, 1, 20);
    net.net.set_months(1, g, [&](int p) {
      return p <= 144 ? net.net.relative_series(1, 1, (p - 1) / 12 + 1, (p - 1) % 12 + 1) : 0.0f;
    });
    ASSERT_EQ(net.run(), -1);
    EXPECT_EQ(net.found(1), (std::vector<int>{w.first - 1, w.first + 11}));
    for (int k = 1; k <= net.short_breaks.short_break_count(1); ++k)
      EXPECT_EQ(net.short_breaks.short_break_section(1, k), w.section);
  }
}

TEST(SecondaryDetection, PlainCostsWithoutTheSeasonalProfile) {
  SecondaryNet net(1, 20);
  net.station(1, 1, 20, 1, 20, series(0.1f, 1, {{101, 112, 1.5f}}));
  ASSERT_EQ(test::run_until_end([&] {
              seconde(1, 20, net.short_breaks, net.breaks, net.homog_start, net.homog_end, net.net.sections,
                      net.net.relative_series, net.flags, nullptr, net.tuning, 1);
            }),
            -1);
  EXPECT_EQ(net.found(1), (std::vector<int>{100, 112}));
}

TEST(SecondaryDetection, StationNotHomogenised) {
  SecondaryNet net(2, 20);
  net.station(1, 1, 20, 1, 20, series(0.1f, 4, {{101, 103, 3.0f}}));
  net.breaks.break_count(1) = -1;
  net.short_breaks.short_break_count(1) = 5;
  net.station(2, 1, 20, 1, 20, series(0.1f, 1, {{101, 112, 1.5f}}));
  ASSERT_EQ(net.run(), -1);
  EXPECT_EQ(net.short_breaks.short_break_count(1), 0);
  EXPECT_EQ(net.flagged(1, 7), std::vector<int>{});
  EXPECT_EQ(net.found(2), (std::vector<int>{100, 112}));
}

// 47 shifts of 12 months, one every 50 months, in 200 years: after 40 of them
// (80 secondary breaks) the next pair stops the run.
TEST(SecondaryDetection, TooManyShortTermBreaks) {
  test::ScratchDir dir;
  SecondaryNet net(2, 200);
  std::vector<Block> blocks;
  for (int k = 0; k < 47; ++k) blocks.push_back({50 * k + 21, 50 * k + 32, 1.5f});
  net.station(2, 1, 200, 1, 200, series(0.1f, 8, blocks));
  EXPECT_EQ(net.run(), 1);
  EXPECT_EQ(net.short_breaks.short_break_count(2), 80);
  EXPECT_EQ(test::read_file("Error message.txt"), "  Secondary D: Too many short-term IHs, in series  2\n");
}

// A working list of 117 or 118 breaks (late in the period) and one short
// shift: 117 + 2 is the most a station may hold, 118 + 2 stops the run.
TEST(SecondaryDetection, TooManyBreaksInAll) {
  for (const int n : {117, 118}) {
    SCOPED_TRACE(testing::Message() << n << " working breaks");
    test::ScratchDir dir;
    SecondaryNet net(1, 200);
    std::vector<int> positions;
    for (int k = 1; k <= n; ++k) positions.push_back(2000 + k);
    net.station(1, 1, 200, 1, 20, series(0.1f, 9, {{101, 112, 1.5f}}), positions);
    const int status = net.run();
    EXPECT_EQ(net.found(1), (std::vector<int>{100, 112}));
    if (n == 117) {
      EXPECT_EQ(status, -1);
      EXPECT_FALSE(test::file_exists("Error message.txt"));
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(test::read_file("Error message.txt"), "  Secondary D: Too many total IHs, in series  1\n");
    }
  }
}

}  // namespace
}  // namespace homog
