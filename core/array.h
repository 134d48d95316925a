// Arrays with the index ranges of the data model: 1-based unless a dimension says
// otherwise (the break-list slots 0..120), zero-filled, with extents set for the run.
//
// Storage is row-major: the last index varies fastest, so the per-station loops
// over years, months and days run over contiguous memory. The lower bound is
// subtracted in exactly one place (the constant `base_`); indices are checked
// against the bounds in debug and sanitizer builds.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include "check.h"

namespace homog {

// One dimension: the indices lo..hi.
struct Dim {
  int lo = 1;
  int hi = 0;
  constexpr int extent() const { return hi - lo + 1; }
};
constexpr Dim dim(int count) { return Dim{1, count}; }
constexpr Dim dim(int lo, int hi) { return Dim{lo, hi}; }

namespace detail {
constexpr Dim as_dim(int count) { return dim(count); }
constexpr Dim as_dim(Dim d) { return d; }
}  // namespace detail

template <class T, int R>
class Array {
  static_assert(R >= 1 && R <= 4, "arrays of rank 1 to 4");

 public:
  Array() = default;
  template <class... D>
    requires(sizeof...(D) == R)
  explicit Array(D... dims) {
    reset(detail::as_dim(dims)...);
  }
  Array(Array&&) noexcept = default;
  Array& operator=(Array&&) noexcept = default;
  Array(const Array&) = delete;  // the tables are large: copies are explicit
  Array& operator=(const Array&) = delete;

  // New extents; every element zero.
  template <class... D>
    requires(sizeof...(D) == R)
  void reset(D... dims) {
    const Dim ds[R] = {detail::as_dim(dims)...};
    std::ptrdiff_t stride = 1;
    base_ = 0;
    for (int d = R - 1; d >= 0; --d) {
      HOMOG_CHECK(ds[d].extent() >= 0);
      dims_[d] = ds[d];
      strides_[d] = stride;
      base_ -= static_cast<std::ptrdiff_t>(ds[d].lo) * stride;
      stride *= ds[d].extent();
    }
    size_ = static_cast<std::size_t>(stride);
    data_.reset(size_ ? new T[size_]() : nullptr);
  }

  Array clone() const {
    Array copy;
    for (int d = 0; d < R; ++d) {
      copy.dims_[d] = dims_[d];
      copy.strides_[d] = strides_[d];
    }
    copy.base_ = base_;
    copy.size_ = size_;
    copy.data_.reset(size_ ? new T[size_] : nullptr);
    if (size_) std::memcpy(copy.data_.get(), data_.get(), size_ * sizeof(T));
    return copy;
  }

  void fill(const T& value) {
    for (std::size_t i = 0; i < size_; ++i) data_[i] = value;
  }

  template <class... I>
    requires(sizeof...(I) == R)
  T& operator()(I... index) {
    return data_[offset(static_cast<int>(index)...)];
  }
  template <class... I>
    requires(sizeof...(I) == R)
  const T& operator()(I... index) const {
    return data_[offset(static_cast<int>(index)...)];
  }

  int lo(int d) const { return dims_[d].lo; }
  int hi(int d) const { return dims_[d].hi; }
  int extent(int d) const { return dims_[d].extent(); }
  std::size_t size() const { return size_; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }

 private:
  template <class... I>
  std::ptrdiff_t offset(I... index) const {
    const int idx[R] = {index...};
    std::ptrdiff_t off = base_;
    for (int d = 0; d < R; ++d) {
#if HOMOG_BOUNDS_CHECK
      HOMOG_CHECK(idx[d] >= dims_[d].lo && idx[d] <= dims_[d].hi);
#endif
      off += static_cast<std::ptrdiff_t>(idx[d]) * strides_[d];
    }
    return off;
  }

  Dim dims_[R] = {};
  std::ptrdiff_t strides_[R] = {};
  std::ptrdiff_t base_ = 0;
  std::size_t size_ = 0;
  std::unique_ptr<T[]> data_;
};

// The station-year tables (station, year index, element), the month flags
// (station, year index, month), the daily tables (station, year, month, day).
using StationYearTable = Array<float, 3>;
using MonthFlags = Array<int, 3>;
using DailyTable = Array<float, 4>;

// Per-station vectors and station-by-station tables.
using IntVector = Array<int, 1>;
using RealVector = Array<float, 1>;
using IntTable = Array<int, 2>;
using RealTable = Array<float, 2>;

// Series per station and reference section: (station, section, year, element).
// Each station holds only as many sections as it has been given room for, so a
// network needs the memory of its actual sections, not of the 80 it may have.
// Making room keeps what the station already holds; new room is zero.
class SectionSeries {
 public:
  SectionSeries() = default;
  SectionSeries(int station_count, int year_count, int element_count) {
    reset(station_count, year_count, element_count);
  }
  SectionSeries(SectionSeries&&) noexcept = default;
  SectionSeries& operator=(SectionSeries&&) noexcept = default;
  SectionSeries(const SectionSeries&) = delete;
  SectionSeries& operator=(const SectionSeries&) = delete;

  void reset(int station_count, int year_count, int element_count) {
    stations_ = station_count;
    years_ = year_count;
    elements_ = element_count;
    blocks_.reset(station_count > 0 ? new Block[station_count] : nullptr);
  }

  // Room for sections 1..section_count of station s.
  void reserve(int s, int section_count) {
    check_station(s);
    Block& b = blocks_[s - 1];
    if (section_count <= b.sections) return;
    const std::size_t per_section = static_cast<std::size_t>(years_) * elements_;
    std::unique_ptr<float[]> grown(new float[per_section * section_count]());
    if (b.sections > 0) std::memcpy(grown.get(), b.data.get(), per_section * b.sections * sizeof(float));
    b.data = std::move(grown);
    b.sections = section_count;
  }
  int capacity(int s) const {
    check_station(s);
    return blocks_[s - 1].sections;
  }

  float& operator()(int s, int k, int y, int e) { return blocks_[s - 1].data[offset(s, k, y, e)]; }
  const float& operator()(int s, int k, int y, int e) const {
    return blocks_[s - 1].data[offset(s, k, y, e)];
  }

  int station_count() const { return stations_; }
  int year_count() const { return years_; }
  int element_count() const { return elements_; }

  // Bytes held by all stations (for the memory figures).
  std::size_t bytes() const {
    std::size_t total = 0;
    for (int s = 0; s < stations_; ++s)
      total += static_cast<std::size_t>(blocks_[s].sections) * years_ * elements_ * sizeof(float);
    return total;
  }

 private:
  struct Block {
    int sections = 0;
    std::unique_ptr<float[]> data;
  };
  void check_station(int s) const { HOMOG_CHECK(s >= 1 && s <= stations_); }
  std::size_t offset(int s, int k, int y, int e) const {
#if HOMOG_BOUNDS_CHECK
    check_station(s);
    HOMOG_CHECK(k >= 1 && k <= blocks_[s - 1].sections);
    HOMOG_CHECK(y >= 1 && y <= years_);
    HOMOG_CHECK(e >= 1 && e <= elements_);
#else
    (void)s;
#endif
    return (static_cast<std::size_t>(k - 1) * years_ + (y - 1)) * elements_ + (e - 1);
  }

  int stations_ = 0;
  int years_ = 0;
  int elements_ = 0;
  std::unique_ptr<Block[]> blocks_;
};

}  // namespace homog
