// The fast short-term inhomogeneity search and section search against their
// plain reference forms, bit for bit, on generated networks.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core.h"
#include "found_sections.h"
#include "noise.h"
#include "reference_outlpl.h"
#include "reference_relatin.h"
#include "support.h"

namespace homog {
namespace {

using test::FoundSections;
using test::Noise;

// Reproducible draws on every platform.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed), noise_(seed ^ 0x9e3779b9u) {}
  int between(int lo, int hi) { return lo + static_cast<int>(engine_() % static_cast<std::uint32_t>(hi - lo + 1)); }
  bool chance(int percent) { return between(1, 100) <= percent; }
  float uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(engine_() >> 8) / 16777216.0f;
  }
  float gauss(float sd) { return noise_(sd); }
  template <class T, std::size_t N>
  T one_of(const T (&values)[N]) {
    return values[between(0, static_cast<int>(N) - 1)];
  }

 private:
  std::mt19937 engine_;
  Noise noise_;
};

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// ---------------------------------------------------------- short-term search

// A network of relative series for the short-term search. Every section of a
// station carries the station's own series (noise with planted outliers,
// stretches and steps) plus a little noise of its own, so a feature shows in
// each section that covers it.
struct ShortTermCase {
  int stations = 0;
  int years = 0;
  IntVector quality, period_start, period_end;
  ReferenceSections sections;
  SectionSeries relative;
  MonthFlags flags;
  bool seasonal = true;
  int outlier_filtering = 1;
  Tuning tuning;
};

void plant_features(Draw& d, std::vector<float>& x, float sd, bool many) {
  const int n = static_cast<int>(x.size());
  auto sign = [&] { return d.chance(50) ? 1.0f : -1.0f; };
  const int outliers = d.between(0, many ? 6 : 3);
  for (int i = 0; i < outliers; ++i) x[d.between(0, n - 1)] += sign() * d.uniform(4.0f, 10.0f) * sd;
  const int stretches = d.between(many ? 6 : 2, many ? 20 : 6);
  for (int i = 0; i < stretches; ++i) {
    const int length = d.chance(75) ? d.between(1, 24) : d.between(25, 40);
    const int from = d.between(0, n - 1);
    const float shift = sign() * d.uniform(1.5f, 5.0f) * sd;
    for (int l = from; l < std::min(n, from + length); ++l) x[l] += shift;
  }
  const int steps = d.between(0, 2);
  for (int i = 0; i < steps; ++i) {
    const int from = d.between(0, n - 1);
    const float shift = sign() * d.uniform(0.5f, 2.5f) * sd;
    for (int l = from; l < n; ++l) x[l] += shift;
  }
}

ShortTermCase make_short_term_case(std::uint32_t seed) {
  Draw d(seed);
  ShortTermCase c;
  // A few long networks hold a stretch every 20 to 26 months and are
  // searched with a low threshold, which crowds the short break list, some
  // past its end.
  const bool crowded = d.chance(3);
  c.stations = crowded ? d.between(1, 2) : d.between(1, 4);
  c.years = crowded ? d.between(185, 200)
            : d.chance(5) ? d.between(150, 200)
            : d.chance(25) ? d.between(60, 110)
                           : d.between(12, 45);
  const int n = c.stations;
  c.quality.reset(dim(n));
  c.period_start.reset(dim(n));
  c.period_end.reset(dim(n));
  c.sections.reset(n);
  c.relative.reset(n, c.years, kElements);
  c.flags.reset(dim(n), dim(c.years), dim(12));

  const int grades[] = {10, 10, 10, 10, 4, 8, 2, 6, -1, 0, 9, 5};
  const int flag_codes[] = {1, 1, 1, 1, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const bool all_flags_one = d.chance(30);
  for (int s = 1; s <= n; ++s) {
    c.quality(s) = crowded ? 10 : d.one_of(grades);
    int ps = crowded || d.chance(35) ? 1 : d.between(1, c.years - 9);
    int pe = crowded || d.chance(40) ? c.years : d.between(ps + 9, c.years);
    c.period_start(s) = ps;
    c.period_end(s) = pe;
    for (int y = 1; y <= c.years; ++y)
      for (int m = 1; m <= 12; ++m) c.flags(s, y, m) = all_flags_one ? 1 : d.one_of(flag_codes);

    // The station's own series over its period.
    const int months = 12 * (pe - ps + 1);
    std::vector<float> base(months);
    const float sd = d.uniform(0.3f, 2.0f);
    // A periodic series repeats its first ten years in quarters, and its
    // sections span whole periods: sums are exact, so sections and windows
    // that see the same months of the period weigh exactly the same.
    // A sparse one is 0 but for a few short stretches of whole heights,
    // which ties many windows of different lengths too.
    const bool periodic = !crowded && d.chance(12);
    const bool sparse = periodic && d.chance(50);
    for (int l = 0; l < months; ++l)
      base[l] = !periodic ? d.gauss(sd) : l >= 120 ? base[l - 120] : sparse ? 0.0f : std::round(4.0f * d.gauss(sd)) / 4.0f;
    if (sparse) {
      for (int i = d.between(2, 5); i > 0; --i) {
        const int from = d.between(0, 119), length = d.between(1, 6);
        const float height = static_cast<float>(d.between(-3, 3));
        for (int l = from; l < months; l += 120)
          for (int j = l; j < std::min(months, l + length); ++j) base[j] += height;
      }
    }
    if (crowded) {
      const int spacing = d.between(20, 26);
      for (int from = d.between(0, 24); from + 12 < months; from += spacing) {
        const float shift = (d.chance(50) ? 1.0f : -1.0f) * d.uniform(4.0f, 12.0f) * sd;
        const int length = d.between(5, 9);
        for (int i = from; i < from + length; ++i) base[i] += shift;
      }
    } else if (!periodic) {
      plant_features(d, base, sd, d.chance(50));
    }
    if (periodic) {
      const int from = d.between(0, 119), length = d.between(1, 30);
      const float shift = std::round(4.0f * d.uniform(2.0f, 4.0f) * sd) / 4.0f;
      for (int l = from; l < months; l += 120)
        for (int i = l; i < std::min(months, l + length); ++i) base[i] += shift;
    }

    // Sections: overlapping, staggered, some starting at the period's start,
    // some shorter than ten years, some copies of the one before; now and
    // then none.
    const int section_count = d.chance(3) ? 0 : d.chance(10) ? d.between(5, 8) : d.between(1, 4);
    const bool staggered = d.chance(25);
    c.relative.reserve(s, section_count);
    for (int g = 1; g <= section_count; ++g) {
      int first, last;
      const int span = pe - ps + 1;
      if (crowded && g == 1) {
        first = ps;
        last = pe;
      } else if (periodic) {
        const int periods = span / 10;
        const int from = d.between(0, periods - 1);
        first = ps + 10 * from;
        last = first + 10 * d.between(1, periods - from) - 1;
      } else if (staggered) {
        const int step = std::max(1, (span - 10) / section_count);
        first = std::min(ps + (g - 1) * step, pe - 9);
        last = std::min(pe, first + d.between(9, 25));
      } else if (d.chance(8) && span >= 2) {
        first = d.between(ps, pe - 1);
        last = std::min(pe, first + d.between(0, 8));
      } else {
        first = d.chance(40) ? ps : d.between(ps, pe - 9);
        last = d.chance(40) ? pe : d.between(first + 9, pe);
      }
      const bool copy = g > 1 && d.chance(12);
      if (copy) {
        first = c.sections.section_first(s, g - 1);
        last = c.sections.section_last(s, g - 1);
      }
      c.sections.section_first(s, g) = first;
      c.sections.section_last(s, g) = last;
      c.sections.section_count(s) = g;
      const int kind = d.between(1, 100);
      const float own_sd = d.one_of({0.0f, 0.05f, 0.3f});
      for (int y = first; y <= last; ++y) {
        for (int m = 1; m <= 12; ++m) {
          float& v = c.relative(s, g, y, m);
          if (copy) {
            v = c.relative(s, g - 1, y, m);
          } else if (periodic) {
            v = base[12 * (y - ps) + m - 1];
          } else if (kind <= 3) {
            v = 0.1f;  // no spread, or a variance that rounds below 0
          } else if (kind <= 5) {
            v = 0.0f;
          } else {
            v = base[12 * (y - ps) + m - 1] + d.gauss(own_sd);
          }
        }
      }
    }
  }

  c.seasonal = d.chance(70);
  c.outlier_filtering = d.between(0, 1);
  if (!c.seasonal && d.chance(50)) c.tuning.ih_search_width = 14;
  if (d.chance(50)) c.tuning.short_ih_threshold = d.uniform(6.0f, 30.0f);
  if (crowded) c.tuning.short_ih_threshold = d.uniform(5.0f, 8.0f);
  if (d.chance(20)) c.tuning.comparison_window_years = d.between(1, 3);
  return c;
}

struct ShortTermResult {
  int status = -1;
  std::string message;  // of a run that ended
  MonthFlags flags;
  ShortBreakList shorts;
};

template <class Search>
ShortTermResult run_short_term(const ShortTermCase& c, Search search) {
  static const SeasonalTables tables = build_seasonal_tables();
  ShortTermResult r;
  r.flags = c.flags.clone();
  r.shorts.reset(c.stations);
  r.shorts.short_break_position.fill(-7);
  r.shorts.short_break_size.fill(-7.0f);
  r.shorts.short_break_section.fill(-7);
  r.status = test::run_until_end([&] {
    search(c.stations, c.years, c.quality, c.period_start, c.period_end, c.sections, c.relative, r.flags, r.shorts,
           c.seasonal ? &tables : nullptr, c.tuning, c.outlier_filtering);
  });
  if (r.status != -1) {
    r.message = test::read_file("Error message.txt");
    std::remove("Error message.txt");
  }
  return r;
}

// The first difference between two results, or "".
std::string short_term_difference(const ShortTermCase& c, const ShortTermResult& fast, const ShortTermResult& plain) {
  std::ostringstream out;
  if (fast.status != plain.status || fast.message != plain.message) {
    out << "end " << fast.status << " " << fast.message << " vs " << plain.status << " " << plain.message;
    return out.str();
  }
  if (plain.status != -1) return "";  // the run ended: what the lists hold then is dropped
  for (int s = 1; s <= c.stations; ++s) {
    for (int y = 1; y <= c.years; ++y)
      for (int m = 1; m <= 12; ++m)
        if (fast.flags(s, y, m) != plain.flags(s, y, m)) {
          out << "station " << s << " month " << 12 * (y - 1) + m << " flag " << fast.flags(s, y, m) << " vs "
              << plain.flags(s, y, m) << "; ";
          return out.str();
        }
    if (fast.shorts.short_break_count(s) != plain.shorts.short_break_count(s)) {
      out << "station " << s << " short breaks " << fast.shorts.short_break_count(s) << " vs "
          << plain.shorts.short_break_count(s) << "; ";
      return out.str();
    }
    for (int i = 1; i <= kShortBreaks; ++i) {
      if (fast.shorts.short_break_position(s, i) != plain.shorts.short_break_position(s, i) ||
          !same_bits(fast.shorts.short_break_size(s, i), plain.shorts.short_break_size(s, i)) ||
          fast.shorts.short_break_section(s, i) != plain.shorts.short_break_section(s, i)) {
        out << "station " << s << " entry " << i << ": " << fast.shorts.short_break_position(s, i) << " "
            << fast.shorts.short_break_size(s, i) << " " << fast.shorts.short_break_section(s, i) << " vs "
            << plain.shorts.short_break_position(s, i) << " " << plain.shorts.short_break_size(s, i) << " "
            << plain.shorts.short_break_section(s, i) << "; ";
        return out.str();
      }
    }
  }
  return out.str();
}

TEST(ReferenceChecks, ShortTermSearchMatchesThePlainSearch) {
  test::ScratchDir dir;  // a crowded station may end the run with its message
  int edges = 0, raised_to_6 = 0, raised_to_7 = 0;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    const ShortTermCase c = make_short_term_case(seed);
    const ShortTermResult fast = run_short_term(c, outlpl);
    const ShortTermResult plain = run_short_term(c, test::reference_outlpl);
    const std::string difference = short_term_difference(c, fast, plain);
    EXPECT_EQ(difference, "") << "seed " << seed;
    if (plain.status != -1) continue;
    for (int s = 1; s <= c.stations; ++s) {
      edges += plain.shorts.short_break_count(s);
      for (int y = 1; y <= c.years; ++y)
        for (int m = 1; m <= 12; ++m) {
          if (plain.flags(s, y, m) == c.flags(s, y, m)) continue;
          raised_to_6 += plain.flags(s, y, m) == 6;
          raised_to_7 += plain.flags(s, y, m) == 7;
        }
    }
  }
  // The generated networks do hold stretches of every kind.
  EXPECT_GT(edges, 400);
  EXPECT_GT(raised_to_6, 1000);
  EXPECT_GT(raised_to_7, 50);
}

// Stations over 200 years, station s with counts[s - 1] five-month stretches
// 25 months apart, and when asked a weaker one at its start; a low threshold
// finds them all, which fills the short break list to its end or past it.
ShortTermCase full_list_network(const std::vector<int>& counts, bool start_stretch) {
  const int n = static_cast<int>(counts.size());
  ShortTermCase c;
  c.stations = n;
  c.years = 200;
  c.quality.reset(dim(n));
  c.period_start.reset(dim(n));
  c.period_end.reset(dim(n));
  c.sections.reset(n);
  c.relative.reset(n, 200, kElements);
  c.flags.reset(dim(n), dim(200), dim(12));
  c.flags.fill(2);
  for (int s = 1; s <= n; ++s) {
    c.quality(s) = 10;
    c.period_start(s) = 1;
    c.period_end(s) = 200;
    c.sections.section_count(s) = 1;
    c.sections.section_first(s, 1) = 1;
    c.sections.section_last(s, 1) = 200;
    c.relative.reserve(s, 1);
    Noise noise(90 + s);
    std::vector<float> x(2400);
    for (float& v : x) v = noise(0.2f);
    for (int i = 0; i < counts[s - 1]; ++i)
      for (int l = 29 + 25 * i; l < 34 + 25 * i; ++l) x[l] += 2.5f;
    if (start_stretch)
      for (int l = 0; l < 5; ++l) x[l] += 2.0f;
    for (int l = 0; l < 2400; ++l) c.relative(s, 1, l / 12 + 1, l % 12 + 1) = x[l];
  }
  c.tuning.short_ih_threshold = 6.0f;
  return c;
}

ShortTermCase full_list_case(int count, bool start_stretch) { return full_list_network({count}, start_stretch); }

TEST(ReferenceChecks, ShortTermSearchMatchesWhenTheShortBreakListFills) {
  test::ScratchDir dir;
  const struct {
    int count;
    bool start_stretch;
    int status;
  } cases[] = {{89, false, -1}, {90, false, -1}, {91, false, 1}, {89, true, -1}, {90, true, 1}};
  for (const auto& k : cases) {
    const ShortTermCase c = full_list_case(k.count, k.start_stretch);
    const ShortTermResult fast = run_short_term(c, outlpl);
    const ShortTermResult plain = run_short_term(c, test::reference_outlpl);
    EXPECT_EQ(plain.status, k.status) << k.count << " " << k.start_stretch;
    EXPECT_EQ(short_term_difference(c, fast, plain), "") << k.count << " " << k.start_stretch;
  }
}

// The stations are searched on several threads: whatever their count, the
// lists of a run that goes on are those of the plain search, and a run in
// which several lists overflow is stopped with the first of them.
TEST(ReferenceChecks, ShortTermSearchIsTheSameOnAnyThreadCount) {
  test::ScratchDir dir;
  std::vector<ShortTermCase> networks;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    ShortTermCase c = make_short_term_case(seed);
    if (c.stations > 1) networks.push_back(std::move(c));
  }
  const struct {
    std::vector<int> counts;
    int status;
    int stopped_at;
  } full_lists[] = {{{91, 91, 10}, 1, 1}, {{10, 91, 40, 91}, 1, 2}, {{89, 10, 90, 20, 5}, -1, 0}};
  for (const auto& k : full_lists) networks.push_back(full_list_network(k.counts, false));

  std::vector<ShortTermResult> plain;
  for (const ShortTermCase& c : networks) plain.push_back(run_short_term(c, test::reference_outlpl));
  for (std::size_t i = 0; i < std::size(full_lists); ++i) {
    const ShortTermResult& r = plain[networks.size() - std::size(full_lists) + i];
    EXPECT_EQ(r.status, full_lists[i].status) << i;
    if (full_lists[i].stopped_at > 0) {
      EXPECT_EQ(r.message, "  Too many short-term IHs (?) in series:  " + std::to_string(full_lists[i].stopped_at) + "\n");
    }
  }
  for (int threads : {1, 2, 3, 8}) {
    set_linsys_threads(threads);
    for (std::size_t i = 0; i < networks.size(); ++i)
      EXPECT_EQ(short_term_difference(networks[i], run_short_term(networks[i], outlpl), plain[i]), "")
          << "threads " << threads << " network " << i;
  }
  set_linsys_threads(0);
}

// -------------------------------------------------------------- section search

// A network for the section search: grades, periods and a symmetric table of
// squared correlations.
struct SectionCase {
  int stations = 0;
  int years = 0;
  IntVector quality, first, last;
  RealTable weights;
};

// Weights near and at the thresholds of the coherence classes (the squares
// as relatin forms them in 32 bits), and below the reference floor.
float draw_weight(Draw& d) {
  const float at[] = {0.4f * 0.4f, 0.48f * 0.48f, 0.6f * 0.6f, 1.0f};
  const int kind = d.between(1, 100);
  if (kind <= 10) return d.one_of(at);
  if (kind <= 25) return d.uniform(0.0f, 0.16f);
  const float r = d.uniform(0.38f, 0.97f);
  return r * r;
}

// Families of networks: periods at random; staggered short periods that
// give many fill-in sets; a candidate span with a poorly covered stretch in
// the middle; few grade-10 stations so grade-4 and grade-2 ones are drawn in;
// a start-year scan that steps one year at a time past 80 sections, some
// with a much heavier set late on that no widening dominates.
SectionCase make_section_case(std::uint32_t seed) {
  Draw d(seed);
  SectionCase c;
  const int family = static_cast<int>(seed % 5);
  if (family == 4) {
    c.years = d.between(100, 200);
    c.stations = std::min(99, c.years - 9 + 6 + 5);
  } else {
    c.years = family == 1 ? d.between(140, 200) : d.between(20, 200);
    c.stations = family == 1 ? d.between(60, 99) : d.between(5, 60);
  }
  const int n = c.stations;
  c.quality.reset(dim(n));
  c.first.reset(dim(n));
  c.last.reset(dim(n));
  c.weights.reset(dim(n), dim(n));
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) c.weights(i, j) = c.weights(j, i) = draw_weight(d);

  if (family == 4) {
    // Station 1 spans the run; stations 2..6 span it too and keep every start
    // year coherent; each later station covers exactly the ten years from its
    // own start year, so each set ends nine years after its start year and
    // the scan steps on by one year; the last five (when heavy) share one late
    // ten-year stretch.
    const bool heavy = d.chance(60);
    const int heavy_start = d.between(std::min(c.years - 9, 90), c.years - 9);
    for (int j = 1; j <= n; ++j) {
      c.quality(j) = j <= 6 || d.chance(85) ? 10 : d.one_of({4, 2});
      if (j <= 6) {
        c.first(j) = 1;
        c.last(j) = c.years;
        if (j > 1) c.weights(1, j) = c.weights(j, 1) = d.uniform(0.2f, 0.3f);
      } else if (heavy && j > n - 5) {
        c.first(j) = heavy_start;
        c.last(j) = heavy_start + 9;
        c.weights(1, j) = c.weights(j, 1) = 0.8f;
      } else {
        c.first(j) = std::min(c.years - 9, j - 6);
        c.last(j) = c.first(j) + 9;
        c.weights(1, j) = c.weights(j, 1) = d.uniform(0.17f, 0.9f);
      }
    }
    return c;
  }

  const int grades[] = {10, 10, 10, 10, 10, 10, 4, 4, 2, 2, 8, 6, 0, 9, 5, 3, -1};
  const int sparse_grades[] = {10, 10, 4, 4, 4, 2, 2, 2, 8, 6};
  const int gap_first = d.between(5, std::max(5, c.years - 25)), gap_last = gap_first + d.between(3, 15);
  for (int j = 1; j <= n; ++j) {
    c.quality(j) = family == 3 ? d.one_of(sparse_grades) : d.one_of(grades);
    int from, to;
    if (family == 1) {
      // Short periods, one starting about every year.
      from = std::min(c.years - 9, 1 + (j - 1) * (c.years - 10) / n + d.between(0, 1));
      to = std::min(c.years, from + d.between(9, 25));
      if (j % 9 == 0) {
        from = 1;
        to = c.years;  // a few long series, the candidates with many sections
      }
    } else if (family == 2 && d.chance(80)) {
      // Most stations end before the gap or start after it.
      if (d.chance(50)) {
        from = d.between(1, std::max(1, gap_first - 10));
        to = std::min(c.years, std::max(from + 9, gap_first + d.between(0, 4)));
      } else {
        to = c.years - d.between(0, 5);
        from = std::max(1, std::min(to - 9, gap_last - d.between(0, 4)));
      }
      if (d.chance(15)) {
        from = 1;
        to = c.years;
      }
    } else {
      from = d.chance(30) ? 1 : d.between(1, c.years - 9);
      to = d.chance(30) ? c.years : d.between(std::min(c.years, from + 5), c.years);
    }
    c.first(j) = from;
    c.last(j) = to;
  }
  return c;
}

std::string section_difference(int n, const FoundSections& fast, const FoundSections& plain) {
  std::ostringstream out;
  if (fast.count != plain.count) out << "count " << fast.count << " vs " << plain.count << "; ";
  if (fast.early != plain.early) out << "early_sections_dropped " << fast.early << " vs " << plain.early << "; ";
  for (int k = 1; k <= kMaxSections; ++k) {
    if (fast.first(k) != plain.first(k) || fast.last(k) != plain.last(k) ||
        !same_bits(fast.weight(k), plain.weight(k))) {
      out << "section " << k << ": " << fast.first(k) << ".." << fast.last(k) << " " << fast.weight(k) << " vs "
          << plain.first(k) << ".." << plain.last(k) << " " << plain.weight(k) << "; ";
      return out.str();
    }
    for (int j = 1; j <= n; ++j)
      if (fast.members(k, j) != plain.members(k, j)) {
        out << "section " << k << " member " << j << "; ";
        return out.str();
      }
  }
  return out.str();
}

TEST(ReferenceChecks, SectionSearchMatchesThePlainSearch) {
  // Every station is a candidate in turn, as in a pass over the network, so
  // the marks of grade-4 and grade-2 stations that one candidate draws in are
  // seen by the next ones.
  int crowded = 0, restarted = 0, widest = 0, dropped = 0, drawn_in = 0, lowered = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    const SectionCase c = make_section_case(seed);
    const int n = c.stations;
    IntVector fast_quality = c.quality.clone();
    IntVector plain_quality = c.quality.clone();
    for (int q = 1; q <= n; ++q) {
      if (c.quality(q) == 0) continue;
      RealVector weights(dim(n));
      for (int j = 1; j <= n; ++j) weights(j) = c.weights(q, j);
      FoundSections fast(n), plain(n);
      int widening = -1;
      relatin(n, c.years, q, fast_quality, c.first, c.last, weights, fast.first, fast.last, fast.weight,
              fast.members, fast.count, SectionSearch{}, fast.early);
      test::reference_relatin(n, c.years, q, plain_quality, c.first, c.last, weights, plain.first, plain.last,
                              plain.weight, plain.members, plain.count, SectionSearch{}, plain.early, &widening);
      const std::string difference = section_difference(n, fast, plain);
      ASSERT_EQ(difference, "") << "seed " << seed << " candidate " << q;
      for (int j = 1; j <= n; ++j) ASSERT_EQ(fast_quality(j), plain_quality(j)) << "seed " << seed << " " << j;

      crowded += plain.count == kMaxSections;
      restarted += widening > 0;
      widest += widening == c.years;
      dropped += plain.early;
      lowered += plain.count == 0;
    }
    for (int j = 1; j <= n; ++j) drawn_in += plain_quality(j) != c.quality(j) && plain_quality(j) >= 6;
  }
  // The families reach the paths they are meant for.
  EXPECT_GT(crowded, 0);
  EXPECT_GT(restarted, 0);
  EXPECT_GT(widest, 0);
  EXPECT_GT(dropped, 0);
  EXPECT_GT(drawn_in, 0);
  EXPECT_GT(lowered, 0);
}

}  // namespace
}  // namespace homog
