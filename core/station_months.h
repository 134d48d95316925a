// The monthly values of every station laid out for the pair loops of the
// network correlations (month index t = (year - 1) * 12 + month - 1), with a
// mark of the months that may enter a pair; a month without the mark holds 0.
// Month by month, the stations of one month side by side, for the pair sums
// of one station with a row of stations; station by station, each station's
// months in one run, for gathering the pairs of two stations.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "check.h"
#include "core.h"
#include "moments.h"

namespace homog {

// Adds one month of a station, value x, to its pair sums with n stations side
// by side: where usable(k) is all bits set, x to sx(k), x^2 to sxx(k), y(k) to
// sy(k), y(k)^2 to syy(k), x y(k) to sxy(k) and 1 to count(k); where it is 0,
// +0 to every sum (y(k) is 0 there) and 0 to the count.
void pair_sums_of_month(float x, const float* y, const std::uint32_t* usable, int n, float* sx, float* sxx,
                        float* sy, float* syy, float* sxy, int* count);

// The running sums of the pairs of one station with each station of a row.
struct PairSums {
  explicit PairSums(int station_count)
      : sx(station_count), sxx(station_count), sy(station_count), syy(station_count), sxy(station_count),
        count(station_count) {}
  std::vector<float> sx, sxx, sy, syy, sxy;
  std::vector<int> count;
  // The moments of the pairs with station j (0-based here, as the vectors).
  PairMoments moments(int j) const {
    const int n = count[j];
    return {moments_of_sums(sx[j], sxx[j], n), moments_of_sums(sy[j], syy[j], n), sxy[j] / static_cast<float>(n)};
  }
};

class StationMonths {
 public:
  enum class Layout { month_by_month, station_by_station };
  StationMonths(int station_count, int year_count, Layout layout)
      : stations_(station_count),
        months_(12 * year_count),
        month_stride_(layout == Layout::month_by_month ? static_cast<std::size_t>(station_count) : 1),
        station_stride_(layout == Layout::month_by_month ? 1 : static_cast<std::size_t>(months_)),
        values_(static_cast<std::size_t>(station_count) * months_),
        usable_(static_cast<std::size_t>(station_count) * months_) {}

  int station_count() const { return stations_; }
  int month_count() const { return months_; }
  void set(int s, int t, float value, bool usable) {
    const std::size_t k = at(s, t);
    values_[k] = usable ? value : 0.0f;
    usable_[k] = usable ? kMark : 0u;
  }

  // The values of stations s and r in the months t = begin..end-1 that are
  // usable at both, in time order, into x and y (room for end - begin each);
  // returns their count.
  int collect(int s, int r, int begin, int end, float* x, float* y) const {
    const float* vs = values_.data() + at(s, begin);
    const float* vr = values_.data() + at(r, begin);
    const std::uint32_t* us = usable_.data() + at(s, begin);
    const std::uint32_t* ur = usable_.data() + at(r, begin);
    int count = 0;
    for (int t = begin; t < end; ++t) {
      x[count] = *vs;
      y[count] = *vr;
      count += static_cast<int>(*us & *ur & 1u);
      vs += month_stride_;
      vr += month_stride_;
      us += month_stride_;
      ur += month_stride_;
    }
    return count;
  }

  // The sums of the pairs of station s with every station r = first..last
  // over the months t = begin..end-1 that are usable at both, in time order:
  // x the value of s, y that of r, in slot r - 1 of `sums` (set to 0 first).
  // A month that is not usable at r adds +0 to every sum, which leaves it as
  // it is (a sum that starts at +0 never becomes -0), so each sum receives its
  // values as from the vectors of collect.
  // Month by month only.
  void sum_pairs(int s, int first, int last, int begin, int end, PairSums& sums) const {
    HOMOG_CHECK(station_stride_ == 1);
    const int o = first - 1;
    for (int r = o; r < last; ++r) {
      sums.sx[r] = sums.sxx[r] = sums.sy[r] = sums.syy[r] = sums.sxy[r] = 0.0f;
      sums.count[r] = 0;
    }
    for (int t = begin; t < end; ++t) {
      if (!usable_[at(s, t)]) continue;
      pair_sums_of_month(values_[at(s, t)], values_.data() + at(first, t), usable_.data() + at(first, t),
                         last - first + 1, sums.sx.data() + o, sums.sxx.data() + o, sums.sy.data() + o,
                         sums.syy.data() + o, sums.sxy.data() + o, sums.count.data() + o);
    }
  }

 private:
  static constexpr std::uint32_t kMark = 0xffffffffu;  // every bit: a mask of the value

  std::size_t at(int s, int t) const {
    return static_cast<std::size_t>(t) * month_stride_ + static_cast<std::size_t>(s - 1) * station_stride_;
  }

  int stations_;
  int months_;
  std::size_t month_stride_;
  std::size_t station_stride_;
  std::vector<float> values_;
  std::vector<std::uint32_t> usable_;
};

// The threads the rows of a network correlation run on: the solver's thread
// count for a rule of the moments, which is a plain function of them; one for
// a rule on the pair vectors, which may keep a state of its own.
inline int correlation_threads(const CorrelationRule& rule) { return rule.on_moments() ? solver_thread_count() : 1; }

// The correlations of one station with a row of stations by a correlation
// rule, with the work vectors of one thread.
class RowCorrelations {
 public:
  RowCorrelations(const StationMonths& months, const CorrelationRule& rule)
      : months_(months), rule_(rule), sums_(rule.on_moments() ? months.station_count() : 0),
        x_(rule.on_moments() ? 0 : months.month_count()), y_(x_.size()), products_(x_.size()),
        count_(months.station_count()), r_(months.station_count()) {}

  // For every station r = first..last: count(r) the pairs of s and r over the
  // common years of their periods (within 1..year_count), and corr(r) their
  // correlation when count(r) >= min_pairs (left as it was otherwise). The
  // pair sums run over the months of s's period: outside its period a station
  // has no usable month, so these are the months of the common years.
  void correlate(int s, int first, int last, const IntVector& period_start, const IntVector& period_end,
                 int year_count, int min_pairs) {
    const int s_first = std::max(period_start(s), 1);
    const int s_last = std::min(period_end(s), year_count);
    if (rule_.on_moments()) {
      if (s_first > s_last) {
        for (int r = first; r <= last; ++r) count_[r - 1] = 0;
        return;
      }
      months_.sum_pairs(s, first, last, (s_first - 1) * 12, s_last * 12, sums_);
      for (int r = first; r <= last; ++r) {
        count_[r - 1] = sums_.count[r - 1];
        if (count_[r - 1] >= min_pairs) r_[r - 1] = rule_(sums_.moments(r - 1));
      }
      return;
    }
    for (int r = first; r <= last; ++r) {
      const int common_first = std::max(s_first, period_start(r));
      const int common_last = std::min(s_last, period_end(r));
      const int n = common_first <= common_last ? months_.collect(s, r, (common_first - 1) * 12, common_last * 12,
                                                                  x_.data(), y_.data())
                                                : 0;
      count_[r - 1] = n;
      if (n >= min_pairs) rule_(x_.data(), y_.data(), products_.data(), n, r_[r - 1]);
    }
  }
  int count(int r) const { return count_[r - 1]; }
  float& corr(int r) { return r_[r - 1]; }

 private:
  const StationMonths& months_;
  const CorrelationRule& rule_;
  PairSums sums_;
  std::vector<float> x_, y_, products_;
  std::vector<int> count_;
  std::vector<float> r_;
};

}  // namespace homog
