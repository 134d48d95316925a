// Monthly ANOVA of the seasonal amplitude and the break test: the amplitude
// correction of the level-corrected series, the amplitude jumps, and in the
// evaluation passes the significance of every break.
#include <cmath>

#include "core.h"
#include "monthly_model.h"

namespace homog {

namespace {

// A break scoring below this fails the test.
constexpr float kBreakThreshold = 0.566f;

// The profile-weighted sum of a year's amplitude corrections, divided by -12:
// what takes the annual mean of the seasonal correction off.
float annual_mean_removal(const Array<float, 3>& correction, int s, int y, const RealVector& profile) {
  float a = 0.0f;
  for (int m = 1; m <= 12; ++m) a += correction(s, y, m) * profile(m);
  return a / -12.0f;
}

}  // namespace

// anova_mode 2: first pass, no test, homogenised_relative_series written;
// 3: every break tested; a break below the threshold gets break_keep 0, the
// mode becomes 4 and no amplitude correction is applied in this pass.
void anova2(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
            const StationYearTable& level_corrected_series, StationYearTable& homogenised_series,
            const ReferenceSections& sections, const SectionSeries& level_corrected_relative_series,
            SectionSeries& homogenised_relative_series, Array<float, 3>& amplitude_correction,
            const RealTable& level_jump, RealTable& amplitude_jump, IntTable& break_keep, RealTable& break_score,
            const RealTable& break_sd, int& anova_mode, const RealVector& significance_table,
            const SeasonalTables& seasonal, float contrast_scale) {
  const RealVector& profile = seasonal.seasonal_profile;
  for (int s = 1; s <= station_count; ++s)
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m) {
        amplitude_correction(s, y, m) = 0.0f;
        homogenised_series(s, y, m) = level_corrected_series(s, y, m);
      }

  MonthlyModel model(station_count, year_count, network_start, network_end, homog_start, homog_end, breaks,
                     MarkPolicy::temperature);
  Array<float, 3> index(dim(station_count), dim(year_count), dim(12));
  for (int s = 1; s <= station_count; ++s) {
    if (breaks.break_count(s) < 0) continue;
    break_keep(s, breaks.break_count(s) + 1) = 1;
    seasonality_index(level_corrected_series, s, homog_start(s), homog_end(s), seasonal, index);
  }
  model.fit(index, kAllMonths, nullptr);

  for (int s = 1; s <= station_count; ++s) {
    const int n = breaks.break_count(s);
    for (int slot = 1; slot <= n + 1; ++slot) {
      if (slot <= n) {
        const int b = slot;
        amplitude_jump(s, b) = model.jump(s, b);
        break_keep(s, b) = 1;
        break_score(s, b) = 0.0f;
        if (anova_mode != kAnovaFirstPass) {
          float before = 0.0f;
          float after = 0.0f;
          break_segment_lengths(breaks, s, b, before, after);
          const float d = std::fabs(level_jump(s, b)) + std::fabs(amplitude_jump(s, b)) / contrast_scale;
          if (break_test(before, after, d, break_sd(s, b), significance_table, kBreakThreshold, break_keep(s, b),
                         break_score(s, b)))
            anova_mode = kAnovaFailed;
        }
      }
      if (anova_mode != kAnovaFailed)
        model.write_correction(model.first_segment(s) + slot - 1, amplitude_correction, kAllMonths);
    }
  }
  if (anova_mode == kAnovaFailed) return;

  const MonthlyExtension rule{kAllMonths, 1, false, true};
  for (int s = 1; s <= station_count; ++s) {
    for (int y = homog_start(s); y <= homog_end(s); ++y) {
      const float removal = annual_mean_removal(amplitude_correction, s, y, profile);
      for (int m = 1; m <= 12; ++m)
        homogenised_series(s, y, m) =
            level_corrected_series(s, y, m) + amplitude_correction(s, y, m) * profile(m) + removal;
    }
    // The shaped correction of an extension or walk month, without removal of
    // an annual mean. Only a homogenised station reaches the walk, and it has
    // an applicable period.
    const auto shaped = [&](int y, int m, float c) {
      homogenised_series(s, y, m) = level_corrected_series(s, y, m) + c * profile(m);
    };
    extend_backward(
        amplitude_correction, s, breaks.break_count(s) >= 0, period_start(s), true, homog_start(s), homog_end(s),
        rule, shaped, [&](int y, int m) { return level_corrected_series(s, y, m) < -99.0f; },
        [&](int y, int m, float c, bool) { shaped(y, m, c); });

    if (anova_mode == kAnovaFirstPass && breaks.break_count(s) >= 0) {
      homogenised_relative_series.reserve(s, sections.section_count(s));
      for (int g = 1; g <= sections.section_count(s); ++g)
        for (int y = sections.section_first(s, g); y <= sections.section_last(s, g); ++y) {
          const float removal = annual_mean_removal(amplitude_correction, s, y, profile);
          for (int m = 1; m <= 12; ++m)
            homogenised_relative_series(s, g, y, m) =
                level_corrected_relative_series(s, g, y, m) + amplitude_correction(s, y, m) * profile(m) + removal;
        }
    }
  }
}

}  // namespace homog
