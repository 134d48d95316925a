// Annual network ANOVA: level and amplitude corrections, their backward
// extension, corriga, and the leave-one-out slices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "annual_model.h"
#include "anova_support.h"
#include "core.h"
#include "leave_one_out_slices.h"

namespace homog {
namespace {

using test::index_per_amplitude;
using test::Noise;

// A positive size raises the years after the step, so the correction planted for the years up to
// it is positive too.
struct Step {
  int year;    // the last year before the shift
  float size;  // later minus earlier level
};

// Steps must be listed in ascending years, since the reference fit walks them as successive
// segment ends. When homog_end is 0 the steps stay out of the reduced lists and homog_start is
// ignored.
struct StationPlan {
  int period_start;
  int homog_start;
  int homog_end;  // 0: not homogenised
  std::vector<Step> level_steps;
  std::vector<Step> amplitude_steps;
};

// A network of monthly values with planted level steps and seasonal-amplitude
// steps (amplitude times the seasonal profile) under monthly noise; element 13
// is the annual mean of the months and element 14 their seasonality index, as
// in the real tables. The reduced lists hold the planted years.
struct AnnualNetwork {
  int station_count;
  int year_count;
  int network_start = 1;
  int network_end;
  IntVector period_start, homog_start, homog_end;
  IntVector reduced_count_1, reduced_count_2;
  // The constructor fills slots 1 to count only. Slot 0 and slot count + 1 are left for the end
  // years of the homogenised period, which the fits under test put there.
  IntTable reduced_year_1, reduced_year_2;
  StationYearTable series;
  // The correction that takes every year to its station's last segment, in
  // the units of element 13 and of element 14.
  RealTable planted_level, planted_amplitude;
  SeasonalTables seasonal = build_seasonal_tables();

  // The random draws follow one fixed order, first the climate and then station by station, so a
  // seed reproduces the same network. Adding or moving a draw changes the data of the tests that
  // use it.
  AnnualNetwork(int years, const std::vector<StationPlan>& specs, float noise_sd, std::uint32_t seed)
      : station_count(static_cast<int>(specs.size())), year_count(years), network_end(years) {
    const int n = station_count;
    period_start.reset(dim(n));
    homog_start.reset(dim(n));
    homog_end.reset(dim(n));
    reduced_count_1.reset(dim(n));
    reduced_count_2.reset(dim(n));
    reduced_year_1.reset(dim(n), dim(0, 70));
    reduced_year_2.reset(dim(n), dim(0, 70));
    series.reset(dim(n), dim(years), dim(14));
    planted_level.reset(dim(n), dim(years));
    planted_amplitude.reset(dim(n), dim(years));
    Noise noise(seed);
    // One climate signal is shared by the whole network. Stations then differ only by offset,
    // planted steps and their own noise, which is the structure of common year effects plus
    // segment levels that the fits assume.
    Array<float, 2> climate(dim(years), dim(12));
    for (int y = 1; y <= years; ++y) {
      const float contrast = 0.5f * std::cos(0.23f * static_cast<float>(y)) + noise(0.3f);
      for (int m = 1; m <= 12; ++m)
        climate(y, m) = 0.8f * std::sin(0.37f * static_cast<float>(y)) + contrast * seasonal.seasonal_profile(m) +
                        noise(0.5f);
    }
    // Steps are planted as multiples of the seasonal profile, but the amplitude fit works on
    // element 14, so the expected corrections have to be converted to the units of that index.
    const float factor = index_per_amplitude(seasonal);
    for (int i = 1; i <= n; ++i) {
      const StationPlan& sp = specs[i - 1];
      period_start(i) = sp.period_start;
      // Start at the last year and end at 0 give an empty range, so loops from homog_start to
      // homog_end skip the station.
      homog_start(i) = sp.homog_end == 0 ? years : sp.homog_start;
      homog_end(i) = sp.homog_end;
      const auto fill_list = [&](const std::vector<Step>& steps, IntVector& count, IntTable& list) {
        if (sp.homog_end == 0) {
          // A count of -1 takes the station out of the model, whereas 0 means a homogenised
          // station with a single segment.
          count(i) = -1;
          return;
        }
        count(i) = static_cast<int>(steps.size());
        for (std::size_t b = 0; b < steps.size(); ++b) list(i, static_cast<int>(b) + 1) = steps[b].year;
      };
      fill_list(sp.level_steps, reduced_count_1, reduced_year_1);
      fill_list(sp.amplitude_steps, reduced_count_2, reduced_year_2);
      const float offset = 0.3f * static_cast<float>(i % 5);
      for (int y = 1; y <= years; ++y) {
        float level = 0.0f, amplitude = 0.0f, to_last_level = 0.0f, to_last_amplitude = 0.0f;
        // Each step goes either into the value of the year or into what is still missing to the
        // last segment. With steps of 1 after years 65 and 135, year 10 gets level 0 and
        // correction 2, year 100 gets 1 and 1, and year 136 gets 2 and 0.
        for (const Step& st : sp.level_steps) (y > st.year ? level : to_last_level) += st.size;
        for (const Step& st : sp.amplitude_steps) (y > st.year ? amplitude : to_last_amplitude) += st.size;
        planted_level(i, y) = to_last_level;
        planted_amplitude(i, y) = factor * to_last_amplitude;
        float sum = 0.0f, contrast = 0.0f;
        for (int m = 1; m <= 12; ++m) {
          const float x = climate(y, m) + offset + level + amplitude * seasonal.seasonal_profile(m) + noise(noise_sd);
          series(i, y, m) = x;
          sum += x;
          contrast += seasonal.seasonality_weights(m) * x;
        }
        // Both annual elements are derived from the noisy months, so the monthly and annual values
        // of a year agree with each other as far as float rounding allows.
        series(i, y, 13) = sum / 12.0f;
        series(i, y, 14) = contrast / seasonal.seasonality_weight_sum;
      }
    }
  }
};

// The double-precision fit of the same model: the correction of every fitted
// station-year relative to its station's last segment (0 elsewhere).
std::vector<std::vector<double>> reference_corrections(const AnnualNetwork& net, const IntVector& reduced_count,
                                                       const IntTable& reduced_year, int element, int omitted) {
  // Unknowns 0 to t - 1 are the year effects and those from t on are the segment levels, numbered
  // through the whole network. Each observation ties one year effect to one segment level.
  const int t = net.network_end - net.network_start + 1;
  // A segment number of -1 marks a station-year that takes no part in the fit and keeps correction
  // 0.
  std::vector<std::vector<int>> seg_of(net.station_count + 1, std::vector<int>(net.year_count + 1, -1));
  std::vector<int> last_of(net.station_count + 1, -1);
  int segments = 0;
  for (int i = 1; i <= net.station_count; ++i) {
    // Stations count from 1, so passing 0 as the omitted station leaves none out.
    if (i == omitted || reduced_count(i) < 0) continue;
    int bound = net.homog_start(i) - 1;
    // A station with n breaks has n + 1 segments. Homogenised years 1 to 200 with a break at 67
    // give 1 to 67 and 68 to 200. The last end comes from homog_end, so the result does not depend
    // on the end slots of the list.
    for (int e = 1; e <= reduced_count(i) + 1; ++e) {
      const int end = e <= reduced_count(i) ? reduced_year(i, e) : net.homog_end(i);
      for (int y = bound + 1; y <= end; ++y) seg_of[i][y] = segments;
      bound = end;
      ++segments;
    }
    last_of[i] = segments - 1;
  }
  test::LeastSquares lsq(t + segments);
  for (int i = 1; i <= net.station_count; ++i)
    for (int y = 1; y <= net.year_count; ++y)
      if (seg_of[i][y] >= 0) lsq.observe({y - net.network_start, t + seg_of[i][y]}, net.series(i, y, element));
  const std::vector<double> x = lsq.solve(t + segments - 1);
  std::vector<std::vector<double>> out(net.station_count + 1, std::vector<double>(net.year_count + 1, 0.0));
  // Adding a constant to every segment level and taking it from every year effect leaves the fit
  // unchanged, and the difference of two segment levels cancels that constant. The sign is turned
  // because corrections are added to the data: a segment 1 below the station's last one gets +1.
  for (int i = 1; i <= net.station_count; ++i)
    for (int y = 1; y <= net.year_count; ++y)
      if (seg_of[i][y] >= 0) out[i][y] = -(x[t + seg_of[i][y]] - x[t + last_of[i]]);
  return out;
}

// Twelve stations over 200 years with one or two level and amplitude steps
// of 1 each and segments of at least 55 years: with monthly noise of 0.3 the
// error of a level step is about 0.015, of an index step about 0.04.
std::vector<StationPlan> planted_specs() {
  std::vector<StationPlan> specs;
  for (int i = 1; i <= 12; ++i) {
    StationPlan sp{1, 1, 200, {}, {}};
    // Odd stations step up and even ones down, so the shifts do not all push the common year
    // effects the same way.
    const float sign = i % 2 ? 1.0f : -1.0f;
    if (i % 4 == 0)
      sp.level_steps = {{65, sign}, {135, sign}};
    else
      sp.level_steps = {{60 + 7 * i, sign}};
    // The two amplitude steps of stations 5 and 10 cancel. For station 5 the years up to 70 need
    // no correction, 71 to 140 need one, and the last segment is the reference. Stations 1 and 9
    // match neither branch and have no amplitude step, so their planted correction is 0
    // throughout.
    if (i % 5 == 0)
      sp.amplitude_steps = {{65 + i, -sign}, {135 + i, sign}};
    else if (i % 4 != 1)
      sp.amplitude_steps = {{130 - 6 * i, -sign}};
    specs.push_back(sp);
  }
  return specs;
}

// Two yardsticks are used. The planted steps show that the answer is right within the noise, with
// a tolerance of 0.1, while the double-precision fit sees the same noisy data and can therefore be
// held to 1e-3.
TEST(AnnualAnova, PlantedStepsAreCorrectedAsTheDoublePrecisionFitDoes) {
  AnnualNetwork net(200, planted_specs(), 0.3f, 11);
  RealTable level(dim(net.station_count), dim(net.year_count));
  RealTable amplitude(dim(net.station_count), dim(net.year_count));
  anova1ev(net.station_count, net.year_count, net.network_start, net.network_end, net.period_start, net.homog_start,
           net.homog_end, net.reduced_count_1, net.reduced_year_1, net.series, level);
  anova2ev(net.station_count, net.year_count, net.network_start, net.network_end, net.period_start, net.homog_start,
           net.homog_end, net.reduced_count_2, net.reduced_year_2, net.series, amplitude);

  const auto ref_level = reference_corrections(net, net.reduced_count_1, net.reduced_year_1, 13, 0);
  const auto ref_amplitude = reference_corrections(net, net.reduced_count_2, net.reduced_year_2, 14, 0);
  for (int i = 1; i <= net.station_count; ++i) {
    // The reduced lists carry the homogenised period in their end slots.
    EXPECT_EQ(net.reduced_year_1(i, 0), 0);
    // The network builder never wrote these slots, so finding 200 there shows that the fits filled
    // them.
    EXPECT_EQ(net.reduced_year_1(i, net.reduced_count_1(i) + 1), 200);
    EXPECT_EQ(net.reduced_year_2(i, net.reduced_count_2(i) + 1), 200);
    for (int y = 1; y <= net.year_count; ++y) {
      SCOPED_TRACE(testing::Message() << "station " << i << " year " << y);
      EXPECT_LT(std::fabs(level(i, y) - net.planted_level(i, y)), 0.1f);
      EXPECT_LT(std::fabs(amplitude(i, y) - net.planted_amplitude(i, y)), 0.1f);
      EXPECT_NEAR(level(i, y), ref_level[i][y], 1e-3);
      EXPECT_NEAR(amplitude(i, y), ref_amplitude[i][y], 1e-3);
    }
    // The last segment is the reference of the station.
    EXPECT_EQ(level(i, 200), 0.0f);
  }
}

TEST(AnnualAnova, WithoutBreaksEveryCorrectionIsZero) {
  std::vector<StationPlan> specs(6, StationPlan{1, 1, 60, {}, {}});
  specs[2].period_start = 1;
  // Years 1 to 10 now lie in the period but before the homogenised years, so they would reveal an
  // unwanted extension.
  specs[2].homog_start = 11;  // would be extended if it had a correction
  AnnualNetwork net(60, specs, 0.3f, 5);
  RealTable level(dim(net.station_count), dim(net.year_count));
  // The starting value 7 makes a cell that the fit fails to write show up as an error.
  level.fill(7.0f);
  anova1ev(net.station_count, net.year_count, net.network_start, net.network_end, net.period_start, net.homog_start,
           net.homog_end, net.reduced_count_1, net.reduced_year_1, net.series, level);
  for (int i = 1; i <= net.station_count; ++i)
    for (int y = 1; y <= net.year_count; ++y) EXPECT_EQ(level(i, y), 0.0f) << i << " " << y;
}

// A station that is not homogenised keeps 0; a station whose homogenised
// period starts after its applicable period gets the extension.
TEST(AnnualAnova, ExtensionBeforeTheHomogenisedPeriod) {
  std::vector<StationPlan> specs(8, StationPlan{1, 1, 120, {}, {}});
  // Stations 3 to 7 keep these breaks, after years 48 to 84 with sizes of about 0.2, -0.2 or 0.
  // They are the background network, while entries 0, 1 and 7 are replaced below.
  for (int i = 0; i < 8; ++i) specs[i].level_steps.push_back({30 + 9 * i, 0.2f * static_cast<float>(i % 3) - 0.2f});
  // Station 1: period from year 1, homogenised from 21; +1 after year 40, so
  // its first segment has correction about 1 and a 30-year mean of 2/3.
  specs[0] = StationPlan{1, 21, 120, {{40, 1.0f}}, {}};
  // Station 2: the same shape but only 29 homogenised years: not extended.
  specs[1] = StationPlan{1, 21, 49, {{40, 1.0f}}, {}};
  // With homog_end 0 this last station stays outside the model, and its whole row must remain 0.
  specs[7] = StationPlan{1, 0, 0, {}, {}};
  AnnualNetwork net(120, specs, 0.1f, 17);
  RealTable level(dim(net.station_count), dim(net.year_count));
  anova1ev(net.station_count, net.year_count, net.network_start, net.network_end, net.period_start, net.homog_start,
           net.homog_end, net.reduced_count_1, net.reduced_year_1, net.series, level);

  // The mean runs over the first 30 homogenised years. Years 21 to 40 lie before the break with
  // corrections near 1, years 41 to 50 belong to the last segment with 0, which gives 20 / 30.
  float sum = 0.0f;
  for (int y = 21; y <= 50; ++y) sum += level(1, y);
  const float mean = sum / 30.0f;
  EXPECT_NEAR(mean, 2.0f / 3.0f, 0.05f);
  // The comparison is exact, so the mean above must be summed in float and in year order to match
  // the extension value to the last bit.
  for (int y = 1; y <= 20; ++y) EXPECT_EQ(level(1, y), mean) << y;
  for (int y = 1; y <= 20; ++y) EXPECT_EQ(level(2, y), 0.0f) << y;
  // Being refused the extension does not take a station out of the fit: its own first segment is
  // still corrected.
  EXPECT_NEAR(level(2, 21), 1.0f, 0.1f);
  for (int y = 1; y <= 120; ++y) EXPECT_EQ(level(8, y), 0.0f) << y;
}

// The expected v counts only when extended is true; otherwise the test ignores what the call
// leaves in it.
struct ExtensionCase {
  const char* name;
  int period_start, homog_start, homog_end;
  float c1;         // correction of the first homogenised year
  float others;     // correction of the other 29 years
  bool extended;
  float v;
};

// The cases pin the conditions one at a time: years to extend into, at least 30 homogenised years,
// a first correction of at least 0.1 in size, and a mean of the same sign. The value is then
// whichever of c1 and the mean lies closer to 0. With c1 = -0.3, a mean of -6 / 30 = -0.2 is
// taken, but a mean of -15 / 30 = -0.5 gives -0.3.
TEST(AnnualAnova, ExtensionRule) {
  // mean = (c1 + 29 others) / 30
  const ExtensionCase cases[] = {
      {"first-year correction 0.09", 1, 11, 80, 0.09f, 0.09f, false, 0.0f},
      {"first-year correction 0.1", 1, 11, 80, 0.1f, 0.1f, true, 0.1f},
      {"mean smaller than c1", 1, 11, 80, -0.3f, (-6.0f + 0.3f) / 29.0f, true, -0.2f},
      {"mean larger than c1", 1, 11, 80, -0.3f, (-15.0f + 0.3f) / 29.0f, true, -0.3f},
      {"mean of the opposite sign", 1, 11, 80, -0.3f, 0.1f, false, 0.0f},
      {"29 homogenised years", 1, 11, 39, 0.5f, 0.5f, false, 0.0f},
      {"30 homogenised years", 1, 11, 40, 0.5f, 0.5f, true, 0.5f},
      {"period starts with the homogenised years", 11, 11, 80, 0.5f, 0.5f, false, 0.0f},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.name);
    RealTable correction(dim(1), dim(100));
    correction(1, c.homog_start) = c.c1;
    // Thirty years are filled in every case, also when homog_end allows only 29, so that the
    // length of the period alone decides that case.
    for (int y = c.homog_start + 1; y <= c.homog_start + 29; ++y) correction(1, y) = c.others;
    float v = 99.0f;
    EXPECT_EQ(annual_extension(correction, 1, c.period_start, c.homog_start, c.homog_end, v), c.extended);
    if (c.extended) {
      EXPECT_NEAR(v, c.v, 1e-6f);
    }
  }
  // A 30-year mean of exactly 0 counts as positive.
  RealTable correction(dim(1), dim(100));
  // The other 28 years of the mean must read as 0 for 0.3 and -0.3 to cancel. A positive first
  // correction then agrees in sign with the zero mean and is extended by 0, while the negative one
  // below does not agree.
  correction(1, 11) = 0.3f;
  correction(1, 12) = -0.3f;
  float v = 99.0f;
  EXPECT_TRUE(annual_extension(correction, 1, 1, 11, 80, v));
  EXPECT_EQ(v, 0.0f);
  correction(1, 11) = -0.3f;
  correction(1, 12) = 0.3f;
  EXPECT_FALSE(annual_extension(correction, 1, 1, 11, 80, v));
}

TEST(Corriga, CorrectsTheTreatedYearsAndCopiesTheRest) {
  const int stations = 2, years = 10;
  StationYearTable first(dim(stations), dim(years), dim(14)), second(dim(stations), dim(years), dim(14));
  for (int i = 1; i <= stations; ++i)
    for (int y = 1; y <= years; ++y)
      for (int e = 1; e <= 14; ++e) {
        // Station, year and element can be read from each value, for example 103.05 for station 1,
        // year 3, element 5. The second table has the opposite sign, so mixing up cells or tables
        // shows.
        first(i, y, e) = static_cast<float>(100 * i + y) + 0.01f * static_cast<float>(e);
        second(i, y, e) = -first(i, y, e);
      }
  IntVector period_start(dim(stations)), homog_end(dim(stations));
  // corriga gets no homog_start: the treated years run from period_start to homog_end, here 3 to
  // 8, which lets extension years be corrected too. For station 2 that range is empty.
  period_start(1) = 3;
  homog_end(1) = 8;
  period_start(2) = 2;
  homog_end(2) = 0;  // not homogenised
  RealTable level(dim(stations), dim(years)), amplitude(dim(stations), dim(years));
  for (int i = 1; i <= stations; ++i)
    for (int y = 1; y <= years; ++y) {
      // Corrections are nonzero outside the treated years and for station 2 as well, so applying
      // them there would be noticed.
      level(i, y) = 0.5f + 0.1f * static_cast<float>(y);
      amplitude(i, y) = -0.25f * static_cast<float>(y);
    }
  const SeasonalTables seasonal = build_seasonal_tables();
  const RealVector& p = seasonal.seasonal_profile;

  StationYearTable out_first(dim(stations), dim(years), dim(14)), out_second(dim(stations), dim(years), dim(14));
  corriga(stations, years, period_start, homog_end, first, second, level, &amplitude, out_first, out_second, &p);
  for (int i = 1; i <= stations; ++i)
    for (int y = 1; y <= years; ++y) {
      const bool treated = i == 1 && y >= 3 && y <= 8;
      for (int k = 1; k <= 12; ++k) {
        // Both tables take the same monthly addition, the level plus the amplitude spread over the
        // year by the profile.
        const float add = treated ? level(i, y) + p(k) * amplitude(i, y) : 0.0f;
        EXPECT_FLOAT_EQ(out_first(i, y, k), first(i, y, k) + add) << i << " " << y << " " << k;
        EXPECT_FLOAT_EQ(out_second(i, y, k), second(i, y, k) + add);
      }
      // The tables differ in their annual elements: the first keeps elements 13 and 14 as they
      // came in, while the second adds the level to 13 and the amplitude to 14.
      EXPECT_EQ(out_first(i, y, 13), first(i, y, 13));
      EXPECT_EQ(out_first(i, y, 14), first(i, y, 14));
      EXPECT_FLOAT_EQ(out_second(i, y, 13), second(i, y, 13) + (treated ? level(i, y) : 0.0f));
      EXPECT_FLOAT_EQ(out_second(i, y, 14), second(i, y, 14) + (treated ? amplitude(i, y) : 0.0f));
    }

  // The level-only form: months and element 13 take the level; element 14 of
  // both tables is not written.
  out_first.fill(-5.0f);
  out_second.fill(-5.0f);
  // The null amplitude and profile select this form. The fill of -5 cannot be mistaken for input
  // data, so finding it afterwards proves that a cell was left alone.
  corriga(stations, years, period_start, homog_end, first, second, level, nullptr, out_first, out_second, nullptr);
  for (int y = 1; y <= years; ++y) {
    const bool treated = y >= 3 && y <= 8;
    EXPECT_EQ(out_first(1, y, 14), -5.0f);
    EXPECT_EQ(out_second(1, y, 14), -5.0f);
    EXPECT_EQ(out_first(1, y, 5), first(1, y, 5) + (treated ? level(1, y) : 0.0f));
    EXPECT_EQ(out_second(1, y, 13), second(1, y, 13) + (treated ? level(1, y) : 0.0f));
    EXPECT_EQ(out_first(1, y, 13), first(1, y, 13));
  }
}

// A network with an extended station (1), a station ending before the last
// year (2) and a station that is not homogenised (6).
std::vector<StationPlan> leave_one_out_specs() {
  std::vector<StationPlan> specs;
  for (int i = 1; i <= 7; ++i) {
    StationPlan sp{1, 1, 90, {{20 + 8 * i, i % 2 ? 1.0f : -0.7f}}, {{35 + 6 * i, i % 3 ? -1.0f : 0.8f}}};
    specs.push_back(sp);
  }
  // Years 1 to 10 become extension years. The breaks at 30 and 32 leave 20 and 22 of the first 30
  // homogenised years, 11 to 40, with a correction near its full size, so both means are well away
  // from 0 and both fits extend.
  specs[0].homog_start = 11;
  specs[0].level_steps = {{30, 1.0f}};
  specs[0].amplitude_steps = {{32, -1.0f}};
  specs[1].homog_end = 80;
  specs[5] = StationPlan{4, 0, 0, {}, {}};
  return specs;
}

using Slice = std::vector<float>;
// Flattens slice j in a fixed order so that two states can be compared as a whole. The row of
// station j itself is included, with whatever the table holds there.
Slice slice_of(const Array<float, 4>& loo, int j, int stations, int years) {
  Slice out;
  for (int g = 1; g <= stations; ++g)
    for (int y = 1; y <= years; ++y)
      for (int e = 1; e <= 14; ++e) out.push_back(loo(g, j, y, e));
  return out;
}

// Slice j of the whole table, made in a slice that starts as the table's.
void leave_one_out(AnnualNetwork& net, int j, Array<float, 4>& loo) {
  const int n = net.station_count, years = net.year_count;
  // The slice is loaded from the table and put back at the end, so cells that neither fit writes
  // keep their earlier content. The level fit goes first and the amplitude fit then works on the
  // same slice, which is how the months end up with both corrections.
  LeaveOneOutSlice slice = test::slice_of(loo, j);
  anova1c(n, years, j, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
          net.reduced_count_1, net.reduced_year_1, net.series, slice);
  anova2c(n, years, j, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
          net.reduced_count_2, net.reduced_year_2, net.series, slice, net.seasonal.seasonal_profile);
  test::put_slice(loo, j, slice);
}

TEST(LeaveOneOut, OmittingAStationOutsideTheModelGivesTheFullNetworkCorrection) {
  AnnualNetwork net(90, leave_one_out_specs(), 0.3f, 23);
  const int n = net.station_count, years = net.year_count;
  RealTable level(dim(n), dim(years)), amplitude(dim(n), dim(years));
  anova1ev(n, years, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
           net.reduced_count_1, net.reduced_year_1, net.series, level);
  anova2ev(n, years, net.network_start, net.network_end, net.period_start, net.homog_start, net.homog_end,
           net.reduced_count_2, net.reduced_year_2, net.series, amplitude);
  StationYearTable first(dim(n), dim(years), dim(14)), second(dim(n), dim(years), dim(14));
  // The annual series serves as both inputs, so the second output holds the months and both annual
  // elements corrected. That is the expected content of the slice.
  corriga(n, years, net.period_start, net.homog_end, net.series, net.series, level, &amplitude, first, second,
          &net.seasonal.seasonal_profile);
  // Without these two checks the comparison of the extension years could pass although nothing had
  // been extended.
  ASSERT_NE(level(1, 1), 0.0f);  // station 1 is extended
  ASSERT_NE(amplitude(1, 1), 0.0f);

  Array<float, 4> loo(dim(n), dim(n), dim(years), dim(14));
  // The marker value shows which cells the fits do not write.
  loo.fill(-42.0f);
  // Station 6 is not homogenised and so contributes nothing to the fit. Omitting it must reproduce
  // the full-network result exactly, not just within a tolerance.
  const int j = 6;
  leave_one_out(net, j, loo);
  for (int g = 1; g <= n; ++g)
    for (int y = 1; y <= years; ++y)
      for (int e = 1; e <= 14; ++e) {
        SCOPED_TRACE(testing::Message() << "station " << g << " year " << y << " element " << e);
        if (g == j) {
          EXPECT_EQ(loo(g, j, y, e), -42.0f);
        } else if (y < net.period_start(g)) {
          EXPECT_EQ(loo(g, j, y, e), -42.0f);
        } else if (y > net.homog_end(g)) {
          // Years after the homogenised period are copied unchanged, here 81 to 90 of station 2.
          EXPECT_EQ(loo(g, j, y, e), net.series(g, y, e));
        } else if (e == 14 && y < net.homog_start(g)) {
          // The extension years keep their seasonality index.
          EXPECT_EQ(loo(g, j, y, e), net.series(g, y, e));
        } else {
          EXPECT_EQ(loo(g, j, y, e), second(g, y, e));
        }
      }
}

TEST(LeaveOneOut, SliceMatchesTheFitWithoutTheStationAndIgnoresItsData) {
  AnnualNetwork net(90, leave_one_out_specs(), 0.3f, 29);
  const int n = net.station_count, years = net.year_count;
  Array<float, 4> loo(dim(n), dim(n), dim(years), dim(14));
  const int j = 3;
  leave_one_out(net, j, loo);
  const auto ref = reference_corrections(net, net.reduced_count_1, net.reduced_year_1, 13, j);
  // Subtracting the series from element 13 leaves the level correction that was applied. The range
  // is empty for station 6, and extension years are left out because the reference fit has no
  // value for them.
  for (int g = 1; g <= n; ++g)
    for (int y = net.homog_start(g); y <= net.homog_end(g); ++y)
      if (g != j) {
        EXPECT_NEAR(loo(g, j, y, 13) - net.series(g, y, 13), ref[g][y], 1e-3) << g << " " << y;
      }

  const Slice before = slice_of(loo, j, n, years);
  // Slice 4 is the control: its fit includes station 3, so it has to react to the change that
  // slice 3 must ignore.
  leave_one_out(net, 4, loo);
  const Slice other_before = slice_of(loo, 4, n, years);
  // The disturbance varies from year to year and so reaches the common year effects of a fit that
  // includes the station. A constant shift would only be absorbed by the station's own segment
  // levels.
  for (int y = 1; y <= years; ++y)
    for (int e = 1; e <= 14; ++e) net.series(j, y, e) += 0.5f * std::sin(static_cast<float>(y + e));
  leave_one_out(net, j, loo);
  leave_one_out(net, 4, loo);
  const Slice after = slice_of(loo, j, n, years);
  // The bytes are compared, since even a rounding difference would mean that data of the omitted
  // station had entered the calculation.
  EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(float)), 0);
  // The same change moves the slices that do contain station j.
  EXPECT_NE(slice_of(loo, 4, n, years), other_before);
}

}  // namespace
}  // namespace homog
