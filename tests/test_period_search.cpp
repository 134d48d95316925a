// The applicable-period search on patterns of valid months.
#include <gtest/gtest.h>

#include <functional>

#include "period_search.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

// Builds tables of monthly flags, runs applicable_period on them and checks the quality, the
// period's bounds, the accept calls and the control message. Cases goes through search(), which
// packs one run into an Outcome for comparison with a table of expected ones. The other two tests
// fill their own flags, because one needs a station number above 1 and the other an accept action
// that changes the flags during the search.
struct Outcome {
  int quality, start, end;
  int accepts;
  bool warned;
};

Outcome search(int years, const std::function<bool(int y, int m)>& valid) {
  // A warning is recognised by the presence of its file, so each run needs its own directory; a
  // file left by an earlier case would count as a warning.
  test::ScratchDir dir;
  MonthFlags flags(dim(1), dim(years), dim(12));
  for (int y = 1; y <= years; ++y)
    for (int m = 1; m <= 12; ++m) flags(1, y, m) = valid(y, m) ? 10 : 9;
  IntVector quality(dim(1)), start(dim(1)), end(dim(1));
  // Starting from 10 shows that the search itself writes the 0 expected when no period qualifies.
  quality(1) = 10;
  Outcome o{};
  applicable_period(1, years, flags, Tuning(), make_station_name("Somewhere"), kApplicablePeriodWarning, quality,
                    start, end, [&](int, int) { ++o.accepts; });
  o.quality = quality(1);
  o.start = start(1);
  o.end = end(1);
  o.warned = test::file_exists("Control message.txt");
  return o;
}

TEST(PeriodSearch, Cases) {
  struct Case {
    const char* name;
    int years;
    std::function<bool(int, int)> valid;
    Outcome expected;
  };
  // The limits are captured by value because the returned predicate outlives this call.
  auto complete_from_to = [](int a, int b) { return [a, b](int y, int) { return y >= a && y <= b; }; };
  // Quality steps up at 10, 19 and 28 complete years. Without a period the result is quality 0,
  // start 0 and end equal to the number of years. Total months are not enough: leaving out every
  // May still gives 330 valid months in 30 years, yet nothing is accepted.
  const Case cases[] = {
      {"9 complete years", 30, complete_from_to(1, 9), {0, 30, 0, 0, false}},
      {"10 complete years", 30, complete_from_to(1, 10), {2, 1, 10, 1, false}},
      {"18 complete years", 30, complete_from_to(1, 18), {2, 1, 18, 1, false}},
      {"19 complete years", 30, complete_from_to(1, 19), {4, 1, 19, 1, false}},
      {"27 complete years", 30, complete_from_to(1, 27), {4, 1, 27, 1, false}},
      {"28 complete years", 30, complete_from_to(3, 30), {10, 3, 30, 1, false}},
      {"first year with 3 months", 30,
       [](int y, int m) { return y == 1 ? m <= 3 : y <= 12; }, {2, 2, 12, 1, false}},
      {"first year with 4 months", 30,
       [](int y, int m) { return y == 1 ? m <= 4 : y <= 12; }, {2, 1, 12, 1, false}},
      {"last year with 3 months", 30,
       [](int y, int m) { return y == 12 ? m <= 3 : y <= 11; }, {2, 1, 11, 1, false}},
      {"a calendar month always missing", 30, [](int, int m) { return m != 5; }, {0, 30, 0, 0, false}},
      {"a month present only 8 times", 30, [](int y, int m) { return m != 5 || y <= 8; }, {0, 30, 0, 0, false}},
      // Complete in 1..40 and 71..120: the later block is accepted, the earlier
      // part passes too and raises the warning.
      {"two blocks", 120, [](int y, int) { return y <= 40 || y >= 71; }, {10, 71, 120, 1, true}},
      {"no valid month", 20, [](int, int) { return false; }, {0, 20, 0, 0, false}},
  };
  for (const Case& c : cases) {
    const Outcome o = search(c.years, c.valid);
    EXPECT_EQ(o.quality, c.expected.quality) << c.name;
    EXPECT_EQ(o.start, c.expected.start) << c.name;
    EXPECT_EQ(o.end, c.expected.end) << c.name;
    EXPECT_EQ(o.accepts, c.expected.accepts) << c.name;
    EXPECT_EQ(o.warned, c.expected.warned) << c.name;
  }
}

TEST(PeriodSearch, WarningText) {
  test::ScratchDir dir;
  // Existing text in the file shows that the warning is appended and does not replace it.
  test::write_file("Control message.txt", "earlier run\n");
  MonthFlags flags(dim(3), dim(120), dim(12));
  for (int y = 1; y <= 120; ++y)
    for (int m = 1; m <= 12; ++m) flags(3, y, m) = (y <= 40 || y >= 71) ? 10 : 9;
  IntVector quality(dim(3)), start(dim(3)), end(dim(3));
  applicable_period(3, 120, flags, Tuning(), make_station_name("Station three"), kApplicablePeriodWarning, quality,
                    start, end, [](int, int) {});
  EXPECT_EQ(test::read_file("Control message.txt"),
            "earlier run\n\n  More than one applicable periods could be constructed for series:  3\n"
            "Station three                           \n");
}

TEST(PeriodSearch, AcceptedMonthsLeaveTheCount) {
  // The accept action may take months out of the count (as the monthly reader
  // does); the waiting candidate is then judged without them.
  struct Case {
    const char* name;
    int years;
    std::function<int(int y)> valid_months;  // months 1..n of year y are valid
    Tuning tuning;
    int first, last;  // the accepted period
  };
  // A shorter span and lower counts, under which a waiting candidate of five
  // years can pass.
  Tuning short_periods;
  short_periods.min_period_span = 4;
  short_periods.total_count_min = 55;
  short_periods.month_count_min = 4;
  const Case cases[] = {
      {"two blocks", 120, [](int y) { return y <= 40 || y >= 71 ? 12 : 0; }, Tuning(), 71, 120},
      // Years 8..37 hold 58 valid months: the later candidate 19..60 (just
      // passing its front trim) is accepted, and the waiting one 1..26 loses
      // years 19..26. Its first 18 years hold 55 months, just enough for the
      // front trim before, too few after; taken from the stack it is not
      // trimmed at the front again, and the back trim leaves 1..5, which passes.
      {"waiting candidate after the shared years left the count", 60,
       [](int y) {
         if (y <= 4 || y >= 38) return 12;
         if (y == 5) return 7;
         if (y == 19) return 4;
         return y >= 20 ? 3 : 0;
       },
       short_periods, 19, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    MonthFlags flags(dim(1), dim(c.years), dim(12));
    for (int y = 1; y <= c.years; ++y)
      for (int m = 1; m <= 12; ++m) flags(1, y, m) = m <= c.valid_months(y) ? 10 : 9;
    IntVector quality(dim(1)), start(dim(1)), end(dim(1));
    int first = 0, last = 0;
    applicable_period(1, c.years, flags, c.tuning, make_station_name("x"), kApplicablePeriodWarning, quality, start,
                      end, [&](int a, int b) {
                        first = a;
                        last = b;
                        for (int y = a; y <= b; ++y)
                          for (int m = 1; m <= 12; ++m) flags(1, y, m) = 1;
                      });
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_TRUE(test::file_exists("Control message.txt"));
  }
}

}  // namespace
}  // namespace homog
