// Writes a synthetic network and an "attab.dat" into the working directory and
// lists the planted steps on standard output (see the usage text).
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogue.h"
#include "netgen.h"

namespace {

const char* const kUsage =
    "usage: make_network [OPTIONS] NAME STATIONS START_YEAR YEARS SEED [MISSING_DAY_RATE] [STEPS] [STAGGER]\n"
    "\n"
    "Writes a synthetic network NAME of STATIONS stations (1 to 99) over YEARS years from START_YEAR,\n"
    "drawn from SEED, and an \"attab.dat\" into the working directory, and lists the planted steps\n"
    "on standard output. Files: NAMEss.txt (monthly) and NAMEssd.txt (daily), ss the station number\n"
    "in two digits; a missing day is -99.9. NAME is a network name as the programs take it: 5\n"
    "characters, the first and the last not blank, no \"/\" or \"\\\" (with --names at most 4).\n"
    "  MISSING_DAY_RATE  share of missing days, 0 to 1 (default 0.01); a precipitation month with a\n"
    "                    missing day is missing (-99.9) in the monthly file\n"
    "  STEPS             steps planted in every third station (default 0): temperature levels of\n"
    "                    0.6 to 1.6 up or down, precipitation factors of 1.2 to 1.5 or their inverses\n"
    "  STAGGER           station s starts (s mod 4) * STAGGER years late (default 0)\n"
    "Options, anywhere among the arguments:\n"
    "  --element temp|tmin|prec  mean or maximum temperature (the default); minimum temperature\n"
    "                            (colder, wider spread in winter, level steps); or precipitation\n"
    "                            (daily amounts, monthly sums of the days, factor steps)\n"
    "  --monthly-only            write no daily files\n"
    "  --dry-season              prec: June to August dry, monthly sums below 30 and some 0;\n"
    "                            without it every complete monthly sum is 30 or more\n"
    "  --snowy-steps             prec: the factor steps act on November to March only\n"
    "  --step S,M,F[,snowy]      prec, repeatable: one more factor step F in station S after month index\n"
    "                            M ((year index - 1) * 12 + month), on every month or, with \",snowy\",\n"
    "                            on November to March only\n"
    "  --names                   prec: for the screening, monthly files NAMEsss.txt only (sss three\n"
    "                            digits, NAME at most 4 characters, up to 800 stations) and\n"
    "                            \"names.dat\" listing them\n"
    "  --help                    this text\n"
    "Exit status: 0 done, 1 a network name that the programs refuse (nothing written) or a file\n"
    "that could not be written, 2 wrong arguments (nothing written).\n";

// Does not return, so the parsers can use a value right after its check without an else branch.
[[noreturn]] void usage_error(const std::string& what) {
  std::fprintf(stderr, "make_network: %s\n%s", what.c_str(), kUsage);
  std::exit(2);
}

// Returns a value that fits an int, which makes the casts in the callers lossless. The empty test
// is needed on its own: strtol leaves end on the terminator of an empty text, just as it does
// after a good number.
long parse_integer(const std::string& text, const char* what) {
  // strtol sets errno on overflow but does not clear it on success, so an old value would make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX)
    usage_error(std::string(what) + " is not an integer: " + text);
  return value;
}

// --step S,M,F[,snowy]: a factor step of its own.
homog::netgen::FactorStep parse_step(const std::string& text) {
  // Splits at the commas; the rest after the last comma is pushed below the loop.
  // "3,120,1.25,snowy" gives four parts, and "3,120," gives an empty third part that the factor
  // check rejects.
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t comma; (comma = text.find(',', at)) != std::string::npos; at = comma + 1)
    parts.push_back(text.substr(at, comma - at));
  parts.push_back(text.substr(at));
  if (parts.size() < 3 || parts.size() > 4 || (parts.size() == 4 && parts[3] != "snowy"))
    usage_error("--step takes STATION,MONTH_INDEX,FACTOR[,snowy]: " + text);
  errno = 0;
  char* end = nullptr;
  const double factor = std::strtod(parts[2].c_str(), &end);
  // The range is written as a negated condition so that NaN, which strtod accepts as text, fails
  // it too.
  if (parts[2].empty() || *end != '\0' || errno != 0 || !(factor > 0.0 && factor < 100.0))
    usage_error("the factor of --step is not a positive number below 100: " + parts[2]);
  homog::netgen::FactorStep step;
  // Only the number format is checked here. Whether station and month lie inside the network is
  // known once main has read STATIONS and YEARS, which may follow the option.
  step.station = static_cast<int>(parse_integer(parts[0], "the station of --step"));
  step.month_index = static_cast<int>(parse_integer(parts[1], "the month index of --step"));
  step.factor = static_cast<float>(factor);
  if (parts.size() == 4) step.months = homog::netgen::snowy_season_months();
  return step;
}

// Takes both ends of the range, 0 and 1; a NaN fails both comparisons and is refused.
double parse_rate(const std::string& text, const char* what) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !(value >= 0.0 && value <= 1.0))
    usage_error(std::string(what) + " is not a rate from 0 to 1: " + text);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  using homog::netgen::Element;
  homog::netgen::NetworkPlan plan;
  bool snowy_steps = false;
  std::vector<homog::netgen::FactorStep> own_steps;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--element") {
      if (i + 1 == argc) usage_error("--element needs temp, tmin or prec");
      const std::string element = argv[++i];
      if (element == "temp")
        plan.element = Element::temperature;
      else if (element == "tmin")
        plan.element = Element::minimum_temperature;
      else if (element == "prec")
        plan.element = Element::precipitation;
      else
        usage_error("unknown element: " + element);
    } else if (arg == "--monthly-only") {
      plan.daily_files = false;
    } else if (arg == "--dry-season") {
      plan.dry_months = homog::netgen::dry_season_months();
    } else if (arg == "--snowy-steps") {
      snowy_steps = true;
    } else if (arg == "--step") {
      if (i + 1 == argc) usage_error("--step needs STATION,MONTH_INDEX,FACTOR[,snowy]");
      own_steps.push_back(parse_step(argv[++i]));
    } else if (arg == "--names") {
      plan.plain_names = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      usage_error("unknown option: " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 5 || positional.size() > 8) usage_error("wrong number of arguments");
  const bool prec = plan.element == Element::precipitation;
  if (!prec && (!plan.dry_months.empty() || snowy_steps || plan.plain_names || !own_steps.empty()))
    usage_error("--dry-season, --snowy-steps, --step and --names are for --element prec");

  plan.network_name = positional[0];
  plan.station_count = static_cast<int>(parse_integer(positional[1], "STATIONS"));
  plan.start_year = static_cast<int>(parse_integer(positional[2], "START_YEAR"));
  plan.year_count = static_cast<int>(parse_integer(positional[3], "YEARS"));
  plan.seed = static_cast<std::uint32_t>(parse_integer(positional[4], "SEED"));
  if (positional.size() > 5) plan.missing_day_rate = parse_rate(positional[5], "MISSING_DAY_RATE");
  const long steps = positional.size() > 6 ? parse_integer(positional[6], "STEPS") : 0;
  if (positional.size() > 7) plan.stagger_years = static_cast<int>(parse_integer(positional[7], "STAGGER"));
  if (steps < 0) usage_error("STEPS must not be negative");
  for (const auto& st : own_steps)
    if (st.station < 1 || st.station > plan.station_count || st.month_index < 1 ||
        st.month_index >= 12 * plan.year_count)
      usage_error("--step lies outside the network: station " + std::to_string(st.station) + ", month index " +
                  std::to_string(st.month_index));

  // The programs would never open the files of a name they refuse (a longer
  // one they cut to its first 5 characters). Screening networks have no
  // network name: their files are listed in "names.dat".
  if (!plan.plain_names && !homog::valid_network_name(plan.network_name)) {
    std::fprintf(stderr,
                 "make_network: the programs refuse the network name \"%s\": a network name has exactly 5\n"
                 "characters, the first and the last not blank, and no \"/\", \"\\\" or NUL (the programs cut\n"
                 "a longer name to its first 5 characters and would not find its files)\n",
                 plan.network_name.c_str());
    return 1;
  }

  try {
    homog::netgen::plant_steps(plan, static_cast<int>(steps),
                               snowy_steps ? homog::netgen::snowy_season_months() : std::vector<int>{});
    plan.factor_steps.insert(plan.factor_steps.end(), own_steps.begin(), own_steps.end());
    homog::netgen::write_network(plan);
    homog::netgen::write_attab();
    for (const auto& st : plan.steps)
      std::printf("planted step: station %d after year index %d month %d size %.2f\n", st.station, st.year_index,
                  st.month, st.size);
    for (const auto& st : plan.factor_steps) {
      std::printf("planted step: station %d after month index %d (year index %d month %d) factor %.4f months",
                  st.station, st.month_index, (st.month_index - 1) / 12 + 1, (st.month_index - 1) % 12 + 1,
                  st.factor);
      if (st.months.empty()) std::printf(" all");
      for (int m : st.months) std::printf(" %d", m);
      std::printf("\n");
    }
  } catch (const std::invalid_argument& e) {
    usage_error(e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_network: %s\n", e.what());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
