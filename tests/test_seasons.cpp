// The precipitation seasons from the snowy-season answers, and the tuning set
// each gives.
#include <gtest/gtest.h>

#include <vector>

#include "seasons.h"

namespace homog {
namespace {

TEST(Seasons, DerivationAndParameterSet) {
  struct Case {
    int first, last;         // as the dialogue stores them (0 is stored as 13 and 14)
    std::vector<int> snowy;  // the months of season 2; empty: one season
    float contrast_scale;
  };
  const Case cases[] = {
      {13, 14, {}, 0.0f},                               // no snowy season
      {11, 3, {11, 12, 1, 2, 3}, 1.4f},                 // over the turn of the year
      {6, 6, {5, 6, 7}, 3.0f},                          // one month, widened
      {1, 1, {12, 1, 2}, 3.0f},                         // widened back into December
      {12, 12, {11, 12, 1}, 3.0f},                      // widened on into January
      {12, 1, {11, 12, 1, 2}, 2.0f},                    // two months over the year end, widened
      {1, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3.0f / 9.0f},  // nine months: still two seasons
      {1, 10, {}, 0.0f},                                // ten months
      {12, 9, {}, 0.0f},                                // ten months over the year end
      {5, 4, {}, 0.0f},                                 // the whole year
  };
  for (const Case& c : cases) {
    const Seasons seasons = derive_seasons(c.first, c.last);
    const bool two = !c.snowy.empty();
    std::vector<int> expected(13, 1);
    for (int m : c.snowy) expected[m] = 2;
    for (int m = 1; m <= 12; ++m)
      EXPECT_EQ(seasons.season_of_month(m), expected[m]) << c.first << "-" << c.last << " month " << m;
    EXPECT_EQ(seasons.season_count, two ? 2 : 1) << c.first << "-" << c.last;
    EXPECT_EQ(seasons.snowy_month_count, static_cast<int>(c.snowy.size())) << c.first << "-" << c.last;

    const Tuning t = precipitation_tuning(seasons);
    EXPECT_EQ(t.contrast_scale, c.contrast_scale) << c.first << "-" << c.last;
    EXPECT_EQ(t.penalty_factor, two ? 1.0f : 1.4f);
    EXPECT_EQ(t.penalty_ceiling, two ? 2.0f : 2.6f);
    EXPECT_EQ(t.penalty_drop, two ? 1.05f : 1.3f);
    EXPECT_EQ(t.penalty_exponent, two ? 17.0f : 20.0f);
    EXPECT_EQ(t.reduction_threshold_1, two ? 3.5f : 1.65f);
    EXPECT_EQ(t.reduction_threshold_2, two ? 1.65f : 0.0f);
  }
}

}  // namespace
}  // namespace homog
