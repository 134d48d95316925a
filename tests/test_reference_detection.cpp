// The detections and the gap filling after correction against plain versions
// written loop for loop from their algorithms (reference_detection.h,
// reference_fill.h), bit for bit on generated networks: annual lists with
// their sizes and sections, covered years, month positions, secondary breaks
// with their flags, and the filled tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core.h"
#include "network.h"
#include "noise.h"
#include "reference_detection.h"
#include "reference_fill.h"
#include "run.h"
#include "support.h"
#include "tuning.h"

namespace homog {
namespace {

using Rng = std::mt19937;

// Both ends are included, and lo must not exceed hi, so callers shape their ranges with std::max
// or std::min where a short network could turn them round. Each call advances the shared
// generator: adding, dropping or reordering a draw changes everything generated after it for that
// seed. The standard leaves the distribution's algorithm open, so another standard library may
// build other networks from the same seed.
int pick(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
float uniform(Rng& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
bool chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }
// The list must hold at least one value, because an empty one would ask pick for the range 0..-1.
template <class T>
T one_of(Rng& rng, const std::vector<T>& values) {
  return values[pick(rng, 0, static_cast<int>(values.size()) - 1)];
}

// Copying the bytes makes the comparison stricter than == on floats: 0.0 and -0.0 differ, while
// two NaNs with the same bits agree.
std::uint32_t bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The first entry where two tables of the same extents differ in their bits,
// as "(i, j, k)", or "" when they agree.
template <class T>
std::string first_difference(const Array<T, 3>& a, const Array<T, 3>& b) {
  // The bounds come from a alone, so b must have the same extents.
  for (int i = a.lo(0); i <= a.hi(0); ++i)
    for (int j = a.lo(1); j <= a.hi(1); ++j)
      for (int k = a.lo(2); k <= a.hi(2); ++k) {
        // Both branches are compiled for each T, but bits() is evaluated for floats only. The
        // message below prints reals through std::to_string with six decimals, so two values that
        // differ in their last bits can look equal in it.
        const bool same = std::is_same_v<T, float> ? bits(a(i, j, k)) == bits(b(i, j, k)) : a(i, j, k) == b(i, j, k);
        if (!same)
          return "(" + std::to_string(i) + ", " + std::to_string(j) + ", " + std::to_string(k) +
                 "): " + std::to_string(a(i, j, k)) + " vs " + std::to_string(b(i, j, k));
      }
  return "";
}

// Slots lo..hi of row s of a table, bits of reals, for a readable comparison.
template <class T>
std::vector<std::int64_t> row(const Array<T, 2>& table, int s, int lo, int hi) {
  // An empty range gives an empty vector, so a count of 0 or below makes the slots 1..n of both
  // sides agree without reading the table. The 64-bit entries hold signed integers as well as the
  // unsigned bits of a float.
  std::vector<std::int64_t> out;
  for (int e = lo; e <= hi; ++e) {
    if constexpr (std::is_same_v<T, float>)
      out.push_back(bits(table(s, e)));
    else
      out.push_back(table(s, e));
  }
  return out;
}

// A station's monthly anomalies: noise plus level steps, steps of the seasonal
// contrast (amplitude times the profile) and short shifts of a few years.
std::vector<float> planted_months(Rng& rng, test::Noise& noise, int years, const RealVector& profile, float sd) {
  const int months = years * 12;
  // Months count from 1, so slot 0 stays unused and month m of year y sits at (y - 1) * 12 + m.
  std::vector<float> v(months + 1);
  for (int l = 1; l <= months; ++l) v[l] = noise(sd);
  // Steps run to the end of the series and add up where several are drawn. None starts before
  // month 13, so the first year carries no level step.
  for (int n = pick(rng, 1, 4); n > 0; --n) {
    const int from = pick(rng, 13, months);
    const float step = one_of<float>(rng, {-1.5f, -0.8f, -0.5f, 0.4f, 0.7f, 1.2f});
    for (int l = from; l <= months; ++l) v[l] += step;
  }
  for (int n = pick(rng, 0, 2); n > 0; --n) {
    const int from = pick(rng, 13, months);
    const float amplitude = one_of<float>(rng, {-2.0f, -1.0f, 0.8f, 1.5f});
    // The calendar month follows from the running month: l = 13 gives 1 and l = 24 gives 12, so
    // the change of contrast repeats the profile each year from its start on.
    for (int l = from; l <= months; ++l) v[l] += amplitude * profile((l - 1) % 12 + 1);
  }
  for (int n = pick(rng, 0, 2); n > 0; --n) {
    const int from = pick(rng, 1, months);
    // Both ends are shifted, so a shift lasts 25 to 49 months unless the end of the series cuts
    // it.
    const int to = std::min(months, from + pick(rng, 24, 48));
    const float shift = one_of<float>(rng, {-1.0f, 0.9f});
    for (int l = from; l <= to; ++l) v[l] += shift;
  }
  return v;
}

// Reference sections of one station: a long first one, then staggered,
// overlapping or short (5 or 6 years) ones, with weights below 0.7, at 0.7,
// between 0.7 and 0.8 and above.
void add_sections(Rng& rng, int s, int years, ReferenceSections& sections) {
  const int count = pick(rng, 1, 5);
  for (int g = 1; g <= count; ++g) {
    int first, last;
    // The first section must take the long layout, because the staggered one reads the end of
    // section g - 1.
    const int layout = g == 1 ? 0 : pick(rng, 0, 3);
    if (layout == 0) {  // long
      // With 20 years the start lies in 1..5 and the end at least 10 years later, so this section
      // covers at least 11 years.
      first = pick(rng, 1, std::max(1, years / 4));
      last = pick(rng, std::min(years, first + years / 2), years);
    } else if (layout == 1) {  // staggered after the previous one
      // The start goes back 0 to 12 years from the previous end, which makes overlaps common.
      // Clipping can leave very little: with 50 years, a previous end in 50 and no step back, the
      // section is the single year 50.
      first = std::clamp(sections.section_last(s, g - 1) - pick(rng, 0, 12), 1, years);
      last = std::min(years, first + pick(rng, 6, 40));
    } else if (layout == 2) {  // short
      // Both ends count, so adding 4 or 5 gives 5 or 6 years, and the limit years - 5 keeps the
      // last one inside the network.
      first = pick(rng, 1, years - 5);
      last = first + pick(rng, 4, 5);
    } else {  // anywhere
      first = pick(rng, 1, years - 6);
      last = pick(rng, first + 3, years);
    }
    sections.section_count(s) = g;
    sections.section_first(s, g) = first;
    sections.section_last(s, g) = last;
    sections.section_weight(s, g) =
        one_of<float>(rng, {0.0f, 0.5f, 0.7f, 0.72f, 0.75f, 0.79f, 0.8f, 0.81f, 0.9f, 1.3f, 2.5f, 4.0f, 8.0f});
  }
}

// A network for the annual detections: sections per station and their
// relative series, months 1..12 with the annual mean (13) and the
// seasonality index (14) made from them.
struct DetectionNet {
  // Members are initialised in the order of their declaration. The two counts must stay first,
  // since the tables below are sized from them, and the seasonal tables must exist before the
  // constructor body plants contrast steps with their profile.
  int stations, years;
  ReferenceSections sections;
  SectionSeries relative_series;
  SeasonalTables seasonal = build_seasonal_tables();

  DetectionNet(Rng& rng, std::uint32_t seed)
      : stations(pick(rng, 2, 6)),
        years(pick(rng, 20, 100)),
        sections(stations),
        relative_series(stations, years, kElements) {
    test::Noise noise(seed);
    for (int s = 1; s <= stations; ++s) {
      // All sections of a station share this one series and differ only in their own noise, so a
      // planted break shows up in every non-flat section that covers it, and overlapping sections
      // compete for it.
      const std::vector<float> truth = planted_months(rng, noise, years, seasonal.seasonal_profile, 1.0f);
      add_sections(rng, s, years, sections);
      // The reservation needs the number of sections, so the sections have to be drawn first.
      relative_series.reserve(s, sections.section_count(s));
      for (int g = 1; g <= sections.section_count(s); ++g) {
        const float section_sd = uniform(rng, 0.1f, 0.5f);
        // A flat section makes every split of a refinement window equally good.
        const bool flat = chance(rng, 0.05);
        for (int y = sections.section_first(s, g); y <= sections.section_last(s, g); ++y) {
          float sum = 0.0f, weighted = 0.0f;
          for (int m = 1; m <= 12; ++m) {
            // A flat section ignores the planted series and draws no noise. Its monthly sum is 12
            // * 0.5 = 6 and its annual mean exactly 0.5, so ties are true ties and the two sides
            // must break them alike.
            const float v = flat ? 0.5f : truth[(y - 1) * 12 + m] + noise(section_sd);
            relative_series(s, g, y, m) = v;
            sum += v;
            weighted += v * seasonal.seasonality_weights(m);
          }
          relative_series(s, g, y, 13) = sum / 12.0f;
          relative_series(s, g, y, 14) = weighted / seasonal.seasonality_weight_sum;
        }
      }
    }
  }
};

// The tuning that the temperature programs pass, or a varied one.
struct DetectionTuning {
  int detection_window = 9;
  float contrast_scale = 2.236068f;
  float penalty_exponent = 17.0f;
  float penalty_factor = 1.0f;
  int month_search_width = 24;
};
// Seeds 1, 4, 7 and so on, 50 of the 150 networks, get the varied values. The others keep the
// defaults and draw nothing from the generator here.
DetectionTuning vary(Rng& rng, int seed) {
  DetectionTuning t;
  if (seed % 3 == 1) {
    t.detection_window = one_of<int>(rng, {4, 12});
    t.penalty_exponent = 20.0f;  // even: weights between 0.7 and 0.8 lower the penalty, 0.7 makes it -inf
    t.penalty_factor = one_of<float>(rng, {0.6f, 1.5f});
    t.month_search_width = one_of<int>(rng, {12, 30});
  }
  return t;
}

// The base number of networks; the secondary detection runs three times as many and each filling
// test twice as many.
constexpr int kNetworks = 150;

// What one side writes for pre-detection. The list starts at slot 0 and needs room for an entry
// after the last break, as both are compared. The count starts at -9, so if neither side sets it
// the counts agree and the compared rows are empty.
struct PreOut {
  IntVector covered_start, covered_end;
  IntTable list;
  RealTable size_1, size_2;
  IntTable section;
  int n = -9;
  int status = 0;
  explicit PreOut(int stations)
      : covered_start(dim(stations)),
        covered_end(dim(stations)),
        list(dim(stations), dim(0, kAnnualBreakSlots)),
        size_1(dim(stations), dim(kAnnualBreakSlots)),
        size_2(dim(stations), dim(kAnnualBreakSlots)),
        section(dim(stations), dim(kAnnualBreakSlots)) {}
};

TEST(ReferenceDetection, PreDetectionMatchesTheWindowScan) {
  int inserted_before = 0;
  for (int seed = 1; seed <= kNetworks; ++seed) {
    SCOPED_TRACE("network " + std::to_string(seed));
    // One seed fixes the whole network, so the number in the trace is enough to rebuild a failing
    // case. The tests offset their seeds by 0, 1000, 5000, 9000 and 13000, which keeps their
    // networks apart.
    Rng rng(seed);
    DetectionNet net(rng, seed);
    const DetectionTuning t = vary(rng, seed);
    for (int s = 1; s <= net.stations; ++s) {
      // Fresh outputs for each station keep results of the previous one from hiding a slot that
      // was not written.
      PreOut system(net.stations), reference(net.stations);
      system.status = test::run_until_end([&] {
        predet(net.years, s, system.covered_start, system.covered_end, system.n, system.list, net.sections,
               net.relative_series, system.size_1, &system.size_2, system.section, t.detection_window, t.contrast_scale,
               2.0f, 1.05f, t.penalty_exponent);
      });
      reference.status = test::run_until_end([&] {
        reference::predet(net.years, s, reference.covered_start, reference.covered_end, reference.n, reference.list,
                          net.sections, net.relative_series, reference.size_1, reference.size_2, reference.section,
                          t.detection_window, t.contrast_scale, 2.0f, 1.05f, t.penalty_exponent);
      });
      SCOPED_TRACE("station " + std::to_string(s));
      // These two checks end the test at once, since the rows below are cut to n slots and would
      // mean little if the runs ended differently or found different counts.
      ASSERT_EQ(system.status, reference.status);
      ASSERT_EQ(system.n, reference.n);
      const int n = system.n;
      EXPECT_EQ(system.covered_start(s), reference.covered_start(s));
      EXPECT_EQ(system.covered_end(s), reference.covered_end(s));
      EXPECT_EQ(row(system.list, s, 0, n + 1), row(reference.list, s, 0, n + 1));
      EXPECT_EQ(row(system.size_1, s, 1, n), row(reference.size_1, s, 1, n));
      EXPECT_EQ(row(system.size_2, s, 1, n), row(reference.size_2, s, 1, n));
      EXPECT_EQ(row(system.section, s, 1, n), row(reference.section, s, 1, n));
      // Counts pairs in which the break earlier in the list comes from the later section: sections
      // 2, 1, 3 give one such pair, 3, 1, 2 give two.
      for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) inserted_before += reference.section(s, i) > reference.section(s, j);
    }
  }
  // The networks must exercise the insertion of a later section's breaks
  // before those of earlier sections.
  EXPECT_GT(inserted_before, 0);
}

// homog_start..homog_end of each station: 0 for some, a stretch that may clip
// the sections or hold fewer than 6 years for others.
void homogenised_periods(Rng& rng, int stations, int years, IntVector& homog_start, IntVector& homog_end) {
  for (int s = 1; s <= stations; ++s) {
    // One station in six on average gets no period, one in six gets 1 to 5 years, and the rest get
    // at least 7, because both ends count and the end lies 6 or more years after the start.
    const int kind = pick(rng, 0, 5);
    if (kind == 0) {
      // A start after the end makes the period empty; the test recognises it by the 0 in
      // homog_end.
      homog_start(s) = years;
      homog_end(s) = 0;
    } else if (kind == 1) {
      homog_start(s) = pick(rng, 1, years - 4);
      homog_end(s) = homog_start(s) + pick(rng, 0, 4);
    } else {
      homog_start(s) = pick(rng, 1, std::max(1, years / 3));
      homog_end(s) = pick(rng, std::min(years, homog_start(s) + 6), years);
    }
  }
}

// What one side writes for the main detection. Positions start at slot 0, sizes and sections at
// slot 1. The annual lists are kept apart from it in the test because they are sized by
// kAnnualBreakSlots and not by kBreakSlots.
struct MainOut {
  IntVector count;
  IntTable position;
  RealTable size;
  IntTable section;
  int status = 0;
  explicit MainOut(int stations)
      : count(dim(stations)),
        position(dim(stations), dim(0, kBreakSlots)),
        size(dim(stations), dim(kBreakSlots)),
        section(dim(stations), dim(kBreakSlots)) {}
};

// Works in three stages on each network: the annual lists station by station, the driver that also
// finds the months, and the month refinement alone on hand-made lists. A failure in the first
// stage points to the annual detection before the driver mixes it with the refinement.
TEST(ReferenceDetection, MainDetectionAndItsMonthsMatch) {
  int breaks = 0, unplaced_by_hand = 0;
  for (int seed = 1; seed <= kNetworks; ++seed) {
    SCOPED_TRACE("network " + std::to_string(seed));
    Rng rng(1000 + seed);
    DetectionNet net(rng, 1000 + seed);
    const DetectionTuning t = vary(rng, seed);
    IntVector homog_start(dim(net.stations)), homog_end(dim(net.stations));
    homogenised_periods(rng, net.stations, net.years, homog_start, homog_end);

    // The annual lists themselves.
    for (int s = 1; s <= net.stations; ++s) {
      // Stations without a period are left out only here; the driver below receives them too and
      // must give the same count for them as the reference.
      if (homog_end(s) == 0) continue;
      MainOut system(net.stations), reference(net.stations);
      IntTable system_list(dim(net.stations), dim(0, kAnnualBreakSlots));
      IntTable reference_list(dim(net.stations), dim(0, kAnnualBreakSlots));
      int n_system = -9, n_reference = -9;
      system.status = test::run_until_end([&] {
        maindet(s, homog_start, homog_end, n_system, system_list, net.sections, net.relative_series, system.size,
                system.section, t.detection_window, t.contrast_scale, t.penalty_factor);
      });
      reference.status = test::run_until_end([&] {
        reference::maindet(s, homog_start, homog_end, n_reference, reference_list, net.sections, net.relative_series,
                           reference.size, reference.section, t.detection_window, t.contrast_scale, t.penalty_factor);
      });
      SCOPED_TRACE("station " + std::to_string(s));
      ASSERT_EQ(system.status, reference.status);
      ASSERT_EQ(n_system, n_reference);
      EXPECT_EQ(row(system_list, s, 0, n_system + 1), row(reference_list, s, 0, n_system + 1));
      EXPECT_EQ(row(system.size, s, 1, n_system), row(reference.size, s, 1, n_system));
      EXPECT_EQ(row(system.section, s, 1, n_system), row(reference.section, s, 1, n_system));
    }

    // The driver with the month refinement, its stations on 1, 3 and the
    // default number of threads.
    const RealVector& profile = net.seasonal.seasonal_profile;
    // Computed once, outside the thread loop, so each thread count is held to the same result.
    MainOut reference(net.stations);
    reference.status = test::run_until_end([&] {
      reference::homogfo(net.stations, reference.count, homog_start, homog_end, reference.position, net.sections,
                         net.relative_series, reference.size, reference.section, profile, t.month_search_width,
                         t.detection_window, t.contrast_scale, t.penalty_factor);
    });
    for (int threads : {1, 3, 0}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      set_linsys_threads(threads);
      MainOut system(net.stations);
      system.status = test::run_until_end([&] {
        homogfo(net.stations, system.count, homog_start, homog_end, system.position, net.sections,
                net.relative_series, system.size, system.section, profile, t.month_search_width, t.detection_window,
                t.contrast_scale, t.penalty_factor);
      });
      // The thread count outlasts the call, so it is put back before the first ASSERT; a failing
      // one leaves the test and would otherwise hand the setting on to later tests.
      set_linsys_threads(0);
      ASSERT_EQ(system.status, reference.status);
      for (int s = 1; s <= net.stations; ++s) {
        SCOPED_TRACE("station " + std::to_string(s));
        ASSERT_EQ(system.count(s), reference.count(s));
        const int n = system.count(s);
        EXPECT_EQ(row(system.position, s, 1, n), row(reference.position, s, 1, n));
        EXPECT_EQ(row(system.size, s, 1, n), row(reference.size, s, 1, n));
        EXPECT_EQ(row(system.section, s, 1, n), row(reference.section, s, 1, n));
        // Breaks are counted in one of the three thread runs only, so that the total is not
        // tripled, and a negative count adds nothing.
        if (threads == 1) breaks += std::max(n, 0);
      }
    }

    // The month refinement on lists made by hand, with years at and beside the
    // section ends, so that some breaks have no section around their window.
    IntVector count(dim(net.stations));
    IntTable list(dim(net.stations), dim(0, kAnnualBreakSlots));
    for (int s = 1; s <= net.stations; ++s) {
      std::vector<int> years;
      for (int k = pick(rng, 0, 8); k > 0; --k) {
        const int g = pick(rng, 1, net.sections.section_count(s));
        const int first = net.sections.section_first(s, g), last = net.sections.section_last(s, g);
        // Half of the years sit at or next to a section end. In a very short section last - 2 can
        // fall before its start, which gives yet another break without a fitting section.
        const int year =
            chance(rng, 0.5) ? one_of<int>(rng, {first, first + 1, last - 2, last - 1, last}) : pick(rng, first, last);
        // Keeps years 2 to years - 2. For a section over the whole network this drops first, last
        // - 1 and last, but keeps first + 1 and last - 2.
        if (year >= 2 && year <= net.years - 2) years.push_back(year);
      }
      std::sort(years.begin(), years.end());
      // Equal years are neighbours after the sort, which std::unique relies on, so the list ends
      // up strictly rising.
      years.erase(std::unique(years.begin(), years.end()), years.end());
      // A negative count goes with a list that is still filled below, so a side that worked from
      // the entries instead of the count would show up.
      count(s) = chance(rng, 0.15) ? -1 : static_cast<int>(years.size());
      for (int i = 1; i <= static_cast<int>(years.size()); ++i) list(s, i) = years[i - 1];
    }
    IntTable system_position(dim(net.stations), dim(0, kBreakSlots));
    IntTable reference_position(dim(net.stations), dim(0, kBreakSlots));
    // Whole rows are compared afterwards, including slots beyond the count. The common start value
    // makes a write by one side alone visible there.
    system_position.fill(-5);
    reference_position.fill(-5);
    hopont(net.stations, count, list, system_position, net.sections, net.relative_series, profile,
           t.month_search_width);
    reference::hopont(net.stations, count, list, reference_position, net.sections, net.relative_series, profile,
                      t.month_search_width);
    for (int s = 1; s <= net.stations; ++s) {
      SCOPED_TRACE("hand list of station " + std::to_string(s));
      EXPECT_EQ(row(system_position, s, 0, kBreakSlots), row(reference_position, s, 0, kBreakSlots));
      // Year times 12 is December of the break year, so year 7 gives month 84. A break that the
      // refinement itself places in December is counted as well.
      for (int i = 1; i <= count(s); ++i) unplaced_by_hand += reference_position(s, i) == list(s, i) * 12;
    }
  }
  // Empty lists agree trivially, so the test also demands that the networks produced enough breaks
  // and some December positions.
  EXPECT_GT(breaks, 100);
  EXPECT_GT(unplaced_by_hand, 0);
}

// A network after the first correction: per station a homogenised period,
// one to three sections (the first may reach past homog_end or before
// homog_start), monthly series with short shifts and steps, a working list
// with breaks near the shifts, and flags 1..11.
struct SecondaryNet {
  int stations, years;
  ReferenceSections sections;
  SectionSeries series;
  WorkingBreaks breaks;
  IntVector homog_start, homog_end;
  MonthFlags flags;

  // A crowded network is one station of 200 years with an 8-month shift every
  // 55 months, so that every pass finds two edges: over the whole period with
  // one working break, at the end of a shift, whose window has a single edge
  // (the 80 secondary breaks run out), or over its second half with a break
  // every 11 months in the first (the 119 breaks in all run out).
  SecondaryNet(Rng& rng, std::uint32_t seed, int crowded = 0)
      : stations(crowded ? 1 : pick(rng, 2, 5)),
        years(crowded ? 200 : pick(rng, 12, 40)),
        sections(stations),
        series(stations, years, kElements),
        breaks(stations),
        homog_start(dim(stations)),
        homog_end(dim(stations)),
        flags(dim(stations), dim(years), dim(12)) {
    test::Noise noise(seed);
    for (int s = 1; s <= stations; ++s) {
      // About one month in five gets a flag from 4 to 11. Some of these are already 7, which is
      // why the test later counts only months that become 7.
      for (int y = 1; y <= years; ++y)
        for (int m = 1; m <= 12; ++m) flags(s, y, m) = chance(rng, 0.8) ? pick(rng, 1, 3) : pick(rng, 4, 11);
      homog_start(s) = pick(rng, 1, 4);
      homog_end(s) = years - pick(rng, 0, 4);
      // Such a station keeps its flags and period but gets no sections, series or working list, so
      // a count of -1 must be enough for both sides to pass it by.
      if (!crowded && chance(rng, 0.1)) {
        breaks.break_count(s) = -1;
        continue;
      }
      const int months = years * 12;
      // Short shifts of 2 to 14 months and a few steps.
      std::vector<float> truth(months + 1);
      std::vector<int> shift_starts;
      const float sd = crowded ? 0.3f : one_of<float>(rng, {0.3f, 1.0f});
      for (int l = 1; l <= months; ++l) truth[l] = noise(sd);
      // Normal networks skip this loop through its condition. The spacing of 55 is odd, so starts
      // alternate between even and odd and the shifts change sign: month 30 goes down by 8 sd, 85
      // up, 140 down.
      for (int from = crowded == 1 ? 30 : months / 2; crowded && from + 8 <= months; from += 55) {
        for (int l = from; l < from + 8; ++l) truth[l] += (from % 2 ? 8.0f : -8.0f) * sd;
      }
      // The start stays 14 months from the end and no shift is longer than that, so the first
      // month after it, stored beside the start, still lies within the series.
      for (int n = crowded ? 0 : pick(rng, 0, 6); n > 0; --n) {
        const int from = pick(rng, 1, months - 14);
        const int length = pick(rng, 2, 14);
        const float shift = one_of<float>(rng, {-4.0f, -2.5f, -1.5f, 1.5f, 2.5f, 4.0f}) * sd;
        for (int l = from; l < from + length; ++l) truth[l] += shift;
        shift_starts.push_back(from);
        shift_starts.push_back(from + length);
      }
      for (int n = crowded ? 0 : pick(rng, 0, 2); n > 0; --n) {
        const int from = pick(rng, 1, months);
        const float step = one_of<float>(rng, {-2.0f, 1.5f}) * sd;
        for (int l = from; l <= months; ++l) truth[l] += step;
        shift_starts.push_back(from);
      }

      // A short shift that starts 4 or 5 months after December of homog_start
      // and ends with the first working break, in a section that starts
      // earlier: its single edge lies as far from that December as from the
      // break, or a month nearer to one of them.
      const bool near_start = !crowded && homog_start(s) > 2 && chance(rng, 0.3);
      int first_break = 0;
      if (near_start) {
        const int from = homog_start(s) * 12 + pick(rng, 4, 5);
        // Puts the break as far behind the edge as the edge lies behind December of homog_start,
        // give or take a month. With homog_start = 3 that December is month 36; a shift from month
        // 40 has its edge after month 39, so the break falls in month 41, 42 or 43.
        first_break = 2 * (from - 1) - homog_start(s) * 12 + pick(rng, -1, 1);
        const float shift = one_of<float>(rng, {-4.0f, 4.0f}) * sd;
        for (int l = from; l <= first_break; ++l) truth[l] += shift;
      }

      const int count = crowded ? 1 : pick(rng, 1, 3);
      for (int g = 1; g <= count; ++g) {
        int first, last;
        if (g == 1) {
          // Subtracting 2 cannot go below year 1, since near_start requires homog_start above 2.
          first = near_start ? homog_start(s) - 2 : std::max(1, homog_start(s) - pick(rng, 0, 2));
          last = std::min(years, homog_end(s) + (chance(rng, 0.3) ? pick(rng, 1, 4) : 0));
        } else {
          first = pick(rng, 1, years - 3);
          last = pick(rng, first + 2, years);
        }
        sections.section_count(s) = g;
        sections.section_first(s, g) = first;
        sections.section_last(s, g) = last;
      }
      series.reserve(s, count);
      for (int g = 1; g <= count; ++g) {
        // A fifth of the station's own noise, so the sections of a station stay close to each
        // other and the planted shifts stand out in all of them.
        const float section_noise = 0.2f * sd;
        for (int y = sections.section_first(s, g); y <= sections.section_last(s, g); ++y)
          for (int m = 1; m <= 12; ++m) series(s, g, y, m) = truth[(y - 1) * 12 + m] + noise(section_noise);
      }

      // The working list: breaks inside the homogenised period, some at or a
      // few months beside the shifts; the closing entry in December of homog_end.
      std::vector<int> positions;
      // With homog_start = 3 the lowest position is month 37, January of year 4. The highest is
      // November of homog_end, so that no break falls on the closing entry in December.
      const int low = homog_start(s) * 12 + 1, high = homog_end(s) * 12 - 1;
      // This is month 1137, the last month of the shift that starts in month 1130.
      if (crowded == 1) positions.push_back(30 + 55 * 20 + 7);
      // Depending on homog_start this gives 101 to 105 breaks, so only a few secondary ones fit
      // before the limit on all breaks is reached.
      for (int p = low + 11; crowded == 2 && p < months / 2 - 30; p += 11) positions.push_back(p);
      if (near_start) positions.push_back(first_break);
      for (int n = crowded ? 0 : pick(rng, 0, 6); n > 0; --n) {
        int p = !shift_starts.empty() && chance(rng, 0.6) ? one_of(rng, shift_starts) + pick(rng, -12, 12)
                                                          : pick(rng, low, high);
        // A position near a shift may land outside the period and is then dropped, so fewer breaks
        // than drawn can remain.
        if (p >= low && p <= high) positions.push_back(p);
      }
      std::sort(positions.begin(), positions.end());
      positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
      // Added after sorting and removing duplicates; it is later than every break, so the order
      // holds. The count below leaves it out, and it sits in slot break_count + 1.
      positions.push_back(homog_end(s) * 12);
      breaks.break_count(s) = static_cast<int>(positions.size()) - 1;
      for (int k = 1; k <= static_cast<int>(positions.size()); ++k) {
        // Taking off 1 before the division keeps December in its own year: month 36 gives year 3,
        // month 12, and month 42 gives year 4, month 6.
        breaks.break_year(s, k) = (positions[k - 1] - 1) / 12 + 1;
        breaks.break_month(s, k) = (positions[k - 1] - 1) % 12 + 1;
      }
      // Slot 0 closes the stretch before the first one, so each segment starts in the month after
      // the previous entry, the first in January of homog_start.
      breaks.break_year(s, 0) = homog_start(s) - 1;
      breaks.break_month(s, 0) = 12;
    }
  }
};

struct SecondaryOut {
  ShortBreakList short_breaks;
  MonthFlags flags;
  int status = 0;
  std::string error;
};

TEST(ReferenceDetection, SecondaryDetectionMatchesItsPasses) {
  const SeasonalTables seasonal = build_seasonal_tables();
  int found = 0, flagged = 0, short_list_stops = 0, total_stops = 0;
  test::ScratchDir dir;
  for (int seed = 1; seed <= 3 * kNetworks; ++seed) {
    SCOPED_TRACE("network " + std::to_string(seed));
    Rng rng(5000 + seed);
    // Five of the 450 networks are crowded in the first way and five in the second; they are there
    // to reach the two limits.
    SecondaryNet net(rng, 5000 + seed, seed % 90 == 0 ? 1 : seed % 90 == 45 ? 2 : 0);
    Tuning tuning;
    // Seeds with remainder 3 are odd, so the changed thresholds run with outlier filtering
    // switched on.
    if (seed % 4 == 3) {
      tuning.secondary_z_threshold = 1.6f;
      tuning.secondary_mean_threshold = 0.8f;
      tuning.min_break_distance = 8;
    }
    const int outlier_filtering = seed % 2;

    // Detection changes the flags in place. Each side gets its own copy, and net.flags keeps the
    // state before, which the count of new flags needs.
    SecondaryOut system{ShortBreakList(net.stations), net.flags.clone(), 0, ""};
    SecondaryOut reference{ShortBreakList(net.stations), net.flags.clone(), 0, ""};
    auto run = [&](SecondaryOut& out, auto&& body) {
      // The error text stays on disk between runs, so it is removed first; otherwise a run that
      // ends normally could be credited with the message of an earlier one.
      std::remove(std::string(kErrorMessageFile).c_str());
      out.status = test::run_until_end(body);
      out.error = test::read_file(std::string(kErrorMessageFile));
    };
    run(system, [&] {
      seconde(net.stations, net.years, system.short_breaks, net.breaks, net.homog_start, net.homog_end, net.sections,
              net.series, system.flags, &seasonal.seasonal_profile, tuning, outlier_filtering);
    });
    run(reference, [&] {
      reference::seconde(net.stations, reference.short_breaks, net.breaks, net.homog_start, net.sections, net.series,
                         reference.flags, seasonal.seasonal_profile, tuning, outlier_filtering);
    });
    ASSERT_EQ(system.status, reference.status);
    EXPECT_EQ(system.error, reference.error);
    // The two limits are told apart by a word in the message, so rewording the messages would
    // bring these counters to zero and fail the test.
    short_list_stops += system.error.find("short-term") != std::string::npos;
    total_stops += system.error.find("total") != std::string::npos;
    for (int s = 1; s <= net.stations; ++s) {
      SCOPED_TRACE("station " + std::to_string(s));
      const ShortBreakList& a = system.short_breaks;
      const ShortBreakList& b = reference.short_breaks;
      ASSERT_EQ(a.short_break_count(s), b.short_break_count(s));
      const int n = a.short_break_count(s);
      EXPECT_EQ(row(a.short_break_position, s, 1, n), row(b.short_break_position, s, 1, n));
      EXPECT_EQ(row(a.short_break_size, s, 1, n), row(b.short_break_size, s, 1, n));
      EXPECT_EQ(row(a.short_break_section, s, 1, n), row(b.short_break_section, s, 1, n));
      found += n;
    }
    EXPECT_EQ(first_difference(system.flags, reference.flags), "");
    // Months that were 7 before the run are left out, so the total shows flags set by the
    // detection.
    for (int s = 1; s <= net.stations; ++s)
      for (int y = 1; y <= net.years; ++y)
        for (int m = 1; m <= 12; ++m) flagged += system.flags(s, y, m) == 7 && net.flags(s, y, m) != 7;
  }
  // Each counter proves that a path was really taken: breaks found, months flagged, and a stop at
  // each of the two limits.
  EXPECT_GT(found, 100);
  EXPECT_GT(flagged, 0);
  EXPECT_GT(short_list_stops, 0);
  EXPECT_GT(total_stops, 0);
}

// A network for the gap filling: stations with their own level and noise,
// sparse ones among them; flags 1..11; periods that may be empty; a ranking
// of the station itself first, then correlations around 0.4.
struct FillNet {
  int stations, years;
  IntVector period_start, period_end;
  StationYearTable monthly, values, anova_input, prehom;
  MonthFlags flags;
  IntTable neighbour_index;
  RealTable neighbour_corr;
  RealTable annual_level, annual_amplitude;
  Array<float, 3> level_correction, amplitude_correction;

  FillNet(Rng& rng, std::uint32_t seed)
      : stations(pick(rng, 3, 14)),
        years(pick(rng, 8, 60)),
        period_start(dim(stations)),
        period_end(dim(stations)),
        monthly(dim(stations), dim(years), dim(kElements)),
        values(dim(stations), dim(years), dim(kElements)),
        anova_input(dim(stations), dim(years), dim(kElements)),
        prehom(dim(stations), dim(years), dim(kElements)),
        flags(dim(stations), dim(years), dim(12)),
        neighbour_index(dim(stations), dim(stations)),
        neighbour_corr(dim(stations), dim(stations)),
        annual_level(dim(stations), dim(years)),
        annual_amplitude(dim(stations), dim(years)),
        level_correction(dim(stations), dim(years), dim(12)),
        amplitude_correction(dim(stations), dim(years), dim(12)) {
    test::Noise noise(seed);
    // Both sides start from this odd value, so a month that one fills and the other leaves alone
    // differs at once, also outside the periods.
    anova_input.fill(-12345.0f);
    prehom.fill(-12345.0f);
    for (int s = 1; s <= stations; ++s) {
      const double missing = one_of<double>(rng, {0.02, 0.2, 0.5, 0.85, 0.97});
      const float level = uniform(rng, -3.0f, 3.0f);
      // The start lies after the end, so a loop over the period does nothing. Other periods can be
      // as short as one year.
      if (chance(rng, 0.1)) {
        period_start(s) = years;
        period_end(s) = 0;
      } else {
        period_start(s) = pick(rng, 1, years);
        period_end(s) = pick(rng, period_start(s), years);
      }
      for (int y = 1; y <= years; ++y) {
        annual_level(s, y) = noise(0.3f);
        annual_amplitude(s, y) = noise(0.3f);
        for (int e = 1; e <= kElements; ++e) monthly(s, y, e) = level + noise(1.0f);
        for (int m = 1; m <= 12; ++m) {
          values(s, y, m) = level + noise(1.0f);
          level_correction(s, y, m) = noise(0.3f);
          amplitude_correction(s, y, m) = noise(0.3f);
          // Flags above 3 are the ones the test counts as needing a fill. With missing = 0.2 they
          // make up about 28 percent: 0.2 from the first draw and 0.8 * 0.1 = 0.08 from the extra
          // 6s.
          flags(s, y, m) = chance(rng, missing) ? pick(rng, 4, 11) : (chance(rng, 0.1) ? 6 : pick(rng, 1, 3));
        }
        // Entries 13 and 14 are noise of their own and not derived from the months, so a side that
        // recomputes them differs from one that leaves them as they were.
        values(s, y, 13) = noise(1.0f);
        values(s, y, 14) = noise(1.0f);
      }
      // Ranking: the station itself, then the others in a random order with
      // descending correlations, many of them at or just beside 0.4.
      std::vector<int> others;
      for (int j = 1; j <= stations; ++j)
        if (j != s) others.push_back(j);
      std::shuffle(others.begin(), others.end(), rng);
      std::vector<float> r;
      // The values one float step below and above 0.4 separate a test with > from one with >=. The
      // uniform draw is made in each round, even when another value is picked, because the whole
      // list is built first.
      for (std::size_t k = 0; k < others.size(); ++k)
        r.push_back(one_of<float>(rng, {0.4f, std::nextafter(0.4f, 0.0f), std::nextafter(0.4f, 1.0f), 0.38f, 0.42f,
                                        uniform(rng, 0.2f, 0.95f)}));
      std::sort(r.begin(), r.end(), [](float a, float b) { return a > b; });
      neighbour_index(s, 1) = s;
      neighbour_corr(s, 1) = 1.0f;
      for (std::size_t k = 0; k < others.size(); ++k) {
        // The first rank belongs to the station itself, so the other stations start at rank 2 (k =
        // 0) and fill the row to its end.
        neighbour_index(s, static_cast<int>(k) + 2) = others[k];
        neighbour_corr(s, static_cast<int>(k) + 2) = r[k];
      }
    }
  }
};

TEST(ReferenceFill, Intpt2MatchesTheInPlaceFilling) {
  const SeasonalTables seasonal = build_seasonal_tables();
  int filled = 0;
  for (int seed = 1; seed <= 2 * kNetworks; ++seed) {
    SCOPED_TRACE("network " + std::to_string(seed));
    Rng rng(9000 + seed);
    FillNet net(rng, 9000 + seed);
    // The filling overwrites these four tables as it goes. Separate clones let both sides start
    // from the same state, and the originals stay as they were for the count below.
    StationYearTable values = net.values.clone(), anova = net.anova_input.clone(), prehom = net.prehom.clone();
    MonthFlags flags = net.flags.clone();
    intpt2(net.stations, net.years, net.period_start, net.period_end, net.monthly, values, anova, prehom, flags,
           net.neighbour_index, net.neighbour_corr, net.annual_level, &net.annual_amplitude, &seasonal);
    StationYearTable ref_values = net.values.clone(), ref_anova = net.anova_input.clone(),
                     ref_prehom = net.prehom.clone();
    MonthFlags ref_flags = net.flags.clone();
    reference::intpt2(net.stations, net.years, net.period_start, net.period_end, net.monthly, ref_values, ref_anova,
                      ref_prehom, ref_flags, net.neighbour_index, net.neighbour_corr, net.annual_level,
                      net.annual_amplitude, seasonal);
    EXPECT_EQ(first_difference(values, ref_values), "") << "corrected_final_filled_series";
    EXPECT_EQ(first_difference(anova, ref_anova), "") << "anova_input_series";
    EXPECT_EQ(first_difference(prehom, ref_prehom), "") << "prehom_filled_series";
    EXPECT_EQ(first_difference(flags, ref_flags), "") << "month_flags";
    // The original flags are read here, since the run may change its own copy. An empty period
    // adds nothing.
    for (int s = 1; s <= net.stations; ++s)
      for (int y = net.period_start(s); y <= net.period_end(s); ++y)
        for (int m = 1; m <= 12; ++m) filled += net.flags(s, y, m) > 3;
  }
  EXPECT_GT(filled, 1000);
}

TEST(ReferenceFill, Intpt3MatchesTheFilling) {
  const SeasonalTables seasonal = build_seasonal_tables();
  for (int seed = 1; seed <= 2 * kNetworks; ++seed) {
    SCOPED_TRACE("network " + std::to_string(seed));
    Rng rng(13000 + seed);
    FillNet net(rng, 13000 + seed);
    // The series to be filled is the only output. It is compared over its full extent, so writes
    // outside the periods count as differences too.
    StationYearTable anova = net.anova_input.clone(), ref_anova = net.anova_input.clone();
    intpt3(net.stations, net.years, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr,
           net.monthly, anova, net.values, net.flags, net.level_correction, &net.amplitude_correction,
           &seasonal.seasonal_profile);
    reference::intpt3(net.stations, net.years, net.period_start, net.period_end, net.neighbour_index,
                      net.neighbour_corr, net.monthly, ref_anova, net.values, net.flags, net.level_correction,
                      net.amplitude_correction, seasonal.seasonal_profile);
    EXPECT_EQ(first_difference(anova, ref_anova), "");
  }
}

}  // namespace
}  // namespace homog
