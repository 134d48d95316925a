// The network ANOVAs against their plain versions, bit for bit, on generated
// networks: staggered homogenised periods, 0 to 5 breaks per station (some in
// December, some a month apart), stations not homogenised and stations
// without a period, periods that start before the homogenised period, missing
// months in the year before the period, tiny and large steps, every mode.
// Every output array is filled with the same garbage on both sides first, so
// a cell written by one side only shows as well. The monthly ANOVAs are
// compared in both forms: level and amplitude, and the level alone with its
// break test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core.h"
#include "dailyprec.h"
#include "dailytmin.h"
#include "leave_one_out_slices.h"
#include "monthly_model.h"
#include "reference_anova.h"
#include "support.h"

namespace homog {
namespace {

// Source of the generated data. It turns raw std::mt19937 output into numbers itself, so one seed
// gives the same sequence of draws on each run and with another standard library. The number and
// order of calls decide the data that follow: one extra draw anywhere changes the rest of that
// network.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : engine_(seed) {}
  // Both ends are included: uniform(0, 5) takes the remainder modulo 6 and gives 0 to 5. An empty
  // or one-value range returns lo without using a draw, so callers that need a value inside their
  // range must keep hi >= lo themselves.
  int uniform(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(engine_() % (hi - lo + 1)); }
  // The shift leaves 24 bits, which a float holds exactly, and 16777216 is 2^24, so the fraction
  // lies in [0, 1). That makes chance(0) false and chance(1) true without exception.
  float real(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(engine_() >> 8) / 16777216.0f; }
  bool chance(float p) { return real(0.0f, 1.0f) < p; }
  // Takes two draws, first the sign and then the magnitude. With lo = 0 the result spreads over
  // -hi to hi; with lo > 0 it leaves a gap around zero, so a step drawn this way has a least size.
  float signed_real(float lo, float hi) { return chance(0.5f) ? real(lo, hi) : -real(lo, hi); }

 private:
  std::mt19937 engine_;
};

// The example table, read once.
const RealVector& significance_table() {
  // Built on the first call and kept until the program ends, so the references that the generated
  // networks hold to it stay valid when those networks are returned by value.
  static const RealVector table = [] {
    RealVector t(dim(200));
    std::istringstream in(test::example_attab());
    for (int i = 1; i <= 200; ++i) in >> t(i);
    return t;
  }();
  return table;
}

// Overwrites the whole array in storage order and takes one draw per cell. Two arrays get the same
// garbage only if their generators have the same seed and have filled the same arrays in the same
// order. For an integer array the cast drops the fraction.
template <class T, int R>
void fill_garbage(Array<T, R>& a, Rng& rng) {
  for (std::size_t i = 0; i < a.size(); ++i) a.data()[i] = static_cast<T>(rng.real(-50.0f, 50.0f));
}

void fill_garbage(SectionSeries& a, Rng& rng) {
  // The number of sections differs from station to station, so the loops go through the index
  // operator up to each station's own capacity. Room must be reserved before this call, or the
  // garbage will not cover it.
  for (int s = 1; s <= a.station_count(); ++s)
    for (int k = 1; k <= a.capacity(s); ++k)
      for (int y = 1; y <= a.year_count(); ++y)
        for (int e = 1; e <= a.element_count(); ++e) a(s, k, y, e) = rng.real(-50.0f, 50.0f);
}

// Stricter than ==: 0.0 and -0.0 count as different, while two NaNs with the same bits count as
// equal, so a cell that is NaN on both sides is no difference.
template <class T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Empty when both arrays hold the same bits; else the count of differing
// cells and the first few with their indices.
template <class T, int R>
std::string differences(const Array<T, R>& system, const Array<T, R>& plain) {
  if (system.size() != plain.size()) return "different extents";
  int count = 0;
  std::ostringstream out;
  // Nine significant digits tell any two different floats apart, so cells that differ in the last
  // bit do not print as the same number.
  out.precision(9);
  for (std::size_t i = 0; i < system.size(); ++i) {
    if (same_bits(system.data()[i], plain.data()[i])) continue;
    if (++count <= 4) {
      std::size_t rest = i;
      int index[R];
      // Turns the storage offset back into indices; the last dimension runs fastest, so it is
      // split off first. With extents 3 x 4 and lower bounds 1, offset 6 gives 6 % 4 = 2, hence
      // index 3, then 6 / 4 = 1, hence index 2: cell (2,3).
      for (int d = R - 1; d >= 0; --d) {
        index[d] = system.lo(d) + static_cast<int>(rest % system.extent(d));
        rest /= system.extent(d);
      }
      out << " (";
      for (int d = 0; d < R; ++d) out << (d ? "," : "") << index[d];
      out << ") " << system.data()[i] << " vs " << plain.data()[i] << ";";
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " cells differ:" + out.str();
}

// Same report for the section series, whose room varies by station. The rooms are compared before
// the cells, because the loops index both sides up to the capacity of the first. The counter sits
// behind the &&, so it rises for differing cells alone and the first four are printed.
std::string differences(const SectionSeries& system, const SectionSeries& plain) {
  int count = 0;
  std::ostringstream out;
  out.precision(9);
  for (int s = 1; s <= system.station_count(); ++s) {
    if (system.capacity(s) != plain.capacity(s)) return "different room for station " + std::to_string(s);
    for (int k = 1; k <= system.capacity(s); ++k)
      for (int y = 1; y <= system.year_count(); ++y)
        for (int e = 1; e <= system.element_count(); ++e)
          if (!same_bits(system(s, k, y, e), plain(s, k, y, e)) && ++count <= 4)
            out << " (" << s << "," << k << "," << y << "," << e << ") " << system(s, k, y, e) << " vs "
                << plain(s, k, y, e) << ";";
  }
  if (count == 0) return {};
  return std::to_string(count) + " cells differ:" + out.str();
}

// Ranges of the number of stations and of years of the generated networks.
struct NetworkSize {
  // Both ends of each range are included. draw_periods needs at least 3 stations for its full
  // ones. It also needs at least 17 years: the network period can shrink to 5..Y-3, and a
  // staggered period of ten years must still fit, as 5..14 does for Y = 17.
  int min_stations, max_stations, min_years, max_years;
};
constexpr NetworkSize kSmall{4, 12, 24, 75};

// The network years and every station's periods.
struct NetworkPeriods {
  // Vectors are indexed by station from 1. homog_end 0 marks a station that is not homogenised,
  // and period_end 0 one without a period; the matching start is then Y, so a loop from start to
  // end does nothing.
  int S = 0, Y = 0, network_start = 1, network_end = 0;
  IntVector period_start, period_end, homog_start, homog_end;
};

// Three stations cover the network years; the others have homogenised periods
// of at least ten years inside them, or are not homogenised, or have no
// period. Applicable periods often start before the homogenised period.
void draw_periods(Rng& rng, const NetworkSize& size, NetworkPeriods& net) {
  const int S = net.S = rng.uniform(size.min_stations, size.max_stations);
  const int Y = net.Y = rng.uniform(size.min_years, size.max_years);
  net.network_start = rng.chance(0.5f) ? 1 : rng.uniform(2, 5);
  net.network_end = rng.chance(0.5f) ? Y : Y - rng.uniform(1, 3);
  for (IntVector* v : {&net.period_start, &net.period_end, &net.homog_start, &net.homog_end}) v->reset(dim(S));

  enum class Role { full, staggered, not_homogenised, no_period };
  std::vector<Role> roles(S, Role::staggered);
  // Three full stations keep the network years covered whatever the others draw. They stand first
  // here only until the shuffle below, so no test may rely on their station numbers.
  roles[0] = roles[1] = roles[2] = Role::full;
  for (int i = 3; i < S; ++i) {
    const float u = rng.real(0.0f, 1.0f);
    // About 60 percent of the remaining stations are staggered, 20 percent have a period but are
    // not homogenised, and 20 percent have no period.
    roles[i] = u < 0.6f ? Role::staggered : u < 0.8f ? Role::not_homogenised : Role::no_period;
  }
  // The shuffle runs on an engine of its own, seeded with one draw. It therefore moves rng on by a
  // single step however many stations there are, and the draws after it do not depend on how the
  // library shuffles.
  std::shuffle(roles.begin(), roles.end(), std::mt19937(static_cast<std::uint32_t>(rng.uniform(0, 1 << 30))));

  for (int s = 1; s <= S; ++s) {
    // Defaults for a station without a period; the cases below overwrite just what their role has.
    // not_homogenised sets the applicable period and leaves the homogenised one empty.
    int ps = Y, pe = 0, hs = Y, he = 0;
    switch (roles[s - 1]) {
      case Role::no_period:
        break;
      case Role::not_homogenised:
        ps = rng.uniform(1, Y - 10);
        pe = rng.uniform(ps + 5, Y);
        break;
      case Role::full:
      case Role::staggered:
        if (roles[s - 1] == Role::full) {
          hs = net.network_start;
          he = net.network_end;
        } else {
          // Stopping nine years before network_end leaves room for he >= hs + 9, ten years with
          // both ends counted. With a network period of 5..14 the one possible choice is hs = 5,
          // he = 14.
          hs = rng.uniform(net.network_start, net.network_end - 9);
          he = rng.chance(0.4f) ? net.network_end : rng.uniform(hs + 9, net.network_end);
        }
        // The applicable period contains the homogenised one. In about 65 percent of the cases its
        // start is moved back by 1 to 9 years, cut off at year 1, and those earlier years are
        // where corrections are carried before homog_start. When hs is 1 there is nothing to move
        // into.
        ps = rng.chance(0.35f) ? hs : std::max(1, hs - rng.uniform(1, 9));
        pe = rng.chance(0.5f) ? he : rng.uniform(he, Y);
        break;
    }
    net.period_start(s) = ps;
    net.period_end(s) = pe;
    net.homog_start(s) = hs;
    net.homog_end(s) = he;
  }
}

// Steps of one network: tiny ones (the breaks fail, no extension), large ones
// (most breaks pass), or either.
float step_size(Rng& rng, int scale) {
  // Scale 0 gives tiny steps, scale 1 large ones, and scale 2 picks per step between tiny and a
  // wide range from 0.15 to 1.6. The extra draw for that choice is made under scale 2 alone.
  if (scale == 0 || (scale == 2 && rng.chance(0.5f))) return rng.signed_real(0.005f, 0.08f);
  return scale == 1 ? rng.signed_real(0.6f, 1.6f) : rng.signed_real(0.15f, 1.6f);
}

// ------------------------------------------------------ monthly networks

struct MonthlyNetwork : NetworkPeriods {
  WorkingBreaks breaks;
  StationYearTable input;
  MonthFlags flags;
  ReferenceSections sections;
  SectionSeries relative;
  RealTable section_sd;  // what a pass in mode 3 left
  SeasonalTables seasonal = build_seasonal_tables();
  // A reference to the shared table, not a copy. It also means that a MonthlyNetwork can be
  // constructed from another but not assigned to.
  const RealVector& table = significance_table();
};

// Builds everything a monthly ANOVA takes as input from one seed: periods, break lists, sections,
// values, flags and relative series. The steps added to the values sit at the listed breaks, so
// large steps are real shifts that a break test can find.
MonthlyNetwork make_monthly_network(std::uint32_t seed, const NetworkSize& size = kSmall) {
  Rng rng(seed);
  MonthlyNetwork net;
  draw_periods(rng, size, net);
  const int S = net.S, Y = net.Y;
  net.breaks.reset(S);
  net.input.reset(dim(S), dim(Y), dim(14));
  net.flags.reset(dim(S), dim(Y), dim(12));
  net.sections.reset(S);
  net.relative.reset(S, Y, 14);
  net.section_sd.reset(dim(S), dim(kMaxSections));
  // The loop below writes columns 1 to 12, so columns 13 and 14 keep this garbage. Both sides read
  // the same input, and one that used those columns differently from the other would show a
  // difference.
  fill_garbage(net.input, rng);
  for (int s = 1; s <= S; ++s)
    for (int g = 1; g <= kMaxSections; ++g) net.section_sd(s, g) = rng.real(0.05f, 0.9f);

  const int scale = rng.uniform(0, 2);
  // One value per month, shared by all stations of the network, so that they have a common signal
  // from which their breaks stand out.
  std::vector<float> climate(static_cast<std::size_t>(Y) * 12);
  for (float& c : climate) c = rng.real(-1.5f, 1.5f);
  for (int s = 1; s <= S; ++s) {
    const int ps = net.period_start(s), pe = net.period_end(s), hs = net.homog_start(s), he = net.homog_end(s);

    // Break positions (month index, the last month before the shift) strictly
    // between the start entry and the closing entry.
    std::vector<int> positions;
    if (he != 0) {
      // The start entry is month (hs - 1) * 12 and the closing entry he * 12; these bounds keep
      // the breaks between them. For hs = 3 and he = 12 the entries are 24 and 144, and breaks may
      // fall in 25 to 143.
      const int first = (hs - 1) * 12 + 1, last = he * 12 - 1;
      const int wanted = rng.uniform(0, 5);
      for (int b = 0; b < wanted; ++b) {
        int q = rng.uniform(first, last);
        // Rounds up to December of the same year: 25 becomes 36, and 36 stays. The check against
        // last refuses the December of the closing year, which is the closing entry itself.
        if (rng.chance(0.25f) && (q + 11) / 12 * 12 <= last) q = (q + 11) / 12 * 12;  // a December
        positions.push_back(q);
        if (scale != 1 && rng.chance(0.15f) && q + 1 <= last) positions.push_back(q + 1);  // a one-month segment
      }
      std::sort(positions.begin(), positions.end());
      // Lists must rise strictly, as two breaks in one month would enclose a segment without
      // months. Removing duplicates can leave fewer breaks than wanted.
      positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
      // The extra one-month breaks can bring the list above five; the earliest five are kept.
      if (positions.size() > 5) positions.resize(5);
    }
    // -1 says not homogenised, whereas 0 is a homogenised station without breaks, which still has
    // its start and closing entries in slots 0 and 1.
    const int count = he == 0 ? -1 : static_cast<int>(positions.size());
    net.breaks.break_count(s) = count;
    std::vector<float> level_step(positions.size()), amplitude_step(positions.size());
    if (count >= 0) {
      // Slot 0 is the December before the homogenised period, so the first segment starts in
      // January of hs. For hs = 1 this is year 0, which lies outside the data tables and must not
      // be used to index them.
      net.breaks.break_year(s, 0) = hs - 1;
      net.breaks.break_month(s, 0) = 12;
      const int sections = rng.uniform(1, 3);
      net.sections.section_count(s) = sections;
      for (int g = 1; g <= sections; ++g) {
        net.sections.section_first(s, g) = rng.uniform(ps, pe - 3);
        // A section covers at least three years, all within the applicable period. The range is
        // not empty, because a homogenised station has an applicable period of ten years or more.
        net.sections.section_last(s, g) = rng.uniform(net.sections.section_first(s, g) + 2, pe);
      }
      for (int b = 1; b <= count; ++b) {
        const int q = positions[b - 1];
        // Month index to year and month: 36 gives year 3, month 12, and 37 gives year 4, month 1.
        // Subtracting 1 first is what keeps December in its own year.
        net.breaks.break_year(s, b) = (q - 1) / 12 + 1;
        net.breaks.break_month(s, b) = (q - 1) % 12 + 1;
        net.breaks.break_section(s, b) = rng.uniform(1, sections);
        level_step[b - 1] = step_size(rng, scale);
        // About 40 percent of the breaks shift the level but leave the seasonal amplitude alone.
        amplitude_step[b - 1] = rng.chance(0.6f) ? step_size(rng, scale) : 0.0f;
      }
      net.breaks.break_year(s, count + 1) = he;
      net.breaks.break_month(s, count + 1) = 12;
      // Room for the sections has to exist before the loop over years and months writes the
      // relative series.
      net.relative.reserve(s, sections);
    }

    const float offset = rng.real(-1.0f, 1.0f);
    const float noise = rng.real(0.05f, scale == 1 ? 0.25f : 0.7f);
    for (int y = 1; y <= Y; ++y)
      for (int m = 1; m <= 12; ++m) {
        const int q = (y - 1) * 12 + m;
        float level = 0.0f, amplitude = 0.0f;
        for (std::size_t b = 0; b < positions.size(); ++b)
          if (q > positions[b]) {
            level += level_step[b];
            amplitude += amplitude_step[b];
          }
        net.input(s, y, m) = climate[q - 1] + offset + level + amplitude * net.seasonal.seasonal_profile(m) +
                             rng.signed_real(0.0f, noise);
        // Flag 1 stands inside the applicable period and 10 outside it. A fifth of the inner
        // months then get a flag from 2 to 8 and a fifth of the outer ones 9, so that both groups
        // hold mixed flags.
        int flag = y >= ps && y <= pe ? 1 : 10;
        if (flag == 1 && rng.chance(0.2f)) flag = rng.uniform(2, 8);
        if (flag == 10 && rng.chance(0.2f)) flag = 9;
        net.flags(s, y, m) = flag;
        for (int g = 1; g <= net.sections.section_count(s); ++g)
          net.relative(s, g, y, m) = level + rng.signed_real(0.0f, rng.chance(0.1f) ? 0.0f : noise);
      }
    // The year before the period: missing months at random places, or from
    // December back; now and then a flag that disagrees with the value.
    if (ps > 1) {
      const int y = ps - 1;
      const int missing = rng.uniform(0, 7);
      const bool from_december = rng.chance(0.4f);
      // Clears the random flags of this year first, so that the number of months marked 9 is set
      // by the draws below. Months drawn at random may repeat and then give fewer distinct gaps;
      // from December back, seven gaps cover months 12 to 6.
      for (int m = 1; m <= 12; ++m) net.flags(s, y, m) = 10;
      for (int k = 0; k < missing; ++k) {
        const int m = from_december ? 12 - k : rng.uniform(1, 12);
        net.flags(s, y, m) = 9;
        net.input(s, y, m) = -999.9f;
      }
      // These two lines change the flag without the value, or the value without the flag, so a
      // difference between the sides in which of the two they consult can show.
      if (rng.chance(0.1f)) net.flags(s, y, rng.uniform(1, 12)) = 9;
      if (rng.chance(0.1f)) net.input(s, y, rng.uniform(1, 12)) = -99.5f;
    }
  }
  return net;
}

// The outputs of one anova1 call and one anova2 call.
struct MonthlyOutputs {
  StationYearTable level_corrected_series, homogenised_series;
  SectionSeries level_corrected_relative_series, homogenised_relative_series;
  MonthFlags flags;
  Array<float, 3> level_correction, amplitude_correction;
  RealTable level_jump, break_sd, section_sd, amplitude_jump, break_score;
  IntTable break_keep;
  int level_end = -1, amplitude_end = -1;  // run end status, -1 when none
  int anova_mode = 0;

  // Two objects built from the same network and seed start with identical bits, because the fills
  // run in a fixed order on a generator of their own. A new output field needs a fill here too, or
  // its unwritten cells hold nothing to tell them by.
  MonthlyOutputs(const MonthlyNetwork& net, std::uint32_t seed) {
    Rng rng(seed);
    const int S = net.S, Y = net.Y;
    level_corrected_series.reset(dim(S), dim(Y), dim(14));
    homogenised_series.reset(dim(S), dim(Y), dim(14));
    level_corrected_relative_series.reset(S, Y, 14);
    homogenised_relative_series.reset(S, Y, 14);
    for (int s = 1; s <= S; ++s)
      if (net.breaks.break_count(s) >= 0) {
        // Reserved before the fills below, which go as far as each station's capacity.
        level_corrected_relative_series.reserve(s, net.sections.section_count(s));
        homogenised_relative_series.reserve(s, net.sections.section_count(s));
      }
    // Flags and section_sd are read by the passes as well as changed, so they start as copies of
    // the network's values and not as garbage. The clones also keep the two sides, and the three
    // modes, from seeing each other's changes.
    flags = net.flags.clone();
    level_correction.reset(dim(S), dim(Y), dim(12));
    amplitude_correction.reset(dim(S), dim(Y), dim(12));
    level_jump.reset(dim(S), dim(kBreakSlots));
    break_sd.reset(dim(S), dim(kBreakSlots));
    amplitude_jump.reset(dim(S), dim(kBreakSlots));
    break_score.reset(dim(S), dim(kBreakSlots));
    break_keep.reset(dim(S), dim(kBreakSlots));
    section_sd = net.section_sd.clone();
    fill_garbage(level_corrected_series, rng);
    fill_garbage(homogenised_series, rng);
    fill_garbage(level_corrected_relative_series, rng);
    fill_garbage(homogenised_relative_series, rng);
    fill_garbage(level_correction, rng);
    fill_garbage(amplitude_correction, rng);
    fill_garbage(level_jump, rng);
    fill_garbage(break_sd, rng);
    fill_garbage(amplitude_jump, rng);
    fill_garbage(break_score, rng);
    fill_garbage(break_keep, rng);
  }
};

// Runs the level pass, system or plain, through one argument list, so the two calls cannot drift
// apart. level_end keeps the status if the pass ends the run, and stays at -1 otherwise. Here the
// mode goes in as a plain value.
template <class Level>
void run_level(const MonthlyNetwork& net, MonthlyOutputs& out, int mode, Level level) {
  out.level_end = test::run_until_end([&] {
    level(net.S, net.Y, net.network_start, net.network_end, net.period_start, net.period_end, net.homog_start,
          net.homog_end, net.breaks, net.input, out.level_corrected_series, net.sections, net.relative,
          out.level_corrected_relative_series, out.flags, out.level_correction, out.level_jump, out.break_sd,
          out.section_sd, mode);
  });
}

// The amplitude pass on the level pass of `level` (the system's, so that both
// sides start from the same values).
template <class Amplitude>
void run_amplitude(const MonthlyNetwork& net, const MonthlyOutputs& level, MonthlyOutputs& out, int mode,
                   Amplitude amplitude) {
  // The pass gets the mode through this field and can change it: a failing break turns 3 into 4.
  // It must be set again before each run.
  out.anova_mode = mode;
  out.amplitude_end = test::run_until_end([&] {
    amplitude(net.S, net.Y, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
              net.breaks, level.level_corrected_series, out.homogenised_series, net.sections,
              level.level_corrected_relative_series, out.homogenised_relative_series, out.amplitude_correction,
              level.level_jump, out.amplitude_jump, out.break_keep, out.break_score, level.break_sd,
              out.anova_mode, net.table, net.seasonal, 2.236068f);
  });
}

// Counterpart of the two functions above for the pass that does level and break test in one. Its
// station series goes to homogenised_series, while level_corrected_series and the amplitude fields
// keep their garbage. The mode comes back through out.anova_mode.
template <class LevelOnly>
void run_level_only(const MonthlyNetwork& net, MonthlyOutputs& out, int mode, LevelOnly level_only) {
  out.anova_mode = mode;
  out.level_end = test::run_until_end([&] {
    level_only(net.S, net.Y, net.network_start, net.network_end, net.period_start, net.period_end, net.homog_start,
               net.homog_end, net.breaks, net.input, out.homogenised_series, net.sections, net.relative,
               out.level_corrected_relative_series, out.flags, out.break_score, out.break_keep,
               out.level_correction, out.level_jump, out.section_sd, net.table, out.anova_mode);
  });
}

// The monthly ANOVAs compared: the level and then the amplitude pass of the
// mean and maximum temperature, or the level-only pass with its break test of
// the minimum temperature.
enum class Form { level_and_amplitude, level_only };

// What the generated cases reached, to see that they exercise the paths.
struct Reach {
  int extended = 0;         // a correction carried before homog_start
  int walk_stopped = 0;     // a walk that met a fourth missing month
  int passed = 0, failed = 0;  // evaluation passes without and with a failing break
  int stopped = 0;          // systems without a usable pivot
};

// Counts the extended corrections and the walks that met a fourth missing month.
void count_reach(const MonthlyNetwork& net, const MonthlyOutputs& plain, Reach& reach) {
  for (int s = 1; s <= net.S; ++s) {
    // Stations without earlier years are skipped. The test also ensures that homog_start - 1 is at
    // least 1, so the index in the next line is valid.
    if (net.homog_end(s) == 0 || net.period_start(s) >= net.homog_start(s)) continue;
    if (plain.level_correction(s, net.homog_start(s) - 1, 12) != 0.0f) ++reach.extended;
  }
  for (int s = 1; s <= net.S; ++s) {
    // The first condition avoids reading year 0. Stations that have a period but are not
    // homogenised do count here.
    if (net.period_start(s) <= 1 || net.period_end(s) == 0) continue;
    int missing = 0;
    // Reads the network's own flags, which the passes leave alone since they work on clones.
    for (int m = 1; m <= 12; ++m) missing += net.flags(s, net.period_start(s) - 1, m) == 9;
    if (missing > 3) ++reach.walk_stopped;
  }
}

// One pass of the level-only ANOVA on both sides; false when the run ended.
bool compare_level_only(const MonthlyNetwork& net, int mode, MonthlyOutputs& system, MonthlyOutputs& plain,
                        Reach& reach) {
  run_level_only(net, system, mode, anovau);
  run_level_only(net, plain, mode, reference::anovau);
  // EXPECT and not ASSERT in this function: a fatal assertion returns without a value, which a
  // function returning bool does not allow. The check below therefore looks at both sides before
  // going on.
  EXPECT_EQ(system.level_end, plain.level_end);
  if (system.level_end != -1 || plain.level_end != -1) {
    // After an ended run the outputs may be half written, so none is compared and the caller
    // leaves this mode out of the path counts.
    ++reach.stopped;
    return false;
  }
  EXPECT_EQ(system.anova_mode, plain.anova_mode);
  EXPECT_EQ(differences(system.homogenised_series, plain.homogenised_series), "");
  EXPECT_EQ(differences(system.level_correction, plain.level_correction), "");
  EXPECT_EQ(differences(system.level_corrected_relative_series, plain.level_corrected_relative_series), "");
  EXPECT_EQ(differences(system.flags, plain.flags), "");
  EXPECT_EQ(differences(system.level_jump, plain.level_jump), "");
  EXPECT_EQ(differences(system.section_sd, plain.section_sd), "");
  EXPECT_EQ(differences(system.break_keep, plain.break_keep), "");
  EXPECT_EQ(differences(system.break_score, plain.break_score), "");
  // Mode 2 does not evaluate breaks and is left out of both counts. For modes 3 and 4 this pass
  // reports a failing break as 5, where the amplitude pass reports it as 4.
  if (mode != 2) ++(plain.anova_mode == 5 ? reach.failed : reach.passed);
  return true;
}

// Compares both sides on one network in three modes. Each mode starts from fresh outputs, so
// nothing is handed from one to the next. The level outputs are checked before the amplitude pass
// runs. A fatal failure leaves this function alone, so the calling test has to check
// HasFatalFailure.
void compare_monthly(std::uint32_t seed, Reach& reach, Form form, const NetworkSize& size = kSmall) {
  const MonthlyNetwork net = make_monthly_network(seed, size);
  SCOPED_TRACE("network seed " + std::to_string(seed) + ", " + std::to_string(net.S) + " stations, " +
               std::to_string(net.Y) + " years");
  for (int mode : {2, 3, 4}) {
    SCOPED_TRACE("anova_mode " + std::to_string(mode));
    // The same seed on both sides, so a cell that neither side writes compares as equal, and one
    // that a single side writes as different.
    MonthlyOutputs system(net, seed + 1), plain(net, seed + 1);
    if (form == Form::level_only) {
      if (compare_level_only(net, mode, system, plain, reach)) count_reach(net, plain, reach);
      continue;
    }
    run_level(net, system, mode, anova1);
    run_level(net, plain, mode, reference::anova1);
    ASSERT_EQ(system.level_end, plain.level_end);
    if (system.level_end != -1) {
      ++reach.stopped;
      continue;
    }
    EXPECT_EQ(differences(system.level_corrected_series, plain.level_corrected_series), "");
    EXPECT_EQ(differences(system.level_correction, plain.level_correction), "");
    EXPECT_EQ(differences(system.level_corrected_relative_series, plain.level_corrected_relative_series), "");
    EXPECT_EQ(differences(system.flags, plain.flags), "");
    EXPECT_EQ(differences(system.level_jump, plain.level_jump), "");
    EXPECT_EQ(differences(system.break_sd, plain.break_sd), "");
    EXPECT_EQ(differences(system.section_sd, plain.section_sd), "");

    // Level modes 3 and 4 are both followed by amplitude mode 3, the one that evaluates the
    // breaks.
    const int amplitude_mode = mode == 2 ? 2 : 3;
    // Here `level` and `out` are the same object. That works because the pass reads the level
    // fields and writes other ones. The plain run below reads the system's level fields too, so a
    // difference found after it arises in the amplitude pass.
    run_amplitude(net, system, system, amplitude_mode, anova2);
    run_amplitude(net, system, plain, amplitude_mode, reference::anova2);
    ASSERT_EQ(system.amplitude_end, plain.amplitude_end);
    if (system.amplitude_end != -1) {
      ++reach.stopped;
      continue;
    }
    EXPECT_EQ(system.anova_mode, plain.anova_mode);
    EXPECT_EQ(differences(system.homogenised_series, plain.homogenised_series), "");
    EXPECT_EQ(differences(system.amplitude_correction, plain.amplitude_correction), "");
    EXPECT_EQ(differences(system.homogenised_relative_series, plain.homogenised_relative_series), "");
    EXPECT_EQ(differences(system.amplitude_jump, plain.amplitude_jump), "");
    EXPECT_EQ(differences(system.break_keep, plain.break_keep), "");
    EXPECT_EQ(differences(system.break_score, plain.break_score), "");

    if (amplitude_mode == 3) ++(plain.anova_mode == 4 ? reach.failed : reach.passed);
    count_reach(net, plain, reach);
  }
}

const char* form_name(Form form) { return form == Form::level_only ? "level only" : "level and amplitude"; }

TEST(ReferenceMonthlyAnova, EveryOutputMatchesThePlainVersionOnGeneratedNetworks) {
  test::ScratchDir dir;
  for (const Form form : {Form::level_and_amplitude, Form::level_only}) {
    SCOPED_TRACE(form_name(form));
    // Counted anew for each form, so the checks after the loop hold for both forms separately and
    // one cannot cover for the other.
    Reach reach;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      compare_monthly(seed * 7919u, reach, form);
      // An ASSERT inside compare_monthly returns from that function only; without this line the
      // loop would go on through the remaining seeds.
      if (HasFatalFailure()) return;
    }
    // The generator reaches the paths it is meant to reach.
    EXPECT_GT(reach.extended, 0);
    EXPECT_GT(reach.walk_stopped, 0);
    EXPECT_GT(reach.passed, 0);
    EXPECT_GT(reach.failed, 0);
  }
}

// Systems of several hundred unknowns, where the solver works in blocks and
// with several threads.
TEST(ReferenceMonthlyAnova, LargeNetworksMatchThePlainVersion) {
  test::ScratchDir dir;
  for (const Form form : {Form::level_and_amplitude, Form::level_only}) {
    SCOPED_TRACE(form_name(form));
    Reach reach;
    // Four networks suffice to compare the sides at this size; which paths they reach is not
    // checked here.
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      compare_monthly(seed * 15485863u, reach, form, NetworkSize{45, 70, 100, 160});
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ReferenceMonthlyAnova, SeasonalityIndexMatchesThePlainVersion) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    const MonthlyNetwork net = make_monthly_network(seed * 104729u);
    SCOPED_TRACE("network seed " + std::to_string(seed));
    Array<float, 3> system(dim(net.S), dim(net.Y), dim(12)), plain(dim(net.S), dim(net.Y), dim(12));
    // The system works station by station and the plain version on the whole network. The
    // comparison covers the full arrays, so the rows of stations that are not homogenised must
    // agree as well.
    for (int s = 1; s <= net.S; ++s)
      if (net.homog_end(s) != 0)
        seasonality_index(net.input, s, net.homog_start(s), net.homog_end(s), net.seasonal, system);
    reference::seasonality_index(net.S, net.Y, net.homog_start, net.homog_end, net.input, net.seasonal, plain);
    EXPECT_EQ(differences(system, plain), "");
  }
}

// ------------------------------------------------------ season networks

// The working lists of a generated network split into two seasons, the snowy
// season drawn at random (one to nine months, over the turn of the year or
// not). The season split can put two entries of a list at one month (a
// segment without months); such breaks are dropped from the network first.
struct SeasonNetwork {
  MonthlyNetwork net;
  Seasons seasons;
  WorkingBreaks season_1, season_2;
};

SeasonNetwork make_season_network(std::uint32_t seed) {
  SeasonNetwork sn{make_monthly_network(seed), {}, {}, {}};
  MonthlyNetwork& net = sn.net;
  Rng rng(seed ^ 0x5eA50Fu);
  // Drawn again until there are two seasons, since some pairs of months leave a single one.
  do {
    sn.seasons = derive_seasons(rng.uniform(1, 12), rng.uniform(1, 12));
  } while (sn.seasons.season_count != 2);

  IntTable month_list(dim(net.S), dim(0, kBreakSlots));
  IntTable list_1(dim(net.S), dim(0, kBreakSlots)), list_2(dim(net.S), dim(0, kBreakSlots));
  // Year and month to month index, the inverse of the split used for the break lists: year 3,
  // month 12 gives 36. The start entry of a period beginning in year 1 is year 0, month 12, and
  // gives 0.
  const auto position = [&](int s, int i) { return net.breaks.break_year(s, i) * 12 + net.breaks.break_month(s, i) - 12; };
  for (int s = 1; s <= net.S; ++s)
    for (int i = 0; i <= net.breaks.break_count(s) + 1 && net.breaks.break_count(s) >= 0; ++i)
      month_list(s, i) = position(s, i);
  // Splits the lists, looks for the first entry that does not rise in either season, drops one
  // break and splits again, as the split lists are then out of date. It ends because each further
  // round has one break fewer.
  for (bool clean = false; !clean;) {
    separp(net.S, net.breaks.break_count, month_list, list_1, list_2, sn.seasons.season_of_month);
    clean = true;
    for (int s = 1; s <= net.S && clean; ++s) {
      const int n = net.breaks.break_count(s);
      for (int i = 1; i <= n + 1 && clean; ++i) {
        if (list_1(s, i) > list_1(s, i - 1) && list_2(s, i) > list_2(s, i - 1)) continue;
        const int drop = i == n + 1 ? n : i;  // a break, never an end entry
        // Moves the later entries down by one, the closing entry included. With three breaks and
        // drop = 2, slots 3 and 4 go to 2 and 3. Just month_list and the count change; the years
        // and months in net.breaks stay as they were, so the season anovas must be given the
        // season lists.
        for (int f = drop; f <= n; ++f) month_list(s, f) = month_list(s, f + 1);
        net.breaks.break_count(s) = n - 1;
        clean = false;
      }
    }
  }
  for (WorkingBreaks* w : {&sn.season_1, &sn.season_2}) w->reset(net.S);
  for (int s = 1; s <= net.S; ++s) {
    const int n = net.breaks.break_count(s);
    sn.season_1.break_count(s) = sn.season_2.break_count(s) = n;
    for (int i = 0; i <= n + 1 && n >= 0; ++i) {
      const int p1 = list_1(s, i), p2 = list_2(s, i);
      // Month index back to year and month for both seasons: 36 gives year 3, month 12; 37 gives
      // year 4, month 1; 0 gives year 0, month 12. The remainder 0 has to be read as December.
      sn.season_1.break_year(s, i) = (p1 + 11) / 12;
      sn.season_1.break_month(s, i) = p1 % 12 == 0 ? 12 : p1 % 12;
      sn.season_2.break_year(s, i) = (p2 + 11) / 12;
      sn.season_2.break_month(s, i) = p2 % 12 == 0 ? 12 : p2 % 12;
    }
  }
  return sn;
}

// One season after the other on the same correction table, as the main
// program runs them; the other season's months hold garbage from the start.
TEST(ReferenceSeasonAnova, BothSeasonsMatchThePlainVersionOnGeneratedNetworks) {
  test::ScratchDir dir;
  int extended = 0, walk_stopped = 0, stopped = 0, runs = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    const SeasonNetwork sn = make_season_network(seed * 4409u);
    const MonthlyNetwork& net = sn.net;
    SCOPED_TRACE("network seed " + std::to_string(seed * 4409u) + ", " + std::to_string(net.S) + " stations, " +
                 std::to_string(net.Y) + " years");
    Rng rng(seed);
    Array<float, 3> correction(dim(net.S), dim(net.Y), dim(12));
    RealTable jump(dim(net.S), dim(kBreakSlots));
    fill_garbage(correction, rng);
    fill_garbage(jump, rng);
    // The clones are taken after the fills, so both sides begin with the same garbage. The tables
    // then pass from season 1 to season 2 without being reset, and the whole-table comparison
    // after season 1 shows whether a pass touched the other season's months differently.
    Array<float, 3> plain_correction = correction.clone();
    RealTable plain_jump = jump.clone();
    MonthFlags flags = net.flags.clone(), plain_flags = net.flags.clone();
    for (int season : {1, 2}) {
      SCOPED_TRACE("season " + std::to_string(season));
      const WorkingBreaks& lists = season == 1 ? sn.season_1 : sn.season_2;
      const int end = test::run_until_end([&] {
        anovap(net.S, net.Y, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
               lists, net.input, sn.seasons.season_of_month, season, correction, jump, flags);
      });
      const int plain_end = test::run_until_end([&] {
        reference::anovap(net.S, net.Y, net.network_start, net.network_end, net.period_start, net.homog_start,
                          net.homog_end, lists, net.input, sn.seasons.season_of_month, season, plain_correction,
                          plain_jump, plain_flags);
      });
      ASSERT_EQ(end, plain_end);
      if (end != -1) {
        ++stopped;
        break;
      }
      ++runs;
      // Fatal, because season 2 would otherwise start from tables that already differ and report
      // the same fault again.
      ASSERT_EQ(differences(correction, plain_correction), "");
      ASSERT_EQ(differences(jump, plain_jump), "");
      ASSERT_EQ(differences(flags, plain_flags), "");
      for (int s = 1; s <= net.S; ++s) {
        const int ps = net.period_start(s);
        if (net.homog_end(s) == 0) continue;
        // Looks at the month of the season's own start entry and not at December, which may belong
        // to the other season and not be this pass's to write.
        if (ps < net.homog_start(s) && plain_correction(s, net.homog_start(s) - 1, lists.break_month(s, 0)) != 0.0f)
          ++extended;
        int missing = 0;
        // The condition on ps sits in the loop header so that year 0 is not read when the period
        // starts in year 1. Each station is looked at once per season, so it can add two to the
        // count.
        for (int m = 1; m <= 12 && ps > 1; ++m) missing += net.flags(s, ps - 1, m) == kFlagMissing;
        if (missing > 3) ++walk_stopped;
      }
    }
  }
  // The generated networks reach the paths they are meant to reach.
  EXPECT_GT(runs, 0);
  EXPECT_GT(extended, 0);
  EXPECT_GT(walk_stopped, 0);
}

// With every month in season 1 the season model is the level model of anova1.
TEST(ReferenceSeasonAnova, OneSeasonGivesTheLevelCorrectionAndJumpsOfAnova1) {
  test::ScratchDir dir;
  const Seasons one_season = derive_seasons(13, 14);  // every month season 1
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    const MonthlyNetwork net = make_monthly_network(seed * 7561u);
    SCOPED_TRACE("network seed " + std::to_string(seed * 7561u));
    MonthlyOutputs level(net, seed);
    run_level(net, level, 2, anova1);
    // A network whose level pass ends the run has no values to compare with and is skipped.
    if (level.level_end != -1) continue;
    Array<float, 3> correction(dim(net.S), dim(net.Y), dim(12));
    RealTable jump(dim(net.S), dim(kBreakSlots));
    MonthFlags flags = net.flags.clone();
    anovap(net.S, net.Y, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
           net.breaks, net.input, one_season.season_of_month, 1, correction, jump, flags);
    for (int s = 1; s <= net.S; ++s) {
      for (int b = 1; b <= net.breaks.break_count(s); ++b)
        ASSERT_TRUE(same_bits(jump(s, b), level.level_jump(s, b))) << "station " << s << " break " << b;
      // Compared within the homogenised period alone; the years carried before it are outside this
      // check. Stations that are not homogenised have a count of -1 and start > end, so both loops
      // skip them.
      for (int y = net.homog_start(s); y <= net.homog_end(s); ++y)
        for (int m = 1; m <= 12; ++m)
          ASSERT_TRUE(same_bits(correction(s, y, m), level.level_correction(s, y, m)))
              << "station " << s << " (" << y << ", " << m << ")";
    }
  }
}

// ------------------------------------------------------- annual networks

struct AnnualNetwork : NetworkPeriods {
  // List 1 belongs to the level in column 13 of the series and list 2 to the amplitude in column
  // 14. They are drawn independently, so a station can have a break in one and not in the other.
  IntVector reduced_count_1, reduced_count_2;
  IntTable reduced_year_1, reduced_year_2;
  StationYearTable first_table, series;
  RealVector profile = build_seasonal_tables().seasonal_profile;
};

// A reduced list of m >= 0 breaks: years strictly inside the homogenised period.
void reduced_list(Rng& rng, int s, int hs, int he, IntVector& count, IntTable& year) {
  std::vector<int> years;
  const int wanted = rng.uniform(0, 5);
  // Stops at he - 1 since a break's year is the last before the shift, and a break in he would
  // leave no year after it. hs is allowed and gives a first segment of one year.
  for (int b = 0; b < wanted; ++b) years.push_back(rng.uniform(hs, he - 1));
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  count(s) = static_cast<int>(years.size());
  for (int b = 1; b <= count(s); ++b) year(s, b) = years[b - 1];
}

AnnualNetwork make_annual_network(std::uint32_t seed, const NetworkSize& size) {
  Rng rng(seed);
  AnnualNetwork net;
  draw_periods(rng, size, net);
  const int S = net.S, Y = net.Y;
  net.reduced_count_1.reset(dim(S));
  net.reduced_count_2.reset(dim(S));
  net.reduced_year_1.reset(dim(S), dim(0, kAnnualBreakSlots));
  net.reduced_year_2.reset(dim(S), dim(0, kAnnualBreakSlots));
  net.reduced_year_1.fill(777);  // slots 0 and m + 1 are rewritten
  net.reduced_year_2.fill(777);
  net.first_table.reset(dim(S), dim(Y), dim(14));
  net.series.reset(dim(S), dim(Y), dim(14));
  fill_garbage(net.first_table, rng);

  const int scale = rng.uniform(0, 2);
  // One element more than the years, so both can be indexed by year from 1; element 0 stays
  // unused.
  std::vector<float> climate(static_cast<std::size_t>(Y) + 1), contrast(static_cast<std::size_t>(Y) + 1);
  for (int y = 1; y <= Y; ++y) {
    climate[y] = rng.real(-1.0f, 1.0f);
    contrast[y] = rng.real(-0.5f, 0.5f);
  }
  for (int s = 1; s <= S; ++s) {
    const int ps = net.period_start(s), pe = net.period_end(s), hs = net.homog_start(s), he = net.homog_end(s);
    if (he == 0) {
      net.reduced_count_1(s) = net.reduced_count_2(s) = -1;
    } else {
      reduced_list(rng, s, hs, he, net.reduced_count_1, net.reduced_year_1);
      reduced_list(rng, s, hs, he, net.reduced_count_2, net.reduced_year_2);
    }
    const float offset = rng.real(-1.0f, 1.0f);
    const float noise = rng.real(0.02f, 0.5f);
    // Sized for indices 1 to count. With count -1 the vector still has one element, and the loops
    // over the breaks do not run.
    std::vector<float> steps_1(net.reduced_count_1(s) + 2), steps_2(net.reduced_count_2(s) + 2);
    for (float& v : steps_1) v = step_size(rng, scale);
    for (float& v : steps_2) v = step_size(rng, scale);
    for (int y = 1; y <= Y; ++y) {
      float level = 0.0f, amplitude = 0.0f;
      for (int b = 1; b <= net.reduced_count_1(s); ++b)
        if (y > net.reduced_year_1(s, b)) level += steps_1[b];
      for (int b = 1; b <= net.reduced_count_2(s); ++b)
        if (y > net.reduced_year_2(s, b)) amplitude += steps_2[b];
      for (int m = 1; m <= 12; ++m) net.series(s, y, m) = climate[y] + offset + level + rng.signed_real(0.0f, 1.0f);
      // Column 13 is drawn separately and is not the mean of the twelve months, so code that
      // recomputed it from them would give other values. Column 14 has its own yearly signal and
      // its own steps.
      net.series(s, y, 13) = climate[y] + offset + level + rng.signed_real(0.0f, noise);
      net.series(s, y, 14) = contrast[y] + amplitude + rng.signed_real(0.0f, noise);
      // Outside the applicable period about three years in ten are missing as a whole, in all 14
      // columns; inside it no value is missing.
      if ((y < ps || y > pe) && rng.chance(0.3f))
        for (int e = 1; e <= 14; ++e) net.series(s, y, e) = -999.9f;
    }
  }
  return net;
}

// Follows the annual chain on one network: network corrections for level and amplitude, then the
// corrected tables, then the leave-one-out slices. The break lists that the first stage rewrites
// are the ones passed to the last, so the stages must stay in this order. The caller checks for
// fatal failures.
void compare_annual(std::uint32_t seed, int& extended, int& stopped, const NetworkSize& size) {
  const AnnualNetwork net = make_annual_network(seed, size);
  SCOPED_TRACE("network seed " + std::to_string(seed) + ", " + std::to_string(net.S) + " stations, " +
               std::to_string(net.Y) + " years");
  const int S = net.S, Y = net.Y;

  // The network corrections.
  RealTable level(dim(S), dim(Y)), plain_level(dim(S), dim(Y));
  RealTable amplitude(dim(S), dim(Y)), plain_amplitude(dim(S), dim(Y));
  level.fill(5.0f);
  plain_level.fill(5.0f);
  amplitude.fill(5.0f);
  plain_amplitude.fill(5.0f);
  // The annual ANOVAs write into the lists they are given, so each side works on its own clone and
  // the clones are compared afterwards.
  IntTable list_1 = net.reduced_year_1.clone(), plain_list_1 = net.reduced_year_1.clone();
  IntTable list_2 = net.reduced_year_2.clone(), plain_list_2 = net.reduced_year_2.clone();
  // Wraps the functions with an element argument, which names the series column to fit: 13 for the
  // level, 14 for the amplitude.
  const auto annual = [&](auto fit, IntTable& list, const IntVector& count, RealTable& correction, int element) {
    return test::run_until_end([&] {
      fit(S, Y, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end, count, list,
          net.series, correction, element);
    });
  };
  const int end_1 = annual(anova1ev, list_1, net.reduced_count_1, level, 13);
  ASSERT_EQ(end_1, annual(reference::anova1ev, plain_list_1, net.reduced_count_1, plain_level, 13));
  // The system has a separate function for the amplitude without that argument. Its plain
  // counterpart is the level function applied to column 14.
  const int end_2 = test::run_until_end([&] {
    anova2ev(S, Y, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
             net.reduced_count_2, list_2, net.series, amplitude);
  });
  ASSERT_EQ(end_2, annual(reference::anova1ev, plain_list_2, net.reduced_count_2, plain_amplitude, 14));
  if (end_1 != -1 || end_2 != -1) {
    ++stopped;
    return;
  }
  EXPECT_EQ(differences(level, plain_level), "");
  EXPECT_EQ(differences(amplitude, plain_amplitude), "");
  EXPECT_EQ(differences(list_1, plain_list_1), "");
  EXPECT_EQ(differences(list_2, plain_list_2), "");
  for (int s = 1; s <= S; ++s)
    if (net.homog_end(s) != 0 && net.period_start(s) < net.homog_start(s) &&
        plain_level(s, net.period_start(s)) != 0.0f)
      ++extended;

  // Both tables corrected with the system's corrections.
  StationYearTable first(dim(S), dim(Y), dim(14)), second(dim(S), dim(Y), dim(14));
  StationYearTable plain_first(dim(S), dim(Y), dim(14)), plain_second(dim(S), dim(Y), dim(14));
  for (StationYearTable* t : {&first, &second, &plain_first, &plain_second}) t->fill(3.0f);
  // Both sides receive the system's corrections, so a difference in the corrected tables comes
  // from corriga and not from the fits before it.
  corriga(S, Y, net.period_start, net.homog_end, net.first_table, net.series, level, &amplitude, first, second,
          &net.profile);
  reference::corriga(S, Y, net.period_start, net.homog_end, net.first_table, net.series, level, amplitude,
                     plain_first, plain_second, net.profile);
  EXPECT_EQ(differences(first, plain_first), "");
  EXPECT_EQ(differences(second, plain_second), "");

  // Every leave-one-out slice, the level then the amplitude for each station,
  // against the same slice of the plain version's whole table.
  LeaveOneOutSlice slice(dim(S), dim(Y), dim(14));
  // The plain version fills one table for all omitted stations, the system a slice per station. At
  // 35 stations and 150 years the whole table has 35 x 35 x 150 x 14 = 2572500 floats, about 10
  // MB.
  Array<float, 4> plain_loo(dim(S), dim(S), dim(Y), dim(14));
  plain_loo.fill(-7.0f);
  for (int j = 1; j <= S; ++j) {
    // Refilled for each omitted station with the value the plain table started from. Without it,
    // cells left by the previous station would stand where the plain slice still holds -7.
    slice.fill(-7.0f);
    const int end = test::run_until_end([&] {
      anova1c(S, Y, j, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
              net.reduced_count_1, list_1, net.series, slice);
      anova2c(S, Y, j, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
              net.reduced_count_2, list_2, net.series, slice, net.profile);
    });
    const int plain_end = test::run_until_end([&] {
      reference::anova1c(S, Y, j, net.network_start, net.network_end, net.period_start, net.homog_start,
                         net.homog_end, net.reduced_count_1, plain_list_1, net.series, plain_loo);
      reference::anova2c(S, Y, j, net.network_start, net.network_end, net.period_start, net.homog_start,
                         net.homog_end, net.reduced_count_2, plain_list_2, net.series, plain_loo, net.profile);
    });
    ASSERT_EQ(end, plain_end) << "omitted station " << j;
    // No return here: when both sides end with the same status, what they wrote up to that point
    // is still compared.
    if (end != -1) ++stopped;
    EXPECT_EQ(differences(slice, test::slice_of(plain_loo, j)), "") << "omitted station " << j;
  }
  // Checked a second time because the leave-one-out functions received the lists too.
  EXPECT_EQ(differences(list_1, plain_list_1), "");
  EXPECT_EQ(differences(list_2, plain_list_2), "");
}

TEST(ReferenceAnnualAnova, CorrectionsAndLeaveOneOutSlicesMatchThePlainVersionOnGeneratedNetworks) {
  test::ScratchDir dir;
  int extended = 0, stopped = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    compare_annual(seed * 6007u, extended, stopped, NetworkSize{4, 10, 20, 75});
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(extended, 0);
}

TEST(ReferenceAnnualAnova, LargeNetworksMatchThePlainVersion) {
  test::ScratchDir dir;
  int extended = 0, stopped = 0;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    // At least 25 stations and 100 years. The counters are needed for the call and are not
    // checked, as three networks need not reach each path.
    compare_annual(seed * 32452843u, extended, stopped, NetworkSize{25, 35, 100, 150});
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace homog
