// Merging of the short list into the main list: the window of the short list,
// the order by month and the thinning of close pairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core.h"
#include "run.h"
#include "support.h"
#include "working_lists.h"

namespace homog {
namespace {

using Entry = test::ListEntry;

// Every station homogenised over years 1..40 (start entry 0, closing 480)
// unless stated; short-list entries default to priority 2, main ones to 1.
struct MergeNet {
  int stations;
  IntVector homog_start, homog_end, detected_count;
  IntTable detected_priority;
  ShortBreakList shorts;
  WorkingBreaks breaks;

  explicit MergeNet(int station_count) : stations(station_count), shorts(station_count), breaks(station_count) {
    homog_start.reset(dim(stations));
    homog_end.reset(dim(stations));
    detected_count.reset(dim(stations));
    detected_priority.reset(dim(stations), dim(kBreakSlots));
    for (int s = 1; s <= stations; ++s) {
      homog_start(s) = 1;
      homog_end(s) = 40;
    }
  }
  void main_break(int s, Entry e) {
    const int j = ++detected_count(s);
    breaks.break_position(s, j) = e.position;
    breaks.break_size(s, j) = e.size;
    breaks.break_section(s, j) = e.section;
    detected_priority(s, j) = e.priority;
  }
  void short_break(int s, Entry e) {
    const int j = ++shorts.short_break_count(s);
    shorts.short_break_position(s, j) = e.position;
    shorts.short_break_size(s, j) = e.size;
    shorts.short_break_section(s, j) = e.section;
    shorts.short_break_priority(s, j) = e.priority;
  }
  int run() {
    return test::run_until_end([&] {
      noredin(stations, 40, homog_start, homog_end, shorts, detected_count, detected_priority, breaks, 5);
    });
  }
  std::vector<Entry> merged(int s) const { return test::entries(breaks, s); }
};

TEST(Merging, OneStation) {
  struct Case {
    const char* name;
    std::vector<Entry> short_list;
    std::vector<Entry> main_list;
    std::vector<Entry> expected;
  };
  const Case cases[] = {
      {"both lists empty", {}, {}, {}},
      // Short-list entries nearer than 5 months to the start (0) or the end
      // (480) are dropped; main-list entries are not tested.
      {"window of the short list", {{4, 1, 2, 1}, {5, 1, 2, 2}, {475, 1, 2, 3}, {476, 1, 2, 4}}, {},
       {{5, 1, 2, 2}, {475, 1, 2, 3}}},
      {"main list near the ends", {}, {{2, 1, 1, 5}, {479, 1, 1, 6}}, {{2, 1, 1, 5}, {479, 1, 1, 6}}},
      {"ordered by month", {{250, 1, 2, 1}}, {{300, 2, 1, 2}, {200, 3, 1, 3}},
       {{200, 3, 1, 3}, {250, 1, 2, 1}, {300, 2, 1, 2}}},
      {"exactly 5 months apart", {{105, 9, 2, 1}}, {{100, 2, 1, 2}}, {{100, 2, 1, 2}, {105, 9, 2, 1}}},
      {"smaller priority number stays", {{103, 9, 2, 1}}, {{100, 2, 1, 2}}, {{100, 2, 1, 2}}},
      {"equal priority: larger size stays", {{103, 9, 1, 1}}, {{100, 2, 1, 2}}, {{103, 9, 1, 1}}},
      {"equal priority and size: earlier stays", {{103, 2, 1, 1}}, {{100, 2, 1, 2}}, {{100, 2, 1, 2}}},
      {"same month: smaller priority number stays", {{100, 2, 1, 1}}, {{100, 9, 0, 2}}, {{100, 9, 0, 2}}},
      {"same month, equal priority and size: short entry stays", {{100, 2, 1, 1}}, {{100, 2, 1, 2}},
       {{100, 2, 1, 1}}},
      // (103, 106) keeps 103, then (100, 103) keeps 103.
      {"chain of three", {}, {{100, 1, 1, 1}, {103, 3, 1, 2}, {106, 2, 1, 3}}, {{103, 3, 1, 2}}},
      // Resolved from the end: (104, 108) keeps 104, which then loses to 100;
      // 108 does not come back although it is 8 months from 100.
      {"chain resolved from its end", {}, {{100, 3, 1, 1}, {104, 2, 1, 2}, {108, 1, 1, 3}}, {{100, 3, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergeNet net(1);
    for (const Entry& e : c.short_list) net.short_break(1, e);
    for (const Entry& e : c.main_list) net.main_break(1, e);
    ASSERT_EQ(net.run(), -1);
    EXPECT_EQ(net.merged(1), c.expected);
    const int m = net.breaks.break_count(1);
    EXPECT_EQ(net.breaks.break_position(1, 0), 0);
    EXPECT_EQ(net.breaks.break_position(1, m + 1), 480);
  }
}

TEST(Merging, StationsAndPeriods) {
  MergeNet net(3);
  net.homog_start(1) = 11;  // start entry 120, closing entry 240
  net.homog_end(1) = 20;
  net.short_break(1, {124, 1, 2, 1});
  net.short_break(1, {125, 1, 2, 2});
  net.homog_start(2) = 200;  // not homogenised: nothing but the count changes
  net.homog_end(2) = 0;
  net.short_break(2, {100, 1, 2, 1});
  net.main_break(2, {150, 1, 1, 1});
  net.breaks.break_position(2, 0) = -5;
  net.breaks.break_position(2, 2) = -6;
  net.main_break(3, {50, 1, 1, 1});
  ASSERT_EQ(net.run(), -1);

  EXPECT_EQ(net.merged(1), (std::vector<Entry>{{125, 1, 2, 2}}));
  EXPECT_EQ(net.breaks.break_position(1, 0), 120);
  EXPECT_EQ(net.breaks.break_position(1, 2), 240);
  EXPECT_EQ(net.breaks.break_count(2), -1);
  EXPECT_EQ(net.breaks.break_position(2, 0), -5);
  EXPECT_EQ(net.breaks.break_position(2, 1), 150);
  EXPECT_EQ(net.breaks.break_position(2, 2), -6);
  EXPECT_EQ(net.merged(3), (std::vector<Entry>{{50, 1, 1, 1}}));
}

// A full short list (180 entries, one chain of consecutive months that thins
// out to its first entry) and a main list of `main_count` breaks ten months
// apart: 1 + main_count breaks remain.
void fill_to_capacity(MergeNet& net, int s, int main_count) {
  net.homog_end(s) = 200;
  for (int k = 0; k < kShortBreaks; ++k) net.short_break(s, {10 + k, 1, 2, 1});
  for (int k = 0; k < main_count; ++k) net.main_break(s, {190 + 10 * k, 1, 1, 2});
}

TEST(Merging, TooManyBreaks) {
  {
    test::ScratchDir dir;
    MergeNet net(1);
    fill_to_capacity(net, 1, 118);
    ASSERT_EQ(net.run(), -1);
    ASSERT_EQ(net.breaks.break_count(1), 119);
    EXPECT_EQ(net.merged(1).front(), (Entry{10, 1, 2, 1}));
    EXPECT_EQ(net.merged(1).back(), (Entry{190 + 10 * 117, 1, 1, 2}));
    EXPECT_EQ(net.breaks.break_position(1, 120), 2400);
    EXPECT_FALSE(test::file_exists(std::string(kErrorMessageFile)));
  }
  {
    test::ScratchDir dir;
    MergeNet net(3);
    net.main_break(1, {50, 1, 1, 1});
    fill_to_capacity(net, 2, 119);
    net.main_break(3, {60, 1, 1, 1});
    EXPECT_EQ(net.run(), kStatusFailed);
    EXPECT_EQ(test::read_file(std::string(kErrorMessageFile)), "  Too many IHs(?) in series:  2\n");
    // Station 1 was merged before the stop, station 3 never.
    EXPECT_EQ(net.breaks.break_count(1), 1);
    EXPECT_EQ(net.breaks.break_position(1, 2), 480);
    EXPECT_EQ(net.breaks.break_count(3), 0);
    EXPECT_EQ(net.breaks.break_position(3, 2), 0);
  }
}

}  // namespace
}  // namespace homog
