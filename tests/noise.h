// Reproducible Gaussian noise for the fixtures of the detection tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace homog::test {

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : engine_(seed) {}
  // One value of N(0, sd^2) (Box-Muller on the 32-bit Mersenne twister).
  float operator()(float sd) {
    const double u1 = (static_cast<double>(engine_() >> 8) + 0.5) / 16777216.0;
    const double u2 = static_cast<double>(engine_() >> 8) / 16777216.0;
    const double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    return static_cast<float>(sd * z);
  }

 private:
  std::mt19937 engine_;
};

}  // namespace homog::test
