// Constant tables and small constructors of the shared tables.
#include "network.h"

namespace homog {

StationName make_station_name(std::string_view text) {
  StationName name;
  name.fill(' ');
  for (std::size_t i = 0; i < name.size() && i < text.size(); ++i) name[i] = text[i];
  return name;
}

const RecordFormat& station_name_format() {
  static const RecordFormat format("(A40)");
  return format;
}

// July to December as stored; January to June are their negatives. The weight
// sum is that of the absolute January-to-June weights, the divisor of the
// seasonality index.
SeasonalTables build_seasonal_tables() {
  SeasonalTables t;
  const float profile[6] = {0.5021f, 0.3226f, 0.0567f, -0.2244f, -0.4454f, -0.5471f};
  const float weights[6] = {1.0f, 0.5f, 0.0f, 0.0f, -1.0f, -1.0f};
  for (int m = 7; m <= 12; ++m) {
    t.seasonal_profile(m) = profile[m - 7];
    t.seasonality_weights(m) = weights[m - 7];
  }
  t.seasonality_weight_sum = 0.0f;
  for (int m = 1; m <= 6; ++m) {
    t.seasonal_profile(m) = -t.seasonal_profile(m + 6);
    t.seasonality_weights(m) = -t.seasonality_weights(m + 6);
    t.seasonality_weight_sum += t.seasonality_weights(m) < 0 ? -t.seasonality_weights(m) : t.seasonality_weights(m);
  }
  return t;
}

}  // namespace homog
