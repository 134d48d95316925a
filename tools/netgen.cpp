/*
 * Builds artificial station series day by day and writes them as text files, and computes a table
 * of reciprocal Student t values. Writing starts with a check of the plan; then one writer per
 * kind of element draws a regional series for the whole period and derives the stations from it
 * one after the other. Both stages share one random generator, so the order and number of draws
 * are part of the result: an extra draw changes everything after it. Planting uses a generator of
 * its own and only appends to the plan, so it has to run before writing.
 */
#include "netgen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

namespace homog::netgen {

namespace {

// Normal deviates from mt19937 by Box-Muller, the same on every platform.
class Normal {
 public:
  explicit Normal(std::uint32_t seed) : gen_(seed) {}
  // Each pair of uniform numbers gives two deviates; the second waits in spare_ for the next call.
  // A call of uniform() in between leaves the spare alone but moves the generator on for the next
  // pair.
  double operator()() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    // The added half keeps the result strictly between 0 and 1, so the logarithm never gets 0.
    // Separate statements fix which draw becomes u1 and which u2.
    double u1 = (gen_() + 0.5) / 4294967296.0;
    double u2 = (gen_() + 0.5) / 4294967296.0;
    double r = std::sqrt(-2.0 * std::log(u1));
    spare_ = r * std::sin(2 * M_PI * u2);
    has_spare_ = true;
    return r * std::cos(2 * M_PI * u2);
  }
  // Never returns 0 or 1, so a comparison with a rate of 0 never holds and one with a rate of 1
  // always does.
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

// Evaluates the continued fraction of the incomplete beta function by the modified Lentz method: c
// and d carry the ratios of successive numerators and denominators, and h is the running product.
// Each turn of the loop applies two coefficients.
double betacf(double a, double b, double x) {
  double qab = a + b, qap = a + 1, qam = a - 1, c = 1, d = 1 - qab * x / qap;
  // A tiny number takes the place of a vanishing denominator here and below, which avoids a
  // division by zero.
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

// The regularized incomplete beta function. The early returns keep log(x) and log(1 - x) finite,
// and working with lgamma avoids the overflow of gamma itself.
double ibeta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  double bt = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log(1 - x));
  // The fraction converges quickly only below this bound; above it the symmetry I_x(a, b) = 1 -
  // I_(1-x)(b, a) is used.
  if (x < (a + 1) / (a + b + 2)) return bt * betacf(a, b, x) / a;
  return 1 - bt * betacf(b, a, 1 - x) / b;
}

// Two-sided 5 % critical value of Student's t for df degrees of freedom.
double t_critical(int df) {
  // Bisection on the two-sided tail probability, which falls as mid grows: a tail above 0.05 means
  // that mid is still too small. The largest result, about 12.706 for one degree of freedom, lies
  // well inside the starting interval.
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

constexpr double kPi = M_PI;

void require(bool ok, const std::string& what) {
  if (!ok) throw std::invalid_argument("network plan: " + what);
}

bool is_month_list(const std::vector<int>& months) {
  // An empty list passes. It stands for all months in a factor step and for no dry season in the
  // plan.
  return std::all_of(months.begin(), months.end(), [](int m) { return m >= 1 && m <= 12; });
}

void check_plan(const NetworkPlan& plan) {
  const bool prec = plan.element == Element::precipitation;
  const int capacity = plan.plain_names ? 800 : 99;
  require(plan.station_count >= 1 && plan.station_count <= capacity,
          "the station count must lie in 1 to " + std::to_string(capacity));
  require(plan.year_count >= 1, "the year count must be at least 1");
  // The explicit length 3 keeps the null character in the set of forbidden characters; without it
  // the string would end before that character.
  require(!plan.network_name.empty() && plan.network_name.find_first_of(std::string("/\\\0", 3)) == std::string::npos,
          "the network name must be a plain, non-empty file-name prefix");
  require(plan.missing_day_rate >= 0 && plan.missing_day_rate <= 1 && plan.missing_month_rate >= 0 &&
              plan.missing_month_rate <= 1,
          "the missing rates must lie in 0 to 1");
  require(plan.stagger_years >= 0, "the stagger must not be negative");
  if (plan.plain_names) {
    require(prec, "plain names are for precipitation networks");
    // Three digits and ".txt" take 7 of the 11 characters, which leaves 4. write_names relies on
    // this limit.
    require(monthly_file_name(plan, 1).size() <= 11, "with plain names the network name has at most 4 characters");
  }
  if (prec) {
    require(plan.steps.empty() && plan.outlier_months.empty(),
            "a precipitation network takes factor steps, not level steps or outlier months");
    require(is_month_list(plan.dry_months), "the dry months must be calendar months");
    for (const FactorStep& st : plan.factor_steps)
      require(st.factor > 0 && is_month_list(st.months), "a factor step needs a positive factor and calendar months");
  } else {
    require(plan.factor_steps.empty() && plan.dry_months.empty(),
            "a temperature network takes level steps, not factor steps or a dry season");
  }
}

std::string number_text(int value, int width) {
  std::string digits = std::to_string(value);
  // Pads but never cuts: 7 in width 2 gives "07", while 123 in width 2 stays "123".
  return std::string(digits.size() < static_cast<std::size_t>(width) ? width - digits.size() : 0, '0') + digits;
}

// Record 1 of both files: "Station", the number left-justified in 2 columns,
// the network name, blank-padded to 40 characters.
std::string station_name(const NetworkPlan& plan, int s) {
  char lead[32];
  std::snprintf(lead, sizeof lead, "Station %-2d ", s);
  std::string name = lead + plan.network_name;
  if (name.size() < 40) name.resize(40, ' ');
  return name;
}

// An output file that reports a failed open or write.
class OutFile {
 public:
  void open(const std::string& name) {
    name_ = name;
    // Binary mode keeps every line end a single byte on all platforms.
    out_.open(name, std::ios::binary);
    check();
  }
  std::ofstream& stream() { return out_; }
  // Does nothing for a file that was never opened, so the writers can close both files whatever
  // the plan asks for. A write error stays set in the stream and is reported here at the latest,
  // including one that appears only when the buffer is flushed.
  void close() {
    if (!out_.is_open()) return;
    out_.close();
    check();
  }
  void check() {
    if (!out_) throw std::runtime_error("cannot write " + name_);
  }

 private:
  std::string name_;
  std::ofstream out_;
};

// The first year index (0-based) of station s: staggered starts in four groups.
int first_year_of(const NetworkPlan& plan, int s) {
  // With a stagger of 5, station 4 starts at once, station 5 after 5 years and station 7 after 15.
  // The years before the start are still written, filled with missing values.
  return (plan.stagger_years > 0) ? (s % 4) * plan.stagger_years : 0;
}

void write_temperature(const NetworkPlan& plan) {
  const int S = plan.station_count, Y = plan.year_count;
  const bool tmin = plan.element == Element::minimum_temperature;
  Normal rng(plan.seed);
  // The regional signal: a daily AR(1) anomaly shared by all stations.
  std::vector<std::vector<std::vector<double>>> regional(Y, std::vector<std::vector<double>>(12));
  double a = 0;
  for (int y = 0; y < Y; ++y)
    for (int m = 1; m <= 12; ++m) {
      int n = days_in(plan.start_year + y, m);
      regional[y][m - 1].resize(n);
      for (int d = 0; d < n; ++d) {
        // The factor sqrt(1 - 0.7 * 0.7) balances the carry-over of 0.7, so the long-run standard
        // deviation of the anomaly is regional_sd. The value of a runs on across month and year
        // ends.
        a = 0.7 * a + std::sqrt(1 - 0.49) * plan.regional_sd * rng();
        regional[y][m - 1][d] = a;
      }
    }
  for (int s = 1; s <= S; ++s) {
    const std::string name = station_name(plan, s);
    // The stations draw in turn from the same generator, so more stations at the end leave the
    // earlier ones unchanged.
    const double offset = 1.5 * rng();
    const double amplitude = 10.0 + 1.0 * rng();
    const int first_year = first_year_of(plan, s);
    OutFile daily, monthly;
    if (plan.daily_files) daily.open(daily_file_name(plan, s));
    if (plan.monthly_files) monthly.open(monthly_file_name(plan, s));
    if (plan.daily_files) daily.stream() << name << "\n";
    if (plan.monthly_files) monthly.stream() << name << "\n";
    for (int y = 0; y < Y; ++y) {
      const int year = plan.start_year + y;
      char line[64];
      if (plan.monthly_files) {
        std::snprintf(line, sizeof line, "%d", year);
        monthly.stream() << line;
      }
      for (int m = 1; m <= 12; ++m) {
        const int n = days_in(year, m);
        const long month_index = static_cast<long>(y) * 12 + m;
        double shift = 0;
        // Steps of one station add up. The comparison is strict: a step at year index 5, month 6
        // has index 54 and first acts on month 55.
        for (const Step& st : plan.steps)
          if (st.station == s && month_index > static_cast<long>(st.year_index - 1) * 12 + st.month) shift += st.size;
        for (int om : plan.outlier_months)
          if (s == 1 && om == month_index) shift += 8.0;
        // No number is drawn before the first year, nor for the days of a missing month below, so
        // another stagger or missing rate also changes the later random values.
        const bool month_missing = y < first_year || rng.uniform() < plan.missing_month_rate;
        double sum = 0;
        int valid = 0, missing = 0;
        if (plan.daily_files) {
          std::snprintf(line, sizeof line, "%d %d", year, m);
          daily.stream() << line;
        }
        int doy0 = 0;
        for (int mm = 1; mm < m; ++mm) doy0 += days_in(year, mm);
        for (int d = 0; d < n; ++d) {
          const double doy = doy0 + d + 1;
          // The cycle is 1 on day 15 of the year, and it is subtracted below, which makes
          // mid-January the coldest time.
          const double cycle = std::cos(2 * kPi * (doy - 15) / 365.25);
          double v;
          if (tmin) {
            // Six degrees colder; the anomalies 1.6 times as wide in mid-winter
            // as in mid-summer.
            const double spread = 1.3 + 0.3 * cycle;
            v = offset - 6.0 - amplitude * cycle + spread * (regional[y][m - 1][d] + plan.station_noise_sd * rng()) +
                shift;
          } else {
            v = offset - amplitude * cycle + regional[y][m - 1][d] + plan.station_noise_sd * rng() + shift;
          }
          bool miss = month_missing || rng.uniform() < plan.missing_day_rate;
          if (miss) {
            ++missing;
            v = -99.9;
          } else {
            // The mean is taken from values rounded to tenths, the precision of the daily file,
            // and not from the unrounded ones.
            sum += std::round(v * 10) / 10;
            ++valid;
          }
          if (plan.daily_files) {
            std::snprintf(line, sizeof line, " %.1f", v);
            daily.stream() << line;
          }
        }
        if (plan.daily_files) daily.stream() << "\n";
        if (plan.monthly_files) {
          // A month of 31 days with 7 missing still gets the mean of the other 24; with 8 missing
          // it is marked as missing.
          double mv = (missing > 7 || valid == 0) ? -999.9 : sum / valid;
          std::snprintf(line, sizeof line, " %.2f", mv);
          monthly.stream() << line;
        }
      }
      if (plan.monthly_files) monthly.stream() << "\n";
    }
    daily.close();
    monthly.close();
  }
}

bool contains(const std::vector<int>& months, int m) {
  return std::find(months.begin(), months.end(), m) != months.end();
}

// An amount in tenths of a millimetre as written: "12.3".
std::string tenths_text(long tenths) {
  char buf[32];
  // Needs an amount of 0 or more, since a negative one would put a sign after the point too.
  std::snprintf(buf, sizeof buf, "%ld.%ld", tenths / 10, tenths % 10);
  return buf;
}

// Daily precipitation. The region is wet or dry on each day (a Markov chain,
// persistent, rarely wet in the dry season); on a wet day it has an amount
// (gamma of shape 3 about a mean with a mild annual cycle, small in the dry
// season). A station takes the regional amount times its own scale and a
// lognormal noise, stays dry on some regional wet days and has now and then a
// shower of its own outside the dry season. The factor steps multiply the
// station's amounts, which are then written in tenths.
void write_precipitation(const NetworkPlan& plan) {
  const int S = plan.station_count, Y = plan.year_count;
  Normal rng(plan.seed);
  auto exponential = [&rng] { return -std::log(rng.uniform()); };
  std::vector<std::vector<std::vector<double>>> regional(Y, std::vector<std::vector<double>>(12));
  bool wet = false;
  for (int y = 0; y < Y; ++y)
    for (int m = 1; m <= 12; ++m) {
      const bool dry = contains(plan.dry_months, m);
      // The mean outside the dry season runs from 4 in January to 6 in July.
      const double mean = dry ? 2.5 : 5.0 * (1.0 + 0.2 * std::cos(2 * kPi * (m - 7) / 12.0));
      const int n = days_in(plan.start_year + y, m);
      regional[y][m - 1].resize(n);
      for (int d = 0; d < n; ++d) {
        // The state of the day before selects the chance of rain, and it carries over month ends.
        // Outside the dry season, 0.6 and 0.8 make about 0.6 / (0.6 + 0.2) = 75 % of the days wet
        // in the long run.
        const double p = wet ? (dry ? 0.3 : 0.8) : (dry ? 0.04 : 0.6);
        wet = rng.uniform() < p;
        // Three unit exponentials add up to 3 on average, so the division keeps the average wet
        // day at mean.
        regional[y][m - 1][d] = wet ? mean * (exponential() + exponential() + exponential()) / 3.0 : 0.0;
      }
    }
  constexpr double kNoise = 0.4;  // lognormal station noise of a wet day
  for (int s = 1; s <= S; ++s) {
    const std::string name = station_name(plan, s);
    const double scale = std::exp(0.15 * rng());
    const int first_year = first_year_of(plan, s);
    // Plain names switch the daily files off even when the plan asks for them; daily_file_name
    // would throw otherwise.
    const bool daily_files = plan.daily_files && !plan.plain_names;
    OutFile daily, monthly;
    if (daily_files) daily.open(daily_file_name(plan, s));
    if (plan.monthly_files) monthly.open(monthly_file_name(plan, s));
    if (daily_files) daily.stream() << name << "\n";
    if (plan.monthly_files) monthly.stream() << name << "\n";
    double clean[31];
    long days[31];
    for (int y = 0; y < Y; ++y) {
      const int year = plan.start_year + y;
      if (plan.monthly_files) monthly.stream() << year;
      for (int m = 1; m <= 12; ++m) {
        const bool dry = contains(plan.dry_months, m);
        const int n = days_in(year, m);
        const long month_index = static_cast<long>(y) * 12 + m;
        double factor = 1.0;
        // Factors of steps that act on the same month multiply: 1.2 and 1.5 give 1.8.
        for (const FactorStep& st : plan.factor_steps)
          if (st.station == s && month_index > st.month_index && (st.months.empty() || contains(st.months, m)))
            factor *= st.factor;
        const bool month_missing = y < first_year || rng.uniform() < plan.missing_month_rate;
        // The station's own amounts first; outside the dry season a month whose
        // total stays below 31.6 / factor gets the difference on its wettest
        // day, so that after the factor and the rounding of every day to
        // tenths (at most 31 x 0.05 off) the month holds 30 or more.
        double clean_total = 0.0;
        int wettest = 0;
        for (int d = 0; d < n; ++d) {
          const double r = regional[y][m - 1][d];
          double amount = 0.0;
          if (r > 0.0) {
            const double z = rng();
            // The term with the squared noise gives the lognormal factor a mean of 1, so the noise
            // does not raise the average amount. The deviate z is drawn before the test, also for
            // the days that stay dry.
            if (rng.uniform() < 0.9) amount = r * scale * std::exp(kNoise * z - 0.5 * kNoise * kNoise);
          } else if (!dry && rng.uniform() < 0.05) {
            amount = 1.5 * scale * exponential();
          }
          clean[d] = amount;
          clean_total += amount;
          // In a month without rain wettest stays 0, so the top-up below goes to the first day.
          if (amount > clean[wettest]) wettest = d;
        }
        const double floor_total = 31.6 / factor;
        // With a factor of 1.25 the floor is 25.28. A month of 20 gets 5.28 more, holds 31.6 after
        // the factor, and keeps at least 30.05 after rounding errors of at most 1.55.
        if (!dry && clean_total < floor_total) clean[wettest] += floor_total - clean_total;
        long sum = 0;
        for (int d = 0; d < n; ++d) {
          // Days are rounded once, to whole tenths, and added as integers, so the monthly sum
          // equals the sum of the written days exactly.
          days[d] = std::lround(clean[d] * factor * 10.0);
          sum += days[d];
        }
        bool any_missing = false;
        if (daily_files) daily.stream() << year << ' ' << m;
        for (int d = 0; d < n; ++d) {
          // This draw is made even without daily files, so leaving them out does not change the
          // monthly ones.
          const bool miss = month_missing || rng.uniform() < plan.missing_day_rate;
          any_missing = any_missing || miss;
          if (daily_files) daily.stream() << ' ' << (miss ? std::string("-99.9") : tenths_text(days[d]));
        }
        if (daily_files) daily.stream() << "\n";
        if (plan.monthly_files) monthly.stream() << ' ' << (any_missing ? std::string("-99.9") : tenths_text(sum));
      }
      if (plan.monthly_files) monthly.stream() << "\n";
    }
    daily.close();
    monthly.close();
  }
}

// "names.dat": one (A11) record per station, the file name blank-padded.
void write_names(const NetworkPlan& plan) {
  OutFile names;
  names.open("names.dat");
  for (int s = 1; s <= plan.station_count; ++s) {
    std::string record = monthly_file_name(plan, s);
    // resize would also cut a longer name; the plan check has already limited it to 11 characters.
    record.resize(11, ' ');
    names.stream() << record << "\n";
  }
  names.close();
}

}  // namespace

std::string monthly_file_name(const NetworkPlan& plan, int station) {
  // Both the station files and the records of "names.dat" take their names from here, so the two
  // agree.
  return plan.network_name + number_text(station, plan.plain_names ? 3 : 2) + ".txt";
}

std::string daily_file_name(const NetworkPlan& plan, int station) {
  if (plan.plain_names) throw std::invalid_argument("network plan: plain names have no daily files");
  return plan.network_name + number_text(station, 2) + "d.txt";
}

std::vector<int> snowy_season_months() { return {11, 12, 1, 2, 3}; }
std::vector<int> dry_season_months() { return {6, 7, 8}; }

void plant_steps(NetworkPlan& plan, int steps_per_station, const std::vector<int>& factor_step_months) {
  // A separate generator keeps the random draws of the series the same with or without planted
  // steps.
  std::mt19937 gen(plan.seed + 7);
  // A step falls after a month of year index first to year_count - first - 1:
  // 5 to year_count - 6 from 11 years on, the middle years of a shorter network.
  const int first = plan.year_count > 10 ? 5 : std::max(1, (plan.year_count - 1) / 3);
  // For 40 years, first is 5 and span 30, which gives year indices 5 to 34. The lower limit of 1
  // keeps the modulo below from dividing by zero in a network of one or two years.
  const unsigned span = static_cast<unsigned>(std::max(1, plan.year_count - 2 * first));
  for (int s = 3; s <= plan.station_count; s += 3)
    for (int k = 0; k < steps_per_station; ++k) {
      // Four draws per step, the same for both kinds of element, so one seed puts the steps at the
      // same stations and dates in either.
      const int year_index = first + static_cast<int>(gen() % span);
      const int month = 1 + static_cast<int>(gen() % 12);
      const bool up = gen() % 2;
      const unsigned magnitude = gen() % 100;
      if (plan.element == Element::precipitation) {
        const float factor = 1.2f + 0.003f * static_cast<float>(magnitude);
        const int month_index = (year_index - 1) * 12 + month;
        // A downward step takes the reciprocal, so it is as strong as the upward one: 1.25 becomes
        // 0.8.
        plan.factor_steps.push_back({s, month_index, up ? factor : 1.0f / factor, factor_step_months});
      } else {
        const float size = (up ? 1.0f : -1.0f) * (0.6f + static_cast<float>(magnitude) / 100.0f);
        plan.steps.push_back({s, year_index, month, size});
      }
    }
}

std::string attab_text() {
  std::string out;
  for (int i = 1; i <= 200; ++i) {
    char buf[32];
    // For i = 1 this is 1 / 12.706, written as "  0.079".
    std::snprintf(buf, sizeof buf, "%7.3f\n", 1.0 / t_critical(i));
    out += buf;
  }
  return out;
}

void write_attab() {
  OutFile out;
  out.open("attab.dat");
  out.stream() << attab_text();
  out.close();
}

void write_network(const NetworkPlan& plan) {
  // Must come before the writers, which open files at once and rely on the limits checked here.
  check_plan(plan);
  if (plan.element == Element::precipitation)
    write_precipitation(plan);
  else
    write_temperature(plan);
  if (plan.plain_names) write_names(plan);
}

}  // namespace homog::netgen
