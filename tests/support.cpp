#include "support.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run.h"

namespace homog::test {

ScratchDir::ScratchDir() {
  previous_ = std::filesystem::current_path().string();
  std::string templ = (std::filesystem::temp_directory_path() / "homog-test-XXXXXX").string();
  char* made = mkdtemp(templ.data());
  if (!made) std::abort();
  path_ = made;
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::filesystem::current_path(previous_);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& name, std::string_view text) {
  std::ofstream out(name, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& name) { return std::filesystem::exists(name); }

int run_until_end(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RunEnd& end) {
    return end.status;
  }
  return -1;
}

namespace {
// Student's t quantile by bisection on the regularised incomplete beta function.
double betacf(double a, double b, double x) {
  const double eps = 1e-15;
  double qab = a + b, qap = a + 1, qam = a - 1, c = 1, d = 1 - qab * x / qap;
  if (std::fabs(d) < 1e-300) d = 1e-300;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 10000; ++m) {
    int m2 = 2 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d; if (std::fabs(d) < 1e-300) d = 1e-300;
    c = 1 + aa / c; if (std::fabs(c) < 1e-300) c = 1e-300;
    d = 1 / d; h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d; if (std::fabs(d) < 1e-300) d = 1e-300;
    c = 1 + aa / c; if (std::fabs(c) < 1e-300) c = 1e-300;
    d = 1 / d;
    double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < eps) break;
  }
  return h;
}
double ibeta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  double bt = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log(1 - x));
  if (x < (a + 1) / (a + b + 2)) return bt * betacf(a, b, x) / a;
  return 1 - bt * betacf(b, a, 1 - x) / b;
}
double t_two_sided_p(double t, double df) { return ibeta(df / 2, 0.5, df / (df + t * t)); }
}  // namespace

std::string example_attab() {
  std::string out;
  for (int i = 1; i <= 200; ++i) {
    double lo = 0, hi = 100;
    for (int it = 0; it < 200; ++it) {
      double mid = (lo + hi) / 2;
      if (t_two_sided_p(mid, i) > 0.05) lo = mid; else hi = mid;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%7.3f\n", 1.0 / ((lo + hi) / 2));
    out += buf;
  }
  return out;
}

}  // namespace homog::test
