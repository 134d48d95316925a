// Helpers of the network ANOVA tests: reproducible noise, the index step of
// an amplitude step, and an independent double-precision least-squares fit.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "network.h"

namespace homog::test {

// Normal deviates from the standard 32-bit Mersenne twister (Box-Muller), so
// the fixtures are the same with every standard library.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : engine_(seed) {}
  float operator()(float sd) {
    const double u1 = (static_cast<double>(engine_()) + 1.0) / 4294967296.0;
    const double u2 = static_cast<double>(engine_()) / 4294967296.0;
    return static_cast<float>(sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2));
  }

 private:
  std::mt19937 engine_;
};

// The step of the seasonality index that a seasonal-amplitude step of 1 (the
// profile times 1) makes.
inline float index_per_amplitude(const SeasonalTables& t) {
  float s = 0.0f;
  for (int m = 1; m <= 12; ++m) s += t.seasonality_weights(m) * t.seasonal_profile(m);
  return s / t.seasonality_weight_sum;
}

// Least squares for observations that are the sum of a few unit-coefficient
// parameters, through the normal equations with one parameter pinned to 0
// (the network models are determined up to one constant), by Gaussian
// elimination with partial pivoting.
class LeastSquares {
 public:
  explicit LeastSquares(int parameters) : n_(parameters), ata_(parameters * parameters, 0.0), atb_(parameters, 0.0) {}

  // value ~ sum of the parameters (0-based indices).
  void observe(const std::vector<int>& parameters, double value) {
    for (int a : parameters) {
      atb_[a] += value;
      for (int b : parameters) ata_[a * n_ + b] += 1.0;
    }
  }

  // Solution with parameter `pinned` fixed at 0.
  std::vector<double> solve(int pinned) const {
    std::vector<double> a = ata_;
    std::vector<double> b = atb_;
    for (int k = 0; k < n_; ++k) {
      a[pinned * n_ + k] = 0.0;
      a[k * n_ + pinned] = 0.0;
    }
    a[pinned * n_ + pinned] = 1.0;
    b[pinned] = 0.0;
    for (int k = 0; k < n_; ++k) {
      int p = k;
      for (int i = k + 1; i < n_; ++i)
        if (std::fabs(a[i * n_ + k]) > std::fabs(a[p * n_ + k])) p = i;
      if (p != k) {
        for (int j = 0; j < n_; ++j) std::swap(a[k * n_ + j], a[p * n_ + j]);
        std::swap(b[k], b[p]);
      }
      for (int i = k + 1; i < n_; ++i) {
        const double f = a[i * n_ + k] / a[k * n_ + k];
        if (f == 0.0) continue;
        for (int j = k; j < n_; ++j) a[i * n_ + j] -= f * a[k * n_ + j];
        b[i] -= f * b[k];
      }
    }
    std::vector<double> x(n_, 0.0);
    for (int k = n_ - 1; k >= 0; --k) {
      double s = b[k];
      for (int j = k + 1; j < n_; ++j) s -= a[k * n_ + j] * x[j];
      x[k] = s / a[k * n_ + k];
    }
    return x;
  }

 private:
  int n_;
  std::vector<double> ata_;
  std::vector<double> atb_;
};

}  // namespace homog::test
