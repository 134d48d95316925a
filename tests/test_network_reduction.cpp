// Network-wide break reduction: months where many active stations break at
// once, the priority classes, the conversion to years and months, and the
// two stops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core.h"
#include "run.h"
#include "support.h"
#include "working_lists.h"

namespace homog {
namespace {

using Brk = test::ListEntry;

// Working lists as the merging leaves them; every station homogenised over
// years 1..60 (start entry 0, closing entry 720) unless stated.
struct ReductionNet {
  int stations;
  IntVector homog_start, homog_end;
  WorkingBreaks breaks;

  explicit ReductionNet(int station_count) : stations(station_count), breaks(station_count) {
    homog_start.reset(dim(stations));
    homog_end.reset(dim(stations));
    breaks.break_year.fill(-9);
    breaks.break_month.fill(-9);
    for (int s = 1; s <= stations; ++s) station(s, 1, 60);
  }
  void station(int s, int first, int last, const std::vector<Brk>& list = {}) {
    homog_start(s) = first;
    homog_end(s) = last;
    const int n = static_cast<int>(list.size());
    breaks.break_count(s) = n;
    breaks.break_position(s, 0) = first * 12 - 12;
    for (int j = 1; j <= n; ++j) {
      breaks.break_position(s, j) = list[j - 1].position;
      breaks.break_size(s, j) = list[j - 1].size;
      breaks.break_priority(s, j) = list[j - 1].priority;
      breaks.break_section(s, j) = list[j - 1].section;
    }
    breaks.break_position(s, n + 1) = last * 12;
  }
  void excluded(int s) {
    homog_start(s) = 200;
    homog_end(s) = 0;
    breaks.break_count(s) = -1;
  }
  int run(int network_start, int network_end, const NetworkReduction& policy = NetworkReduction{}) {
    return test::run_until_end(
        [&] { noredun(stations, homog_start, homog_end, network_start, network_end, breaks, 2, policy); });
  }
  std::vector<Brk> list(int s) const { return test::entries(breaks, s); }
  int closing(int s) const { return breaks.break_position(s, breaks.break_count(s) + 1); }
};

using Lists = std::vector<std::vector<Brk>>;

TEST(NetworkReduction, SimultaneousBreaks) {
  struct Case {
    const char* name;
    int network_start, network_end;
    Lists input;  // one list per station; every station active over 1..60
    Lists expected;
  };
  const Case cases[] = {
      // Four active, two break within 2 months: 2 >= 1.9, the smaller span x
      // size (720 x 1 against 720 x 2) goes; the other stays. Station 1's
      // later entries move down with their attributes.
      {"two of four",
       1,
       60,
       {{{500, 1.0f, 1, 3}, {700, 4.0f, 1, 4}}, {{501, 2.0f, 1, 5}}, {}, {}},
       {{{700, 4.0f, 1, 4}}, {{501, 2.0f, 1, 5}}, {}, {}}},
      {"one of four", 1, 60, {{{500}}, {}, {}, {}}, {{{500}}, {}, {}, {}}},
      {"short-term edge before main detection", 1, 60, {{{500, 1.0f, 1}}, {{501, 5.0f, 2}}, {}, {}},
       {{{500, 1.0f, 1}}, {}, {}, {}}},
      {"main detection before secondary", 1, 60, {{{500, 1.0f, 0}}, {{501, 5.0f, 1}}, {}, {}},
       {{{500, 1.0f, 0}}, {}, {}, {}}},
      {"equal values: the first station's goes", 1, 60, {{{500}}, {{501}}, {}, {}}, {{}, {{501}}, {}, {}}},
      // Two breaks of one station within +-2 months count once: 1 < 1.9.
      {"one station counts once", 1, 60, {{{500}, {502}}, {}, {}, {}}, {{{500}, {502}}, {}, {}, {}}},
      // At the scan's last month (117 with the network ending in year 10)
      // three stations are active and two break: station 1's 116 (span 119 x
      // 1) goes and the count falls to 1, although station 1 still breaks at
      // 119. A scan one month longer would remove another break.
      {"count falls by one per removal",
       1,
       10,
       {{{116, 1.0f}, {119, 5.0f}}, {{119, 5.0f}}, {}},
       {{{119, 5.0f}}, {{119, 5.0f}}, {}}},
      // One active station: every break within reach of the scan goes. The
      // scan runs from 63 to 117 with the network 5..10, so months 61..119.
      {"reach of the scan", 5, 10, {{{60}, {61}, {119}, {120}}}, {{{60}, {120}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReductionNet net(static_cast<int>(c.input.size()));
    for (int s = 1; s <= net.stations; ++s) net.station(s, 1, 60, c.input[s - 1]);
    ASSERT_EQ(net.run(c.network_start, c.network_end), -1);
    for (int s = 1; s <= net.stations; ++s) {
      SCOPED_TRACE(s);
      EXPECT_EQ(net.list(s), c.expected[s - 1]);
      EXPECT_EQ(net.closing(s), 720);
    }
  }
}

// A list out of ascending order still has every break examined.
TEST(NetworkReduction, ListOutOfOrder) {
  ReductionNet net(1);
  net.station(1, 1, 60, {{500}, {100}, {300}});
  ASSERT_EQ(net.run(1, 60), -1);  // one active station: every break goes
  EXPECT_EQ(net.list(1), std::vector<Brk>{});
  EXPECT_EQ(net.closing(1), 720);
}

// A station counts as active at month o when its start entry + 2 < o <
// closing entry - 2.
TEST(NetworkReduction, ActiveStations) {
  ReductionNet net(4);
  net.station(1, 1, 60, {{300}});
  net.station(2, 26, 60);  // start entry 300: active from 303
  net.station(3, 1, 25);   // closing entry 300: active up to 297
  net.station(4, 1, 60);
  net.excluded(4);
  // At 298..302 only station 1 is active: 1 >= 0.4.
  ASSERT_EQ(net.run(1, 60), -1);
  EXPECT_EQ(net.list(1), std::vector<Brk>{});

  ReductionNet wider(4);
  wider.station(1, 1, 60, {{300}});
  wider.station(2, 25, 60);  // start entry 288
  wider.station(3, 1, 26);   // closing entry 312
  wider.excluded(4);
  // Three active stations at 298..302: 1 < 1.4, the break stays.
  ASSERT_EQ(wider.run(1, 60), -1);
  EXPECT_EQ(wider.list(1), (std::vector<Brk>{{300}}));
}

TEST(NetworkReduction, Conversion) {
  ReductionNet net(3);
  net.station(1, 1, 40, {{1}, {12}, {13}, {479}});
  net.excluded(2);
  net.station(3, 11, 20);
  for (bool start_entry : {false, true}) {
    SCOPED_TRACE(start_entry);
    NetworkReduction policy;
    policy.convert_start_entry = start_entry;
    ASSERT_EQ(net.run(1, 1, policy), -1);
    const std::pair<int, int> expected[] = {{1, 1}, {1, 12}, {2, 1}, {40, 11}, {40, 12}};
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(net.breaks.break_year(1, k), expected[k - 1].first);
      EXPECT_EQ(net.breaks.break_month(1, k), expected[k - 1].second);
    }
    EXPECT_EQ(net.breaks.break_year(3, 1), 20);
    EXPECT_EQ(net.breaks.break_month(3, 1), 12);
    EXPECT_EQ(net.breaks.break_year(2, 1), -9);
    // Slot 0: position 0 is December of year 0, position 120 December of year 10.
    EXPECT_EQ(net.breaks.break_year(1, 0), start_entry ? 0 : -9);
    EXPECT_EQ(net.breaks.break_month(1, 0), start_entry ? 12 : -9);
    EXPECT_EQ(net.breaks.break_year(3, 0), start_entry ? 10 : -9);
  }
}

// Entries are each homogenised station's breaks plus its closing entry; the
// network is built from stations of 120 entries and one with the rest.
void build_entries(ReductionNet& net, int entries) {
  net.excluded(1);  // not counted
  int s = 2;
  for (; entries > 0; ++s) {
    const int n = std::min(entries, 120) - 1;
    std::vector<Brk> list;
    for (int j = 1; j <= n; ++j) list.push_back({10 * j});
    net.station(s, 1, 200, list);
    entries -= n + 1;
  }
  for (; s <= net.stations; ++s) net.excluded(s);
}

TEST(NetworkReduction, TooManyEntries) {
  struct Case {
    int limit;
    int entries;
    bool stops;
  };
  const Case cases[] = {{7200, 7199, false}, {7200, 7200, true}, {4000, 3999, false}, {4000, 4000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limit << " " << c.entries);
    test::ScratchDir dir;
    ReductionNet net(kMaxStations);
    build_entries(net, c.entries);
    NetworkReduction policy;
    policy.entry_limit = c.limit;
    const int status = net.run(1, 1, policy);  // no month is scanned
    const int last = 1 + (c.entries + 119) / 120;
    if (!c.stops) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(net.breaks.break_year(last, net.breaks.break_count(last) + 1), 200);
      continue;
    }
    EXPECT_EQ(status, kStatusFailed);
    EXPECT_EQ(test::read_file(std::string(kErrorMessageFile)), "  The total number of breaks is too high (?)\n");
    // The stop comes at the last station's closing entry; the stations
    // before it were converted.
    const int n = net.breaks.break_count(last);
    EXPECT_EQ(net.breaks.break_year(last - 1, 120), 200);
    EXPECT_EQ(net.breaks.break_year(last, n), (10 * n + 11) / 12);
    EXPECT_EQ(net.breaks.break_year(last, n + 1), -9);
  }
}

// No break of any class can be chosen when span x size is 1e8 or more, or not
// a number: the run stops.
TEST(NetworkReduction, NoRemovableBreak) {
  struct Case {
    float size;
    bool stops;
  };
  const Case cases[] = {{1.0e5f, false},  // 720 x 1e5 = 7.2e7
                        {2.0e5f, true},
                        {std::numeric_limits<float>::quiet_NaN(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    test::ScratchDir dir;
    ReductionNet net(1);
    net.station(1, 1, 60, {{300, c.size, 2}});
    const int status = net.run(1, 60);
    if (!c.stops) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(net.breaks.break_count(1), 0);
      continue;
    }
    EXPECT_EQ(status, kStatusFailed);
    EXPECT_EQ(test::read_file(std::string(kErrorMessageFile)),
              "  Multiple high breaks at the same position (?)\n");
  }
}

struct Deletion {
  int station, slot, position, count;
  bool operator==(const Deletion&) const = default;
};

// Without priority classes every break competes by span x size alone; the
// hook sees each removal before the list moves down.
TEST(NetworkReduction, PolicyWithoutClasses) {
  ReductionNet net(3);
  net.station(1, 1, 60, {{100}, {500, 1.0f, 1}});
  net.station(2, 1, 60, {{501, 5.0f, 2}});
  std::vector<Deletion> log;
  NetworkReduction policy;
  policy.priority_classes = false;
  policy.on_delete = [&](int station, int slot) {
    log.push_back({station, slot, net.breaks.break_position(station, slot), net.breaks.break_count(station)});
  };
  ASSERT_EQ(net.run(1, 60, policy), -1);
  EXPECT_EQ(net.list(1), (std::vector<Brk>{{100}}));
  EXPECT_EQ(net.list(2), (std::vector<Brk>{{501, 5.0f, 2}}));
  EXPECT_EQ(log, (std::vector<Deletion>{{1, 2, 500, 2}}));
}

}  // namespace
}  // namespace homog
