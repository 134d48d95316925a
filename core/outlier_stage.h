// What the outlier and short-term inhomogeneity stage shares.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

namespace homog {

// A station is examined unless its grade is 0 (no usable period) or a positive
// odd value (no reference section); negative values are examined.
inline bool examined_station(int station_quality) {
  return station_quality != 0 && !(station_quality > 0 && station_quality % 2 == 1);
}

}  // namespace homog
