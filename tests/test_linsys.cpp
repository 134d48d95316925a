#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "anova_system.h"
#include "core.h"
#include "dailytemp.h"
#include "records.h"
#include "reference_linsys.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using test::reference_linsys;

struct System {
  int n;
  RealTable matrix;
  RealVector rhs;
  // Extents larger than n, as a caller with a capacity-sized matrix has them.
  explicit System(int size, int spare = 3) : n(size), matrix(dim(size + spare), dim(size + spare)), rhs(dim(size + spare)) {}
  System copy() const {
    System c(0, 0);
    c.n = n;
    c.matrix = matrix.clone();
    c.rhs = rhs.clone();
    return c;
  }
};

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// How the solver is set to work: threads (more than one: a team that takes
// every step that can be split, however small the system), the widest vectors,
// and how many of the team's threads start (below 0: all).
struct Variant {
  int threads, lanes, started = -1;
};

// Sets the solver's hooks for its lifetime.
class SolverSetting {
 public:
  explicit SolverSetting(const Variant& v) {
    set_linsys_threads(v.threads);
    set_linsys_lane_limit(v.lanes);
    set_linsys_team_everywhere(v.threads > 1);
    set_linsys_thread_start_limit(v.started);
  }
  ~SolverSetting() {
    set_linsys_threads(0);
    set_linsys_lane_limit(16);
    set_linsys_team_everywhere(false);
    set_linsys_thread_start_limit(-1);
  }
  SolverSetting(const SolverSetting&) = delete;
  SolverSetting& operator=(const SolverSetting&) = delete;
};

// Solves with both and compares solution, destroyed rhs and upper triangle bit
// for bit; returns the number of differing values, -1 when both stopped the
// run, -2 when only one did.
int compare_with_reference(const System& input, const Variant& variant) {
  System fast = input.copy();
  System plain = input.copy();
  RealVector x_fast(dim(input.n)), x_plain(dim(input.n));
  test::ScratchDir dir;
  int fast_end;
  {
    SolverSetting setting(variant);
    fast_end = test::run_until_end([&] { linsys(x_fast, fast.matrix, fast.rhs, input.n); });
  }
  const int plain_end = test::run_until_end([&] { reference_linsys(x_plain, plain.matrix, plain.rhs, input.n); });
  if (fast_end != plain_end) return -2;
  if (fast_end != -1) return -1;
  int differing = 0;
  for (int i = 1; i <= input.n; ++i) {
    differing += !same_bits(x_fast(i), x_plain(i));
    differing += !same_bits(fast.rhs(i), plain.rhs(i));
    for (int j = i; j <= input.n; ++j) differing += !same_bits(fast.matrix(i, j), plain.matrix(i, j));
  }
  return differing;
}

// One thread and several; the widest vectors the processor has and narrower ones.
const std::vector<Variant> kVariants = {{1, 16}, {4, 16}, {1, 8}, {3, 4}};

void expect_reference_values(const System& s, const std::string& what,
                             const std::vector<Variant>& variants = kVariants) {
  for (const Variant& v : variants)
    EXPECT_EQ(compare_with_reference(s, v), 0)
        << what << ", " << v.threads << " threads (" << v.started << " started), " << v.lanes << " lanes";
}

// Random entries in about `density` of the places, on a diagonal that now and
// then lies below the pivot floor; such a row i gets strong entries at (i, i+1)
// and (i+1, i), so that the pivot comes from the next row and the system stays
// regular.
System random_system(int n, float density, unsigned seed) {
  System s(n);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 1; i <= n; ++i) {
    s.rhs(i) = 10.0f * value(rng);
    for (int j = 1; j <= n; ++j)
      if (i == j || unit(rng) < density) s.matrix(i, j) = value(rng);
  }
  for (int i = 1; i < n; i += 2) {
    if (rng() % 4 != 0) continue;
    s.matrix(i, i) = 0.000004f * value(rng);
    s.matrix(i, i + 1) = 1.0f + unit(rng);
    s.matrix(i + 1, i) = -1.0f - unit(rng);
  }
  return s;
}

System anova_system(int intervals, int segments, int stations, unsigned seed) {
  System s(intervals + segments);
  test::fill_anova_system({intervals, segments, stations, seed}, s.matrix, s.rhs);
  return s;
}

// ------------------------------------------------------------ hand-made cases

TEST(Linsys, FirstColumnOnlyInSecondRowMovesItUp) {
  System s(2, 0);
  s.matrix(1, 1) = 0.0f, s.matrix(1, 2) = 1.0f, s.rhs(1) = 5.0f;
  s.matrix(2, 1) = 2.0f, s.matrix(2, 2) = 3.0f, s.rhs(2) = 13.0f;
  RealVector x(dim(2));
  linsys(x, s.matrix, s.rhs, 2);
  EXPECT_EQ(x(1), -1.0f);
  EXPECT_EQ(x(2), 5.0f);
  EXPECT_EQ(s.rhs(1), 13.0f);
  EXPECT_EQ(s.rhs(2), 5.0f);
}

// Rows k..p move down by one when row p gives the pivot. Pivot row 4 for
// column 1 of a permutation: a swap would end at the same right-hand side. Pivot
// row 4 for column 1, then row 4 for column 2: the old rows 1 and 2 keep their
// order and row 1 gives the pivot of column 3 (after swaps row 2 would, leaving
// the right-hand side 40, 30, 20, -10 and the last pivot -2).
TEST(Linsys, RowsAreRotatedNotSwapped) {
  struct Case {
    float rows[4][4], rhs[4], solution[4], eliminated_rhs[4], last_pivot;
  };
  const Case cases[] = {
      {{{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}}, {10, 20, 30, 40}, {40, 10, 20, 30}, {40, 10, 20, 30}, 1},
      {{{0, 0, 1, 1}, {0, 0, 1, 3}, {0, 1, 0, 0}, {1, 0, 0, 0}}, {10, 20, 30, 40}, {40, 30, 5, 5}, {40, 30, 10, 10}, 2},
  };
  for (const Case& c : cases) {
    System s(4, 0);
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 4; ++j) s.matrix(i, j) = c.rows[i - 1][j - 1];
      s.rhs(i) = c.rhs[i - 1];
    }
    RealVector x(dim(4));
    linsys(x, s.matrix, s.rhs, 4);
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(x(i), c.solution[i - 1]) << i;
      EXPECT_EQ(s.rhs(i), c.eliminated_rhs[i - 1]) << i;
    }
    EXPECT_EQ(s.matrix(4, 4), c.last_pivot);
  }
}

TEST(Linsys, SingularSystemSetsTheLastUnknownToZero) {
  // Row 3 = row 1 + row 2; the right-hand side is consistent.
  System s(3, 0);
  const float rows[3][3] = {{2, 1, 1}, {1, 3, 2}, {3, 4, 3}};
  const float b[3] = {4, 6, 10};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) s.matrix(i, j) = rows[i - 1][j - 1];
    s.rhs(i) = b[i - 1];
  }
  RealVector x(dim(3));
  linsys(x, s.matrix, s.rhs, 3);
  EXPECT_EQ(x(3), 0.0f);
  EXPECT_FLOAT_EQ(x(2), 1.6f);
  EXPECT_FLOAT_EQ(x(1), 1.2f);
}

TEST(Linsys, OneAndNoUnknowns) {
  struct Case {
    float a, b, expected;
  };
  for (const Case& c : {Case{4.0f, 2.0f, 0.5f}, Case{-0.00002f, 1.0f, -50000.0f}, Case{0.00001f, 1.0f, 0.0f},
                        Case{0.0f, 3.0f, 0.0f}}) {
    System s(1, 0);
    s.matrix(1, 1) = c.a;
    s.rhs(1) = c.b;
    RealVector x(dim(1));
    x(1) = 99.0f;
    linsys(x, s.matrix, s.rhs, 1);
    EXPECT_EQ(x(1), c.expected) << c.a;
  }
  System s(2);
  RealVector x(dim(2));
  x(1) = 7.0f;
  linsys(x, s.matrix, s.rhs, 0);
  EXPECT_EQ(x(1), 7.0f);
}

// A column without a pivot stops the run: in a small dense system, in a large
// sparse one, and in a large dense one solved by a team of threads.
TEST(Linsys, ColumnWithoutPivotStopsTheRun) {
  std::vector<System> cases;
  cases.emplace_back(2, 0);
  cases.back().matrix(1, 1) = 0.000001f, cases.back().matrix(1, 2) = 1.0f;
  cases.back().matrix(2, 1) = -0.000001f, cases.back().matrix(2, 2) = 2.0f;
  cases.push_back(random_system(300, 0.01f, 5));
  for (int i = 1; i <= 300; ++i) cases.back().matrix(i, 60) = 0.0f;
  cases.push_back(random_system(640, 1.0f, 6));
  for (int i = 1; i <= 640; ++i) cases.back().matrix(i, 500) = 0.0f;
  SolverSetting setting({4, 16});
  for (System& s : cases) {
    test::ScratchDir dir;
    test::write_file("Error message.txt", "an older message\n");
    RealVector x(dim(s.n));
    const int status = test::run_until_end([&] { linsys(x, s.matrix, s.rhs, s.n); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(test::read_file("Error message.txt"), "  Indefinite equation system\n");
  }
}

// ------------------------------------------------- the fast schedule, bit for bit

TEST(Linsys, MatchesThePlainEliminationOnRandomSystems) {
  struct Case {
    int n;
    float density;
  };
  const Case cases[] = {{3, 1.0f}, {17, 1.0f}, {40, 0.3f}, {97, 1.0f}, {150, 0.02f},
                        {260, 0.05f}, {640, 1.0f}, {400, 0.004f}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    expect_reference_values(random_system(c.n, c.density, seed++),
                            "n " + std::to_string(c.n) + " density " + std::to_string(c.density));
  }
}

TEST(Linsys, MatchesThePlainEliminationOnAnovaSystems) {
  struct Case {
    int intervals, segments, stations;
  };
  for (const Case& c : {Case{48, 6, 6}, Case{240, 60, 12}, Case{360, 300, 25}, Case{480, 120, 40}}) {
    expect_reference_values(anova_system(c.intervals, c.segments, c.stations, 11),
                            "E " + std::to_string(c.intervals) + " D " + std::to_string(c.segments));
  }
}

// Inputs where skipping a zero update would change a value: -0 entries, and
// infinities or NaN that appear in the input or through overflow on the way.
TEST(Linsys, MatchesThePlainEliminationWithSpecialValues) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Entry {
    int i, j;
    float value;
  };
  const std::vector<std::vector<Entry>> cases = {
      {{5, 9, -0.0f}, {9, 12, -0.0f}},                    // -0 in the matrix
      {{0, 7, -0.0f}},                                    // -0 in the right-hand side (row 0)
      {{0, 30, inf}},                                     // an infinite right-hand side
      {{120, 200, inf}},                                  // an infinite entry in the last column
      {{60, 200, nan}},                                   // a NaN entry
      {{3, 3, 0.0001f}, {150, 3, 3e38f}},                 // overflow of a multiplier
      {{2, 2, 1e-4f}, {2, 200, 3e38f}, {44, 2, 2e30f}},   // overflow in a product
  };
  unsigned seed = 100;
  for (const auto& entries : cases) {
    System s = random_system(200, 0.02f, seed++);
    for (const Entry& e : entries) {
      if (e.i == 0)
        s.rhs(e.j) = e.value;
      else
        s.matrix(e.i, e.j) = e.value;
    }
    expect_reference_values(s, std::to_string(entries.front().i) + " " + std::to_string(entries.front().j));
  }
}

// ------------------------------------------- threads that cannot be started

// When the system refuses some or all of the team's threads, the solve goes on
// with those that started, down to the calling thread alone.
TEST(Linsys, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
  const std::vector<Variant> refused = {{4, 16, 0}, {4, 16, 1}, {8, 8, 2}, {3, 4, 1}};
  expect_reference_values(random_system(640, 1.0f, 21), "dense 640", refused);
  expect_reference_values(random_system(260, 0.05f, 22), "sparse 260", refused);
  expect_reference_values(anova_system(240, 60, 12, 23), "E 240 D 60", refused);
}

// The whole program with a team of which only one thread starts, every step
// split among them: the example network's result files as expected.
TEST(Linsys, ProgramRunWithRefusedThreadsWritesTheExpectedFiles) {
  namespace fs = std::filesystem;
  const fs::path source(HOMOG_SOURCE_DIR);
  const fs::path expected = source / "tests" / "golden" / "dailytemp-daily-filter";
  test::ScratchDir dir;
  for (const auto& e : fs::directory_iterator(source / "examples" / "exnet"))
    fs::copy_file(e.path(), e.path().filename());
  std::istringstream answers(test::read_file((expected / "answers.txt").string()));
  std::ostringstream console;
  std::streambuf* const in = std::cin.rdbuf(answers.rdbuf());
  std::streambuf* const out = std::cout.rdbuf(console.rdbuf());
  int status;
  {
    SolverSetting setting({4, 16, 1});
    status = run_program(dailytemp_main);
  }
  std::cin.rdbuf(in);
  std::cout.rdbuf(out);
  ASSERT_EQ(status, kStatusCompleted) << test::read_file("Error message.txt");
  int compared = 0;
  for (const auto& e : fs::directory_iterator(expected)) {
    const std::string name = e.path().filename().string();
    if (name.find("exnet") != 0 && name != "Control message.txt") continue;
    ++compared;
    EXPECT_TRUE(test::read_file(name) == test::read_file(e.path().string())) << name;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace homog
