#include "netgen.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

namespace homog::netgen {

namespace {

// Normal deviates from mt19937 by Box-Muller, the same on every platform.
class Normal {
 public:
  explicit Normal(std::uint32_t seed) : gen_(seed) {}
  double operator()() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    double u1 = (gen_() + 0.5) / 4294967296.0;
    double u2 = (gen_() + 0.5) / 4294967296.0;
    double r = std::sqrt(-2.0 * std::log(u1));
    spare_ = r * std::sin(2 * M_PI * u2);
    has_spare_ = true;
    return r * std::cos(2 * M_PI * u2);
  }
  double uniform() { return (gen_() + 0.5) / 4294967296.0; }

 private:
  std::mt19937 gen_;
  double spare_ = 0;
  bool has_spare_ = false;
};

int days_in(int year, int month) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0 && year != 1900) return 29;
  return d[month - 1];
}

double betacf(double a, double b, double x) {
  double qab = a + b, qap = a + 1, qam = a - 1, c = 1, d = 1 - qab * x / qap;
  if (std::fabs(d) < 1e-300) d = 1e-300;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 10000; ++m) {
    int m2 = 2 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < 1e-300) d = 1e-300;
    c = 1 + aa / c;
    if (std::fabs(c) < 1e-300) c = 1e-300;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < 1e-300) d = 1e-300;
    c = 1 + aa / c;
    if (std::fabs(c) < 1e-300) c = 1e-300;
    d = 1 / d;
    double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < 1e-15) break;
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

// Two-sided 5 % critical value of Student's t for df degrees of freedom.
double t_critical(int df) {
  double lo = 0, hi = 1000;
  for (int it = 0; it < 200; ++it) {
    double mid = (lo + hi) / 2;
    if (ibeta(df / 2.0, 0.5, df / (df + mid * mid)) > 0.05)
      lo = mid;
    else
      hi = mid;
  }
  return (lo + hi) / 2;
}

}  // namespace

std::string attab_text() {
  std::string out;
  for (int i = 1; i <= 200; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%7.3f\n", 1.0 / t_critical(i));
    out += buf;
  }
  return out;
}

void write_attab() {
  std::ofstream out("attab.dat", std::ios::binary);
  out << attab_text();
}

void write_network(const NetworkPlan& plan) {
  const int S = plan.station_count, Y = plan.year_count;
  Normal rng(plan.seed);
  // The regional signal: a daily AR(1) anomaly shared by all stations.
  std::vector<std::vector<std::vector<double>>> regional(Y, std::vector<std::vector<double>>(12));
  double a = 0;
  for (int y = 0; y < Y; ++y)
    for (int m = 1; m <= 12; ++m) {
      int n = days_in(plan.start_year + y, m);
      regional[y][m - 1].resize(n);
      for (int d = 0; d < n; ++d) {
        a = 0.7 * a + std::sqrt(1 - 0.49) * plan.regional_sd * rng();
        regional[y][m - 1][d] = a;
      }
    }
  for (int s = 1; s <= S; ++s) {
    char num[3] = {static_cast<char>('0' + s / 10), static_cast<char>('0' + s % 10), 0};
    const std::string base = plan.network_name + num;
    char name[64];
    std::snprintf(name, sizeof name, "Station %-2d %-29s", s, plan.network_name.c_str());
    const double offset = 1.5 * rng();
    const double amplitude = 10.0 + 1.0 * rng();
    const int first_year = (plan.stagger_years > 0) ? (s % 4) * plan.stagger_years : 0;
    std::ofstream daily, monthly;
    if (plan.daily_files) daily.open(base + "d.txt", std::ios::binary);
    if (plan.monthly_files) monthly.open(base + ".txt", std::ios::binary);
    if (plan.daily_files) daily << name << "\n";
    if (plan.monthly_files) monthly << name << "\n";
    for (int y = 0; y < Y; ++y) {
      const int year = plan.start_year + y;
      char line[64];
      if (plan.monthly_files) {
        std::snprintf(line, sizeof line, "%d", year);
        monthly << line;
      }
      for (int m = 1; m <= 12; ++m) {
        const int n = days_in(year, m);
        const long month_index = static_cast<long>(y) * 12 + m;
        double shift = 0;
        for (const Step& st : plan.steps)
          if (st.station == s && month_index > static_cast<long>(st.year_index - 1) * 12 + st.month) shift += st.size;
        for (int om : plan.outlier_months)
          if (s == 1 && om == month_index) shift += 8.0;
        const bool month_missing = y < first_year || rng.uniform() < plan.missing_month_rate;
        double sum = 0;
        int valid = 0, missing = 0;
        if (plan.daily_files) {
          std::snprintf(line, sizeof line, "%d %d", year, m);
          daily << line;
        }
        int doy0 = 0;
        for (int mm = 1; mm < m; ++mm) doy0 += days_in(year, mm);
        for (int d = 0; d < n; ++d) {
          const double doy = doy0 + d + 1;
          double v = offset - amplitude * std::cos(2 * M_PI * (doy - 15) / 365.25) + regional[y][m - 1][d] +
                     plan.station_noise_sd * rng() + shift;
          bool miss = month_missing || rng.uniform() < plan.missing_day_rate;
          if (miss) {
            ++missing;
            v = -99.9;
          } else {
            sum += std::round(v * 10) / 10;
            ++valid;
          }
          if (plan.daily_files) {
            std::snprintf(line, sizeof line, " %.1f", v);
            daily << line;
          }
        }
        if (plan.daily_files) daily << "\n";
        if (plan.monthly_files) {
          double mv = (missing > 7 || valid == 0) ? -999.9 : sum / valid;
          std::snprintf(line, sizeof line, " %.2f", mv);
          monthly << line;
        }
      }
      if (plan.monthly_files) monthly << "\n";
    }
  }
}

}  // namespace homog::netgen
