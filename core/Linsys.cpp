// Gaussian elimination with the first acceptable pivot.
//
// The values are those of the plain elimination: for k = 1..n-1 the first row
// p >= k in the current order with |a(p,k)| > 1e-5 is rotated up to row k (rows
// k..p-1 move down by one, keeping their order), and every row i > k receives
//   f = a(i,k) / a(k,k),  rhs(i) -= rhs(k) * f,  a(i,j) -= a(k,j) * f  (j > k),
// every product and difference rounded to 32 bits; the back substitution leaves
// an unknown at 0 when its pivot has vanished. Whatever the schedule below,
// every entry receives its updates one at a time in increasing k with the same
// operands, so the results are identical bit for bit:
//  - rows never move in memory during the elimination; the order is a list of
//    row numbers, and rows are put in that order once at the end;
//  - while the trailing rows are sparse, a step updates only the rows with a
//    non-zero a(i,k) and only the columns with a non-zero a(k,j). A skipped
//    update is x - (+-0), which leaves x as it is when the pivot row and f are
//    finite and x is not -0. No entry can become -0 unless the input holds one
//    (x - y is -0 only for x = -0), so these steps run only on an input without
//    -0, and a step whose pivot row holds a non-finite value is done densely;
//  - the rest is a recursive blocked elimination of the trailing rows whose
//    block updates keep the order of k for every entry, split over threads by
//    rows or columns (each entry is computed by one thread, the same way).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#if (defined(__x86_64__) || defined(__i386__)) && !defined(HOMOG_PORTABLE_SOLVER)
#define LINSYS_X86_KERNELS 1
#else
#define LINSYS_X86_KERNELS 0
#endif

#include "core.h"
#include "run.h"

namespace homog {

namespace {

constexpr float kPivotFloor = 0.00001f;

// The sparse steps stop when a step would update more than m^2 / kDenseRatio
// entries of the m trailing rows, or when fewer than kDenseRows rows remain.
constexpr std::int64_t kDenseRatio = 24;
constexpr int kDenseRows = 96;
// The blocked elimination factors panels of at most kBaseWidth columns
// column by column; the triangular updates work in blocks of kTrsmBase rows.
constexpr int kBaseWidth = 16;
constexpr int kTrsmBase = 32;
// Block sizes of the update kernel: kc steps by nc columns of packed pivot rows.
constexpr int kKc = 256;
constexpr int kNc = 256;
// A solve starts a team of threads only when its dense part has at least
// kTeamRows rows: below that, handing out the steps costs more than the
// threads give. In a team, below kParallelWork multiply-subtract pairs a block
// update runs on one thread; a row's steps of a panel, a chain of divisions,
// count as kPanelRowWork pairs.
constexpr std::int64_t kTeamRows = 2048;
constexpr std::int64_t kParallelWork = 1 << 20;
constexpr std::int64_t kPanelRowWork = 2048;
// How often a thread without work checks for it before it sleeps.
constexpr int kSpinChecks = 1 << 12;

int g_thread_setting = 0;
int g_thread_start_limit = -1;
bool g_team_everywhere = false;

// Without a setting: the processors the process may run on, at most 8.
int thread_count() {
  if (g_thread_setting >= 1) return g_thread_setting;
  int available = 0;
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) available = CPU_COUNT(&allowed);
#endif
  if (available <= 0) available = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(available, 1, 8);
}

// A fixed team of threads for one solve. run() hands out the parts
// 0..parts-1 to whoever of the team and the calling thread comes first, and
// returns when every part is done; a thread that comes late finds nothing left
// and is not waited for. A thread with nothing to do watches for the next run
// for a short while (the runs of a solve often follow each other closely) and
// then sleeps until it is woken, so an idle team takes no processor time.
// The team is as large as the system lets it be: a thread that cannot be
// started leaves the work to the others, down to the calling thread alone.
class Team {
 public:
  explicit Team(int size) {
    threads_.reserve(size > 1 ? size - 1 : 0);
    for (int t = 1; t < size; ++t) {
      try {
        if (g_thread_start_limit >= 0 && t > g_thread_start_limit)
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  ~Team() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

  int size() const { return static_cast<int>(threads_.size()) + 1; }

  void run(int parts, const std::function<void(int)>& fn) {
    std::uint32_t generation;
    bool sleeping;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      sleeping = sleepers_ > 0;
      generation = generation_.load(std::memory_order_relaxed) + 1;
      job_ = &fn;
      parts_ = parts;
      done_.store(0, std::memory_order_relaxed);
      ticket_.store(static_cast<std::uint64_t>(generation) << 32);
      generation_.store(generation, std::memory_order_release);
    }
    if (sleeping) wake_.notify_all();
    take_parts(generation, fn, parts);
    if (!spin_until([&] { return done_.load(std::memory_order_acquire) >= parts; })) {
      std::unique_lock<std::mutex> lock(mutex_);
      finished_.wait(lock, [&] { return done_.load(std::memory_order_acquire) >= parts; });
    }
  }

 private:
  // Checks ready() for a short while; true once it holds.
  template <class Ready>
  static bool spin_until(Ready&& ready) {
    for (int i = 0; i < kSpinChecks; ++i) {
      if (ready()) return true;
      relax();
    }
    return ready();
  }
  static void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  // The ticket holds the generation of the current run and its next part; a
  // thread takes parts only of the run it has read the job of.
  void take_parts(std::uint32_t generation, const std::function<void(int)>& fn, int parts) {
    std::uint64_t ticket = ticket_.load();
    for (;;) {
      const int part = static_cast<int>(ticket & 0xffffffffu);
      if ((ticket >> 32) != generation || part >= parts) return;
      if (ticket_.compare_exchange_weak(ticket, ticket + 1)) {
        fn(part);
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) {
          // The last part: the caller may be asleep.
          std::lock_guard<std::mutex> lock(mutex_);
          finished_.notify_one();
        }
        ticket = ticket_.load();
      }
    }
  }
  void work() {
    std::uint32_t seen = 0;
    for (;;) {
      auto news = [&] {
        return stop_.load(std::memory_order_acquire) || generation_.load(std::memory_order_acquire) != seen;
      };
      const std::function<void(int)>* job;
      int parts;
      {
        if (!spin_until(news)) {
          std::unique_lock<std::mutex> lock(mutex_);
          ++sleepers_;
          wake_.wait(lock, news);
          --sleepers_;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_.load(std::memory_order_relaxed)) return;
        seen = generation_.load(std::memory_order_relaxed);
        job = job_;
        parts = parts_;
      }
      take_parts(seen, *job, parts);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;      // a new run, or the end of the team
  std::condition_variable finished_;  // the last part of a run is done
  int sleepers_ = 0;                  // threads waiting on wake_ (under mutex_)
  const std::function<void(int)>* job_ = nullptr;
  int parts_ = 0;
  std::atomic<std::uint32_t> generation_{0};
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> stop_{false};
};

// The block update kernel, in the widest vectors the processor has: a tile of
// MR rows by NV vectors of columns stays in registers while the steps pass.
// Every lane computes c - u * f, as the plain elimination does, so every
// vector width gives the same values. On x86 the 8- and 16-lane kernels are
// chosen when the processor has them; elsewhere, or with
// HOMOG_PORTABLE_SOLVER, only the 4-lane kernel is built.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float v4 __attribute__((vector_size(16)));
typedef float v8 __attribute__((vector_size(32)));
typedef float v16 __attribute__((vector_size(64)));

template <class V>
[[gnu::always_inline]] inline V load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
[[gnu::always_inline]] inline void store(float* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// c(r, j0..j0+width-1) -= l(r, k) * u(k, .) for k = 0..kc-1 in turn, for the MR
// rows r; up holds u as kc rows of NR = NV lanes-wide vectors (zero beyond width).
template <class V, int MR, int NV>
[[gnu::always_inline]] inline void update_tile(float* const* c, const float* const* l, const float* up, int kc,
                                               int j0, int width) {
  constexpr int kLanes = sizeof(V) / sizeof(float);
  constexpr int kWidth = kLanes * NV;
  V acc[MR][NV];
  for (int r = 0; r < MR; ++r) {
    float t[kWidth] = {};
    const float* src = c[r] + j0;
    if (width < kWidth) {
      std::memcpy(t, src, sizeof(float) * width);
      src = t;
    }
    for (int v = 0; v < NV; ++v) acc[r][v] = load<V>(src + v * kLanes);
  }
  for (int k = 0; k < kc; ++k) {
    V u[NV];
    for (int v = 0; v < NV; ++v) u[v] = load<V>(up + kWidth * k + v * kLanes);
    for (int r = 0; r < MR; ++r) {
      const float f = l[r][k];
      for (int v = 0; v < NV; ++v) acc[r][v] = acc[r][v] - u[v] * f;
    }
  }
  for (int r = 0; r < MR; ++r) {
    float t[kWidth];
    float* dst = width < kWidth ? t : c[r] + j0;
    for (int v = 0; v < NV; ++v) store<V>(dst + v * kLanes, acc[r][v]);
    if (width < kWidth) std::memcpy(c[r] + j0, t, sizeof(float) * width);
  }
}

// Rows rows[0..count-1] (pointers at the first column), multipliers l_rows
// (pointers at the first step), against nc columns of packed pivot rows.
template <class V, int MR, int NV>
[[gnu::always_inline]] inline void update_rows(float* const* rows, const float* const* l_rows, int count,
                                               const float* packed, int kc, int nc) {
  constexpr int kWidth = sizeof(V) / sizeof(float) * NV;
  for (int i = 0; i < count; i += MR) {
    const int mr = std::min(MR, count - i);
    for (int j = 0; j < nc; j += kWidth) {
      const float* up = packed + static_cast<std::size_t>(j) * kc;
      const int width = std::min(kWidth, nc - j);
      if (mr == MR) {
        update_tile<V, MR, NV>(rows + i, l_rows + i, up, kc, j, width);
      } else {
        for (int r = 0; r < mr; ++r) update_tile<V, 1, NV>(rows + i + r, l_rows + i + r, up, kc, j, width);
      }
    }
  }
}

// Rows rows[0..count-1] (pointers at column 0) take each other's steps on the
// columns j_first..j_first+nc-1: row i, in increasing i, receives
// a(i,j) -= a(k,j) * a(i, step + k) for k = 0..i-1 in turn, with rows k final.
template <class V, int NV>
[[gnu::always_inline]] inline void solve_rows(float* const* rows, int count, int step, int j_first, int nc) {
  constexpr int kLanes = sizeof(V) / sizeof(float);
  constexpr int kWidth = kLanes * NV;
  const int j_end = j_first + nc;
  int j = j_first;
  for (; j + kWidth <= j_end; j += kWidth) {
    for (int i = 1; i < count; ++i) {
      V acc[NV];
      for (int v = 0; v < NV; ++v) acc[v] = load<V>(rows[i] + j + v * kLanes);
      const float* l = rows[i] + step;
      for (int k = 0; k < i; ++k) {
        const float f = l[k];
        for (int v = 0; v < NV; ++v) acc[v] = acc[v] - load<V>(rows[k] + j + v * kLanes) * f;
      }
      for (int v = 0; v < NV; ++v) store<V>(rows[i] + j + v * kLanes, acc[v]);
    }
  }
  for (; j < j_end; ++j) {
    for (int i = 1; i < count; ++i) {
      float x = rows[i][j];
      for (int k = 0; k < i; ++k) x = x - rows[k][j] * rows[i][step + k];
      rows[i][j] = x;
    }
  }
}

using RowsKernel = void (*)(float* const* rows, const float* const* l_rows, int count, const float* packed, int kc,
                            int nc);
using SolveKernel = void (*)(float* const* rows, int count, int step, int j_first, int nc);

// Four-lane vectors: every target has them or the compiler splits them into
// plain operations, with the same values.
void update_rows_v4(float* const* rows, const float* const* l_rows, int count, const float* packed, int kc, int nc) {
  update_rows<v4, 6, 2>(rows, l_rows, count, packed, kc, nc);
}
void solve_rows_v4(float* const* rows, int count, int step, int j_first, int nc) {
  solve_rows<v4, 2>(rows, count, step, j_first, nc);
}

#if LINSYS_X86_KERNELS
__attribute__((target("avx512f"))) void update_rows_avx512(float* const* rows, const float* const* l_rows,
                                                           int count, const float* packed, int kc, int nc) {
  update_rows<v16, 8, 2>(rows, l_rows, count, packed, kc, nc);
}
__attribute__((target("avx2"))) void update_rows_avx2(float* const* rows, const float* const* l_rows, int count,
                                                      const float* packed, int kc, int nc) {
  update_rows<v8, 6, 2>(rows, l_rows, count, packed, kc, nc);
}
__attribute__((target("avx512f"))) void solve_rows_avx512(float* const* rows, int count, int step, int j_first,
                                                          int nc) {
  solve_rows<v16, 2>(rows, count, step, j_first, nc);
}
__attribute__((target("avx2"))) void solve_rows_avx2(float* const* rows, int count, int step, int j_first, int nc) {
  solve_rows<v8, 2>(rows, count, step, j_first, nc);
}
#endif

struct Kernel {
  RowsKernel update;
  SolveKernel solve;
  int width;  // columns per packed tile
};
int g_lane_limit = 16;

Kernel choose_kernel() {
#if LINSYS_X86_KERNELS
  __builtin_cpu_init();
  if (g_lane_limit >= 16 && __builtin_cpu_supports("avx512f")) return {update_rows_avx512, solve_rows_avx512, 32};
  if (g_lane_limit >= 8 && __builtin_cpu_supports("avx2")) return {update_rows_avx2, solve_rows_avx2, 16};
#endif
  return {update_rows_v4, solve_rows_v4, 8};
}

class Elimination {
 public:
  Elimination(RealTable& matrix, RealVector& rhs, int n) : n_(n), rhs_(&rhs(1)), kernel_(choose_kernel()) {
    rows_.resize(n);
    physical_.resize(n);
    order_.resize(n);
    for (int r = 0; r < n; ++r) {
      physical_[r] = &matrix(r + 1, 1);
      rows_[r] = physical_[r];
      order_[r] = r;
    }
  }

  void eliminate() {
    int first_dense = 0;
    {
      std::vector<std::vector<int>> column_rows;
      const bool sparse = scan_input(column_rows);
      if (plain_ && sparse) first_dense = sparse_steps(column_rows);
    }
    if (first_dense < n_ - 1) {
      const int threads = thread_count();
      const std::int64_t m = n_ - first_dense;
      if (threads > 1 && (m >= kTeamRows || g_team_everywhere)) {
        team_ = std::make_unique<Team>(threads);
        if (team_->size() == 1) team_.reset();
      }
      eliminate_columns(first_dense, n_ - first_dense);
      team_.reset();
    }
    put_rows_in_order();
  }

  void back_substitute(float* solution) const {
    for (int k = n_ - 1; k >= 0; --k) {
      const float* a = physical_[k];
      solution[k] = 0.0f;
      if (std::fabs(a[k]) > kPivotFloor) {
        float s = rhs_[k];
        for (int j = k + 1; j < n_; ++j) s = s - a[j] * solution[j];
        solution[k] = s / a[k];
      }
    }
  }

 private:
  [[noreturn]] static void indefinite() { fatal_stop(Record() << " Indefinite equation system"); }

  // Rows at positions k..p: p moves to k, the others down by one.
  void rotate_up(int k, int p) {
    std::rotate(rows_.begin() + k, rows_.begin() + p, rows_.begin() + p + 1);
    std::rotate(order_.begin() + k, order_.begin() + p, order_.begin() + p + 1);
  }
  float& rhs_at(int position) { return rhs_[order_[position]]; }

  static std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }

  // Calls fn(j) for the entries a[j], j0 <= j < j1, that are not +0, passing
  // over runs of +0 a chunk at a time.
  template <class Fn>
  static void for_each_nonzero(const float* a, int j0, int j1, Fn&& fn) {
    constexpr int kChunk = 32;
    for (int c = j0; c < j1; c += kChunk) {
      const int e = std::min(j1, c + kChunk);
      std::uint32_t any = 0;
      for (int j = c; j < e; ++j) any |= bits(a[j]);
      if (any == 0) continue;
      for (int j = c; j < e; ++j)
        if (bits(a[j]) != 0) fn(j);
    }
  }

  // Reads the input once. plain_: no entry of the matrix or the right-hand
  // side is -0 or non-finite; then no entry ever becomes -0, and an update by a
  // zero multiplier or a zero pivot-row entry with finite operands changes
  // nothing. Returns whether the matrix is sparse enough for sparse steps, and
  // then the rows of the non-zero entries of each column.
  bool scan_input(std::vector<std::vector<int>>& column_rows) {
    bool sparse = n_ - 1 >= kDenseRows;
    if (sparse) column_rows.resize(n_);
    const std::int64_t dense_count = static_cast<std::int64_t>(n_) * n_ / 8;
    std::int64_t nonzero = 0;
    plain_ = true;
    for (int r = 0; r < n_; ++r) {
      const float* a = physical_[r];
      for_each_nonzero(a, 0, n_, [&](int j) {
        const std::uint32_t b = bits(a[j]);
        if (b == 0x80000000u || (b & 0x7f800000u) == 0x7f800000u) plain_ = false;
        ++nonzero;
        if (sparse) column_rows[j].push_back(r);
      });
      if (sparse && nonzero > dense_count) {
        sparse = false;
        column_rows.clear();
      }
      if (!std::isfinite(rhs_[r]) || bits(rhs_[r]) == 0x80000000u) plain_ = false;
    }
    return sparse;
  }

  // Sparse steps from k = 0 on a plain input, with the rows of the non-zero
  // entries of each column (a list may name a row twice, or a row whose entry
  // has become zero or which is a pivot row already); returns the first step
  // left to the dense part.
  int sparse_steps(std::vector<std::vector<int>>& column_rows) {
    const int n = n_;
    // The rows that are not pivot rows yet keep their input order, so the first
    // acceptable row of a column is the lowest-numbered acceptable one.
    std::vector<char> pivoted(n, 0);
    std::vector<int> seen(n, -1);
    std::vector<int> targets;
    std::vector<int> columns;
    std::vector<float> values;
    for (int k = 0; k < n - 1; ++k) {
      const std::int64_t m = n - k;
      if (m <= kDenseRows) return k;
      targets.clear();
      int pivot = n;
      for (int r : column_rows[k]) {
        if (pivoted[r] || seen[r] == k) continue;
        seen[r] = k;
        const float v = physical_[r][k];
        if (v != 0.0f) targets.push_back(r);
        if (r < pivot && std::fabs(v) > kPivotFloor) pivot = r;
      }
      if (pivot == n) indefinite();
      const float* u = physical_[pivot];
      columns.clear();
      values.clear();
      bool finite = std::isfinite(u[k]) && std::isfinite(rhs_[pivot]);
      for_each_nonzero(u, k + 1, n, [&](int j) {
        columns.push_back(j);
        values.push_back(u[j]);
        finite = finite && std::isfinite(u[j]);
      });
      const std::int64_t work = static_cast<std::int64_t>(targets.size()) * static_cast<std::int64_t>(columns.size());
      if (!finite || work * kDenseRatio > m * m) return k;

      const int p = static_cast<int>(std::lower_bound(order_.begin() + k, order_.end(), pivot) - order_.begin());
      rotate_up(k, p);
      pivoted[pivot] = 1;
      const float d = u[k];
      const float rhs_k = rhs_[pivot];
      for (int r : targets) {
        if (r == pivot) continue;
        float* a = physical_[r];
        const float f = a[k] / d;
        rhs_[r] = rhs_[r] - rhs_k * f;
        if (std::isfinite(f)) {
          for (std::size_t t = 0; t < columns.size(); ++t) {
            const int j = columns[t];
            const float old = a[j];
            const float now = old - values[t] * f;
            a[j] = now;
            // Zero is +0 here: nothing is -0.
            if (bits(old) == 0 && bits(now) != 0) column_rows[j].push_back(r);
          }
        } else {
          // 0 * f is NaN here: every column takes the update.
          for (int j = k + 1; j < n; ++j) {
            const float old = a[j];
            const float now = old - u[j] * f;
            a[j] = now;
            if (bits(old) == 0 && bits(now) != 0) column_rows[j].push_back(r);
          }
        }
      }
      std::vector<int>().swap(column_rows[k]);
    }
    return n - 1;
  }

  // The steps of columns c..c+w-1 (those below n-1) on the rows at positions
  // c..n-1, whose columns c..c+w-1 hold every update of the steps before c.
  void eliminate_columns(int c, int w) {
    if (w <= kBaseWidth) {
      factor_columns(c, w);
      return;
    }
    int h = w / 2;
    if (h > kBaseWidth) h -= h % kBaseWidth;
    eliminate_columns(c, h);
    apply_steps(c, h, c + h, w - h);
    eliminate_columns(c + h, w - h);
  }

  // Column by column: pivot, rotation, multipliers (kept below the diagonal)
  // and the updates of columns up to c+w-1 and of the right-hand side. The
  // pivots are first sought among the w rows at positions c..c+w-1 alone: the
  // first acceptable row there is the first of all. While they suffice, the
  // rows below take all the steps afterwards, each row at once; a step whose
  // pivot lies further down brings them up to date and goes on row by row.
  void factor_columns(int c, int w) {
    const int n = n_;
    const int end = std::min(c + w, n - 1);
    const int block_end = std::min(c + w, n);
    int k = c;
    for (; k < end; ++k) {
      int p = k;
      while (p < block_end && !(std::fabs(rows_[p][k]) > kPivotFloor)) ++p;
      if (p == block_end) break;
      if (p > k) rotate_up(k, p);
      eliminate_rows(k, k + 1, block_end, c + w);
    }
    // The rows below the block take steps c..k-1.
    const int below = n - block_end;
    constexpr int kRowsPerPart = 64;
    auto part = [&](int q) {
      const int i0 = block_end + q * kRowsPerPart;
      const int i1 = std::min(n, i0 + kRowsPerPart);
      for (int step = c; step < k; ++step) eliminate_rows(step, i0, i1, c + w);
    };
    run((below + kRowsPerPart - 1) / kRowsPerPart, below * kPanelRowWork, part);
    for (; k < end; ++k) {
      int p = k;
      while (p < n && !(std::fabs(rows_[p][k]) > kPivotFloor)) ++p;
      if (p == n) indefinite();
      if (p > k) rotate_up(k, p);
      eliminate_rows(k, k + 1, n, c + w);
    }
  }

  // Step k on the rows at positions i0..i1-1, columns k+1..j_end-1.
  void eliminate_rows(int k, int i0, int i1, int j_end) {
    const float* u = rows_[k];
    const float d = u[k];
    const float rhs_k = rhs_at(k);
    for (int i = i0; i < i1; ++i) {
      float* a = rows_[i];
      const float f = a[k] / d;
      a[k] = f;
      rhs_at(i) = rhs_at(i) - rhs_k * f;
      for (int j = k + 1; j < j_end; ++j) a[j] = a[j] - u[j] * f;
    }
  }

  // Steps ks..ks+kc-1 (factored) applied to columns js..js+jc-1 of the rows
  // below them: first among the pivot rows themselves, then below.
  void apply_steps(int ks, int kc, int js, int jc) {
    apply_within(ks, kc, js, jc);
    update_block(ks + kc, n_ - (ks + kc), ks, kc, js, jc);
  }

  // The pivot rows ks..ks+kc-1 take the steps among themselves (a triangular
  // solve), in halves: the upper half's steps reach the lower half before its own.
  void apply_within(int ks, int kc, int js, int jc) {
    if (kc > kTrsmBase) {
      const int h = kc / 2;
      apply_within(ks, h, js, jc);
      update_block(ks + h, kc - h, ks, h, js, jc);
      apply_within(ks + h, kc - h, js, jc);
      return;
    }
    constexpr int kChunk = 256;
    const int chunks = (jc + kChunk - 1) / kChunk;
    const SolveKernel solve = kernel_.solve;
    auto part = [&](int chunk) {
      const int j0 = js + chunk * kChunk;
      solve(rows_.data() + ks, kc, ks, j0, std::min(kChunk, js + jc - j0));
    };
    run(chunks, static_cast<std::int64_t>(kc) * kc / 2 * jc, part);
  }

  // Rows at positions is..is+ic-1, columns js..js+jc-1: a(i,j) -= a(i,k) * a(k,j)
  // for k = ks..ks+kc-1 in turn (a(i,k) holding the multipliers).
  void update_block(int is, int ic, int ks, int kc, int js, int jc) {
    if (ic <= 0 || jc <= 0 || kc <= 0) return;
    const Kernel& kern = kernel_;
    const int nr = kern.width;
    const int tiles = (jc + nr - 1) / nr;
    for (int k0 = ks; k0 < ks + kc; k0 += kKc) {
      // The pivot rows of kb steps, packed in tiles of nr columns (kb x nr each).
      const int kb = std::min(kKc, ks + kc - k0);
      packed_.resize(static_cast<std::size_t>(tiles) * nr * kb);
      for (int t = 0; t < tiles; ++t) {
        float* dst = packed_.data() + static_cast<std::size_t>(t) * nr * kb;
        const int width = std::min(nr, jc - t * nr);
        for (int k = 0; k < kb; ++k) {
          const float* src = rows_[k0 + k] + js + t * nr;
          for (int l = 0; l < nr; ++l) dst[k * nr + l] = l < width ? src[l] : 0.0f;
        }
      }
      // A part is a block of rows by kNc columns, whose packed pivot rows stay
      // in the core's cache; the parts of one block of rows follow each other.
      constexpr int kRowsPerPart = 48;
      const int column_blocks = (jc + kNc - 1) / kNc;
      const int parts = (ic + kRowsPerPart - 1) / kRowsPerPart * column_blocks;
      auto part = [&](int q) {
        const int i0 = is + q / column_blocks * kRowsPerPart;
        const int j0 = q % column_blocks * kNc;
        const int count = std::min(kRowsPerPart, is + ic - i0);
        float* c_rows[kRowsPerPart];
        const float* l_rows[kRowsPerPart];
        for (int r = 0; r < count; ++r) {
          l_rows[r] = rows_[i0 + r] + k0;
          c_rows[r] = rows_[i0 + r] + js + j0;
        }
        const float* block = packed_.data() + static_cast<std::size_t>(j0 / nr) * nr * kb;
        kern.update(c_rows, l_rows, count, block, kb, std::min(kNc, jc - j0));
      };
      run(parts, static_cast<std::int64_t>(ic) * kb * jc, part);
    }
  }

  template <class Fn>
  void run(int parts, std::int64_t work, Fn& fn) {
    if (team_ && (work >= kParallelWork || g_team_everywhere)) {
      team_->run(parts, std::function<void(int)>(std::ref(fn)));
    } else {
      for (int q = 0; q < parts; ++q) fn(q);
    }
  }

  // Row p of the matrix and of the right-hand side receive the row at position p.
  void put_rows_in_order() {
    std::vector<char> placed(n_, 0);
    std::vector<float> saved(n_);
    for (int start = 0; start < n_; ++start) {
      if (placed[start] || order_[start] == start) continue;
      std::memcpy(saved.data(), physical_[start], sizeof(float) * n_);
      const float saved_rhs = rhs_[start];
      int p = start;
      for (;;) {
        placed[p] = 1;
        const int source = order_[p];
        if (source == start) {
          std::memcpy(physical_[p], saved.data(), sizeof(float) * n_);
          rhs_[p] = saved_rhs;
          break;
        }
        std::memcpy(physical_[p], physical_[source], sizeof(float) * n_);
        rhs_[p] = rhs_[source];
        p = source;
      }
    }
  }

  int n_;
  float* rhs_;                     // by row of the matrix
  std::vector<float*> physical_;   // the rows of the matrix
  std::vector<float*> rows_;       // the row at each position
  std::vector<int> order_;         // the matrix row at each position
  std::vector<float> packed_;
  bool plain_ = false;
  Kernel kernel_;
  std::unique_ptr<Team> team_;
};

}  // namespace

void set_linsys_threads(int thread_count) { g_thread_setting = thread_count; }
int solver_thread_count() { return thread_count(); }
void set_linsys_lane_limit(int lanes) { g_lane_limit = lanes; }
void set_linsys_team_everywhere(bool everywhere) { g_team_everywhere = everywhere; }
void set_linsys_thread_start_limit(int threads) { g_thread_start_limit = threads; }

void linsys(RealVector& solution, RealTable& matrix, RealVector& rhs, int unknown_count) {
  const int n = unknown_count;
  if (n == 0) return;
  HOMOG_CHECK(matrix.lo(0) == 1 && matrix.lo(1) == 1 && matrix.hi(0) >= n && matrix.hi(1) >= n);
  HOMOG_CHECK(rhs.lo(0) == 1 && rhs.hi(0) >= n && solution.lo(0) == 1 && solution.hi(0) >= n);
  Elimination elimination(matrix, rhs, n);
  elimination.eliminate();
  elimination.back_substitute(&solution(1));
}

}  // namespace homog
