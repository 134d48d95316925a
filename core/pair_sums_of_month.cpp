// One month of a station added to its pair sums with a row of stations.
#include <bit>
#include <cstdint>

#include "station_months.h"

namespace homog {

namespace {

// Every lane is its own sum, so the loop runs on vectors of any width with the
// values of the plain loop.
inline __attribute__((always_inline)) void add_month(float x, const float* __restrict y,
                                                     const std::uint32_t* __restrict usable, int n,
                                                     float* __restrict sx, float* __restrict sxx,
                                                     float* __restrict sy, float* __restrict syy,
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

using Kernel = void (*)(float, const float*, const std::uint32_t*, int, float*, float*, float*, float*, float*,
                        int*);

void add_month_plain(float x, const float* y, const std::uint32_t* usable, int n, float* sx, float* sxx, float* sy,
                     float* syy, float* sxy, int* count) {
  add_month(x, y, usable, n, sx, sxx, sy, syy, sxy, count);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void add_month_avx2(float x, const float* y, const std::uint32_t* usable, int n,
                                                    float* sx, float* sxx, float* sy, float* syy, float* sxy,
                                                    int* count) {
  add_month(x, y, usable, n, sx, sxx, sy, syy, sxy, count);
}
#endif

// The widest vectors the processor has, chosen once.
Kernel choose_kernel() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return add_month_avx2;
#endif
  return add_month_plain;
}

}  // namespace

void pair_sums_of_month(float x, const float* y, const std::uint32_t* usable, int n, float* sx, float* sxx,
                        float* sy, float* syy, float* sxy, int* count) {
  static const Kernel kernel = choose_kernel();
  kernel(x, y, usable, n, sx, sxx, sy, syy, sxy, count);
}

}  // namespace homog
