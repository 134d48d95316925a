// Removal of rejected breaks: which breaks of each run of failures go, and the
// lists and keep flags moving in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core.h"

namespace homog {
namespace {

// Break j of a station lies in year 10 j, month j, section 100 + j; the
// closing entry is year 999, month 12, with keep 1.
struct RemovalNet {
  int stations;
  WorkingBreaks breaks;
  IntTable keep;
  RealTable score;

  explicit RemovalNet(int station_count) : stations(station_count), breaks(station_count) {
    keep.reset(dim(stations), dim(kBreakSlots));
    score.reset(dim(stations), dim(kBreakSlots));
  }
  void station(int s, const std::vector<int>& keep_flags, const std::vector<float>& scores = {}) {
    const int n = static_cast<int>(keep_flags.size());
    breaks.break_count(s) = n;
    breaks.break_year(s, 0) = -1;
    breaks.break_month(s, 0) = 12;
    for (int j = 1; j <= n; ++j) {
      breaks.break_year(s, j) = 10 * j;
      breaks.break_month(s, j) = j;
      breaks.break_section(s, j) = 100 + j;
      keep(s, j) = keep_flags[j - 1];
      score(s, j) = j <= static_cast<int>(scores.size()) ? scores[j - 1] : 1.0f;
    }
    breaks.break_year(s, n + 1) = 999;
    breaks.break_month(s, n + 1) = 12;
    breaks.break_section(s, n + 1) = 7;
    keep(s, n + 1) = 1;
  }
  void run(const BreakDeletionHook& hook = nullptr) { kivesz(stations, breaks, keep, score, hook); }
  // The original numbers of the breaks left, checked against every table.
  std::vector<int> survivors(int s) const {
    std::vector<int> out;
    const int n = breaks.break_count(s);
    for (int j = 1; j <= n; ++j) {
      const int original = breaks.break_year(s, j) / 10;
      EXPECT_EQ(breaks.break_month(s, j), original);
      EXPECT_EQ(breaks.break_section(s, j), 100 + original);
      EXPECT_EQ(keep(s, j), 1);
      out.push_back(original);
    }
    EXPECT_EQ(breaks.break_year(s, 0), -1);
    EXPECT_EQ(breaks.break_year(s, n + 1), 999);
    EXPECT_EQ(breaks.break_month(s, n + 1), 12);
    EXPECT_EQ(keep(s, n + 1), 1);
    return out;
  }
};

TEST(Removal, RunsOfFailures) {
  struct Case {
    const char* name;
    std::vector<int> keep;
    std::vector<float> scores;
    std::vector<int> survivors;
  };
  const Case cases[] = {
      {"nothing failed", {1, 1, 1}, {}, {1, 2, 3}},
      {"one failure between good breaks", {1, 0, 1}, {}, {1, 3}},
      {"two: the lower score goes", {1, 0, 0, 1}, {1.0f, 0.3f, 0.5f}, {1, 3, 4}},
      {"two: the lower score second", {1, 0, 0, 1}, {1.0f, 0.5f, 0.3f}, {1, 2, 4}},
      {"two with equal scores: the earlier goes", {1, 0, 0, 1}, {1.0f, 0.4f, 0.4f}, {1, 3, 4}},
      {"three: the ends go", {1, 0, 0, 0, 1}, {}, {1, 3, 5}},
      {"five: the three inner stay", {0, 0, 0, 0, 0}, {}, {2, 3, 4}},
      {"run closed by the closing entry", {1, 1, 0}, {}, {1, 2}},
      {"the only break failed", {0}, {}, {}},
      {"both breaks failed", {0, 0}, {0.9f, 0.2f}, {1}},
      {"several runs", {0, 1, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 1, 0.7f, 0.6f, 1, 1, 1, 1, 1, 1}, {2, 3, 5, 7, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemovalNet net(1);
    net.station(1, c.keep, c.scores);
    net.run();
    EXPECT_EQ(net.survivors(1), c.survivors);
  }
}

TEST(Removal, StationsNotHomogenisedAreSkipped) {
  RemovalNet net(3);
  net.station(1, {0, 0});
  net.breaks.break_count(1) = -1;
  net.station(2, {1, 0, 1});
  net.station(3, {0, 0, 0});
  net.run();
  EXPECT_EQ(net.breaks.break_count(1), -1);
  EXPECT_EQ(net.breaks.break_year(1, 1), 10);
  EXPECT_EQ(net.keep(1, 1), 0);
  EXPECT_EQ(net.survivors(2), (std::vector<int>{1, 3}));
  EXPECT_EQ(net.survivors(3), (std::vector<int>{2}));
}

// A list kept in step through the hook: the network list of the breaks of all
// stations, in station order and then slot order, as numbers of entries. A
// deleted slot l of station s is entry (breaks of stations before s) + l,
// taken before the station's count falls.
struct FlatList {
  const WorkingBreaks* breaks;
  std::vector<int> ids;
  void erase(int station, int slot) {
    int p = slot;
    for (int s = 1; s < station; ++s) p += std::max(breaks->break_count(s), 0);
    ids.erase(ids.begin() + (p - 1));
  }
};

TEST(Removal, DeletionHookKeepsNetworkListInStep) {
  RemovalNet net(3);
  net.station(1, {1, 0, 1});
  net.station(2, {1});
  net.breaks.break_count(2) = -1;
  net.station(3, {0, 1});
  FlatList flat{&net.breaks, {1, 2, 3, 4, 5}};
  net.run([&flat](int station, int slot) { flat.erase(station, slot); });
  EXPECT_EQ(flat.ids, (std::vector<int>{1, 3, 5}));

  // Three failures: the first deletion at slot 1, then the third break, which
  // has moved into slot 2.
  struct Call {
    int slot, year, count;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  RemovalNet three(1);
  three.station(1, {0, 0, 0});
  three.run([&](int station, int slot) {
    calls.push_back({slot, three.breaks.break_year(station, slot), three.breaks.break_count(station)});
  });
  EXPECT_EQ(calls, (std::vector<Call>{{1, 10, 3}, {2, 30, 2}}));
}

}  // namespace
}  // namespace homog
