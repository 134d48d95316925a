// The monthly values of every station laid out for the pair loops of the
// network correlations: one contiguous run of 12 x year_count values per
// station (month index t = (year - 1) * 12 + month - 1), with a mask of the
// months that may enter a pair.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include <cstddef>
#include <vector>

namespace homog {

class StationMonths {
 public:
  StationMonths(int station_count, int year_count)
      : months_(12 * year_count),
        values_(static_cast<std::size_t>(station_count) * months_),
        usable_(static_cast<std::size_t>(station_count) * months_) {}

  int month_count() const { return months_; }
  float* values(int s) { return values_.data() + static_cast<std::size_t>(s - 1) * months_; }
  unsigned char* usable(int s) { return usable_.data() + static_cast<std::size_t>(s - 1) * months_; }

  // The values of stations s and r in the months t = begin..end-1 that are
  // usable at both, in time order, into x and y (room for end - begin each);
  // returns their count.
  int collect(int s, int r, int begin, int end, float* x, float* y) const {
    const float* vs = values_.data() + static_cast<std::size_t>(s - 1) * months_;
    const float* vr = values_.data() + static_cast<std::size_t>(r - 1) * months_;
    const unsigned char* us = usable_.data() + static_cast<std::size_t>(s - 1) * months_;
    const unsigned char* ur = usable_.data() + static_cast<std::size_t>(r - 1) * months_;
    int count = 0;
    for (int t = begin; t < end; ++t) {
      x[count] = vs[t];
      y[count] = vr[t];
      count += us[t] & ur[t];
    }
    return count;
  }

 private:
  int months_;
  std::vector<float> values_;
  std::vector<unsigned char> usable_;
};

}  // namespace homog
