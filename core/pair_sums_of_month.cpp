// One month of a station added to its pair sums with a row of stations.
#include <bit>
#include <cstdint>

#include "station_months.h"

namespace homog {

// Every lane is its own sum, so the loop runs on vectors of any width with the
// values of the plain loop; the widest the processor has is chosen at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void pair_sums_of_month(float x, const float* __restrict y, const std::uint32_t* __restrict usable, int n,
                        float* __restrict sx, float* __restrict sxx, float* __restrict sy, float* __restrict syy,
                        float* __restrict sxy, int* __restrict count) {
  const std::uint32_t x_bits = std::bit_cast<std::uint32_t>(x);
  for (int k = 0; k < n; ++k) {
    const float xk = std::bit_cast<float>(x_bits & usable[k]);
    const float yk = y[k];
    sx[k] += xk;
    sxx[k] += xk * xk;
    sy[k] += yk;
    syy[k] += yk * yk;
    sxy[k] += xk * yk;
    count[k] += static_cast<int>(usable[k] & 1u);
  }
}

}  // namespace homog
