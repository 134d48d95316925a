// The station readers inside a small valid network (5 stations, so that the
// others still cohere when the fuzzed one is spoilt; 10 years) whose one file
// is replaced by the fuzzed bytes: the first byte chooses the reader, the
// station and whether outliers are filtered (or, from 128 on, the seasons of
// a precipitation network). The read ends normally or with one of the
// readers' messages, and opens only the network's files and the message files.
// After a temperature read that ends normally the whole program runs on the
// network; when it completes, its completion line is the last record of
// "Control message.txt" and no result file holds a NaN or an infinity. After
// a precipitation read the whole input stage runs, and its series hold no NaN
// or infinity inside the treatable periods; on choice, the precipitation
// output then reads every daily file again: it ends normally (always after a
// daily read that did) or with one of its two messages, opens only the daily
// files and its result files, and writes no NaN or infinity.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "dailyprec.h"
#include "dailyprec.h"
#include "dailytemp.h"
#include "fuzz_support.h"
#include "netgen.h"
#include "seasons.h"
#include "tables.h"

namespace {

constexpr int kS = 5, kY = 10, kOffset = 1979;

// A deterministic noise in [-0.5, 0.5): station 0 gives the regional signal
// that all stations share, the others their own small part.
double noise(int s, int y, int m, int d) {
  std::uint64_t h = static_cast<std::uint64_t>(((s * 256 + y) * 16 + m) * 32 + d) + 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  h ^= h >> 31;
  return static_cast<double>(h >> 40) / 16777216.0 - 0.5;
}

// The files of a valid network: the monthly value of station s in year index
// y and month m (day 0), and the value of day d.
using NetworkFiles = std::map<std::string, std::string>;
using ValueRule = double (*)(int s, int y, int m, int d);
NetworkFiles network_files(std::string_view network_name, ValueRule monthly_value, ValueRule day_value) {
  NetworkFiles files;
  const homog::IntTable days = homog::make_days_in_month(kOffset, kY);
  for (int s = 1; s <= kS; ++s) {
    std::ostringstream monthly, daily;
    monthly << "Station " << s << "\n";
    daily << "Station " << s << "\n";
    for (int y = 1; y <= kY; ++y) {
      monthly << kOffset + y;
      for (int m = 1; m <= 12; ++m) {
        monthly << ' ' << monthly_value(s, y, m, 0);
        daily << kOffset + y << ' ' << m;
        for (int d = 1; d <= days(y, m); ++d) daily << ' ' << day_value(s, y, m, d);
        daily << '\n';
      }
      monthly << '\n';
    }
    files[homog::station_file_name(network_name, s, "")] = monthly.str();
    files[homog::station_file_name(network_name, s, "d")] = daily.str();
  }
  return files;
}

// The temperature network.
const NetworkFiles& valid_files() {
  static const NetworkFiles files = network_files(
      "fuzz_", [](int s, int y, int m, int) { return s + m * 0.5 + 3.0 * noise(0, y, m, 0) + 0.5 * noise(s, y, m, 0); },
      [](int s, int y, int m, int d) { return m + 0.1 * d + 3.0 * noise(0, y, m, d) + 0.5 * noise(s, y, m, d); });
  return files;
}

// The precipitation network: monthly amounts of 25 to 55, daily amounts of at
// least 0, both sharing a regional part.
const NetworkFiles& valid_precipitation_files() {
  static const NetworkFiles files = network_files(
      "fuzp_", [](int s, int y, int m, int) { return 40.0 + 25.0 * noise(0, y, m, 0) + 5.0 * noise(s, y, m, 0); },
      [](int s, int y, int m, int d) {
        return std::max(0.0, 1.0 + 4.0 * noise(0, y, m, d) + 0.5 * noise(s, y, m, d));
      });
  return files;
}

void write(const std::string& name, const char* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary);
  out.write(data, static_cast<std::streamsize>(size));
}

// Every name the whole program may open: the inputs, the message files and
// the result files.
std::set<std::string> program_names(const std::set<std::string>& inputs) {
  std::set<std::string> names = inputs;
  names.insert("attab.dat");
  names.insert("fuzz_brk.txt");
  names.insert("fuzz_r1.dat");
  for (int s = 1; s <= kS; ++s)
    for (const char* letter : {"s", "t", "h", "i", "u", "v", "j", "k", "b", "f"})
      names.insert(homog::station_file_name("fuzz_", s, letter));
  return names;
}

// Runs the whole program with every output item; the status of its end.
int run_program_on_network(bool monthly_input, bool outlier_filtering) {
  std::ostringstream answers;
  answers << "fuzz_\n" << kS << "\n" << kOffset + 1 << "\n" << kY << "\n" << (monthly_input ? "Y" : "N")
          << "\nY\n" << (outlier_filtering ? "Y" : "N") << "\nN\nY\nY\nY\nY\nY\nY\nY\nY\nY\nY\n";
  std::istringstream in(answers.str());
  std::ostringstream console;
  std::streambuf* const cin_buffer = std::cin.rdbuf(in.rdbuf());
  std::streambuf* const cout_buffer = std::cout.rdbuf(console.rdbuf());
  std::cin.clear();
  const int status = homog::run_program(homog::dailytemp_main);
  std::cin.rdbuf(cin_buffer);
  std::cout.rdbuf(cout_buffer);
  std::cin.clear();
  return status;
}

// Fails when a file the run wrote holds a NaN or an infinity as the writers
// spell them; the station names, which the fuzzed file may choose, are left out.
void expect_finite_results(const std::set<std::string>& inputs, const homog::StationNames& names) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (inputs.count(name) || name == "attab.dat") continue;
    std::string text = homog::fuzz::read_whole(name);
    for (int s = 1; s <= kS; ++s) {
      const std::string station(homog::name_text(names(s)));
      for (std::size_t at; (at = text.find(station)) != std::string::npos;) text.erase(at, station.size());
    }
    if (text.find("NaN") != std::string::npos || text.find("Inf") != std::string::npos) {
      std::fprintf(stderr, "%s holds a NaN or an infinity\n", name.c_str());
      std::abort();
    }
  }
}

bool finite_inside_periods(const homog::StationYearTable& table, const homog::IntVector& start,
                           const homog::IntVector& end, int elements) {
  for (int s = 1; s <= kS; ++s)
    for (int y = start(s); y <= end(s); ++y)
      for (int e = 1; e <= elements; ++e)
        if (!std::isfinite(table(s, y, e))) return false;
  return true;
}

// The precipitation output on the network read again: every station treated
// and homogenised over all years, corrected by a factor of about 1.1, with
// the z and the one-column files. The status of its end (-1 when it returned).
int run_precipitation_output(const homog::StationNames& names) {
  using namespace homog;
  IntVector first(dim(kS)), last(dim(kS)), no_breaks(dim(kS));
  IntTable break_year(dim(kS), dim(0, kBreakSlots)), break_month(dim(kS), dim(0, kBreakSlots));
  RealTable jumps(dim(kS), dim(kBreakSlots));
  StationYearTable correction(dim(kS), dim(kY), dim(12)), series(dim(kS), dim(kY), dim(12));
  MonthFlags flags(dim(kS), dim(kY), dim(12));
  for (int s = 1; s <= kS; ++s) {
    first(s) = 1;
    last(s) = kY;
    for (int y = 1; y <= kY; ++y)
      for (int m = 1; m <= 12; ++m) correction(s, y, m) = 0.1f;
  }
  int items[kItemSlots + 1] = {0, 0, 0, 0, 0, 1, 0, 0, 0};
  return fuzz::run_catching([&] {
    finalodp(kS, kY, "fuzp_", first, last, no_breaks, first, last, break_year, break_month, jumps, nullptr,
             &correction, series, series, series, flags, names, kOffset, items, 1, kPrecipitationItemIndicators);
  });
}

// After the input stage: the output, which reads the daily files again (the
// read's names, or the network's when the read failed). A daily file that the
// daily reader accepted must be accepted again.
void fuzz_precipitation_output(bool daily_read_accepted, bool read_ended_normally, homog::StationNames& names,
                               const std::set<std::string>& inputs) {
  using namespace homog;
  if (!read_ended_normally)
    for (int s = 1; s <= kS; ++s) names(s) = make_station_name("Station " + std::to_string(s));
  std::set<std::string> allowed = inputs;
  allowed.insert({"Error message.txt", "Control message.txt", "fuzp_brk.txt"});
  for (int s = 1; s <= kS; ++s)
    for (const char* letter : {"j", "x", "z", "k"}) allowed.insert(station_file_name("fuzp_", s, letter));
  fuzz::allowed_names() = allowed;
  std::filesystem::remove("Error message.txt");
  const int status = run_precipitation_output(names);
  if (status == kStatusFailed) {
    if (daily_read_accepted) fuzz::fail("the output refused a daily file that the reader accepted");
    fuzz::expect_fatal_message(
        {" Unexpected EOF in reading daily data, series: ", " I/O error in reading daily data, series: "});
  } else if (status != -1) {
    fuzz::fail("unexpected end");
  }
  expect_finite_results(inputs, names);
}

// The precipitation input stage on the fuzzed file: reader 0 the monthly
// files, 1 the daily ones; from choice 20 on followed by the output.
int fuzz_precipitation(std::uint8_t choice, const std::uint8_t* data, std::size_t size) {
  using namespace homog;
  static const std::set<std::string> inputs = [] {
    std::set<std::string> names;
    for (const auto& [name, text] : valid_precipitation_files()) names.insert(name);
    return names;
  }();
  fuzz::fresh_directory();
  for (const auto& [name, text] : valid_precipitation_files()) write(name, text.data(), text.size());
  std::set<std::string> allowed = {"Error message.txt", "Control message.txt"};
  allowed.insert(inputs.begin(), inputs.end());
  fuzz::watch_opens({});
  fuzz::allowed_names() = allowed;

  const bool daily = choice % 2 == 1;
  const int station = 1 + (choice / 2) % kS;
  const Seasons seasons = (choice / 10) % 2 == 0 ? derive_seasons(13, 14) : derive_seasons(11, 3);
  const Tuning tuning = precipitation_tuning(seasons);
  const std::string target = station_file_name("fuzp_", station, daily ? "d" : "");
  write(target, reinterpret_cast<const char*>(data), size);
  IntVector quality(dim(kS)), start(dim(kS)), end(dim(kS));
  StationYearTable filled(dim(kS), dim(kY), dim(12)), transformed(dim(kS), dim(kY), dim(12)),
      seasonal(dim(kS), dim(kY), dim(2));
  MonthFlags flags(dim(kS), dim(kY), dim(12));
  StationNames station_names(dim(kS));
  const int status = fuzz::run_catching([&] {
    if (daily)
      prepapd1(kS, kY, "fuzp_", quality, start, end, filled, transformed, seasonal, flags, tuning, seasons,
               station_names, kOffset);
    else
      prepap1(kS, kY, "fuzp_", quality, start, end, filled, transformed, seasonal, flags, tuning, seasons,
              station_names, kOffset);
  });
  const bool output = (choice / 20) % 2 == 1;
  if (status == kStatusFailed) {
    fuzz::expect_fatal_message({" Error when the input file is read", " Unexpected EOF in series: ",
                                " Longer file than expected, series :"});
    if (output) fuzz_precipitation_output(false, false, station_names, inputs);
    return 0;
  }
  if (status != -1) fuzz::fail("unexpected end");
  for (int s = 1; s <= kS; ++s) {
    if (quality(s) != 0 && quality(s) != 2 && quality(s) != 4 && quality(s) != 10) fuzz::fail("grade");
    if (quality(s) != 0 && !(start(s) >= 1 && start(s) + 9 <= end(s) && end(s) <= kY)) fuzz::fail("period");
    for (int y = 1; y <= kY; ++y)
      for (int m = 1; m <= 12; ++m) {
        const bool inside = start(s) <= y && y <= end(s);
        const int f = flags(s, y, m);
        if (f != 9 && f != (inside ? 1 : 10)) fuzz::fail("month flag");
      }
  }
  if (!finite_inside_periods(filled, start, end, 12) || !finite_inside_periods(transformed, start, end, 12) ||
      !finite_inside_periods(seasonal, start, end, seasons.season_count))
    fuzz::fail("NaN or infinity in the precipitation input");
  if (output) fuzz_precipitation_output(daily, true, station_names, inputs);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] >= 128) return fuzz_precipitation(data[0] - 128, data + 1, size - 1);
  using namespace homog;
  static const std::set<std::string> inputs = [] {
    std::set<std::string> names;
    for (const auto& [name, text] : valid_files()) names.insert(name);
    return names;
  }();
  static const std::string attab = netgen::attab_text();
  // A fresh directory with the valid network and its significance table; the
  // readers may open only the station files and the message files.
  fuzz::fresh_directory();
  for (const auto& [name, text] : valid_files()) write(name, text.data(), text.size());
  write("attab.dat", attab.data(), attab.size());
  std::set<std::string> allowed = {"Error message.txt", "Control message.txt"};
  allowed.insert(inputs.begin(), inputs.end());
  fuzz::watch_opens({});
  fuzz::allowed_names() = allowed;

  const IntTable days = make_days_in_month(kOffset, kY);
  const int reader = data[0] % 3;  // 0 monthly, 1 daily, 2 daily beside monthly
  const int station = 1 + (data[0] / 3) % kS;
  const bool outlier_filtering = (data[0] / 12) % 2 == 0;
  const std::string target = station_file_name("fuzz_", station, reader == 0 ? "" : "d");
  write(target, reinterpret_cast<const char*>(data + 1), size - 1);
  IntVector quality(dim(kS)), start(dim(kS)), end(dim(kS));
  StationYearTable monthly(dim(kS), dim(kY), dim(14));
  MonthFlags flags(dim(kS), dim(kY), dim(12)), completeness(dim(kS), dim(kY), dim(12));
  RealTable means(dim(kS), dim(12));
  StationNames station_names(dim(kS));
  DailyTable daily(dim(kS), dim(kY), dim(12), dim(31));
  const Tuning tuning;
  int status = -1;
  if (reader == 0) {
    status = fuzz::run_catching([&] {
      eloke(kS, kY, "fuzz_", quality, start, end, monthly, flags, means, tuning, station_names, kOffset);
    });
    if (status == kStatusFailed)
      fuzz::expect_fatal_message({" Error when the input file is read", " Unexpected EOF in series: ",
                                  " Longer file than expected, series :"});
  } else if (reader == 1) {
    status = fuzz::run_catching([&] {
      eloked(kS, kY, "fuzz_", quality, start, end, monthly, daily, flags, tuning, station_names, days, kOffset);
    });
    if (status == kStatusFailed)
      fuzz::expect_fatal_message({" Error when the input file is read", " Unexpected EOF in series: ",
                                  " Longer file than expected, series :"});
  } else {
    status = fuzz::run_catching([&] {
      eloke(kS, kY, "fuzz_", quality, start, end, monthly, flags, means, tuning, station_names, kOffset);
      eloked1(kS, kY, "fuzz_", start, end, daily, completeness, station_names, days, kOffset);
    });
    if (status == kStatusFailed)
      fuzz::expect_fatal_message({" Error when daily data is read", " Unexpected EOF in daily series: ",
                                  " Longer file than expected, series :"});
  }
  if (status != -1 && status != kStatusFailed) fuzz::fail("unexpected end");
  if (status == -1) {
    for (int s = 1; s <= kS; ++s) {
      if (quality(s) != 0 && quality(s) != 2 && quality(s) != 4 && quality(s) != 10) fuzz::fail("grade");
      if (quality(s) != 0 && !(start(s) >= 1 && start(s) + 9 <= end(s) && end(s) <= kY)) fuzz::fail("period");
    }
    fuzz::allowed_names() = program_names(allowed);
    if (run_program_on_network(reader != 1, outlier_filtering) == kStatusCompleted) {
      const std::string control = fuzz::read_whole("Control message.txt");
      const std::string completion = " fuzz_ homogenisation has been completed.\n";
      if (control.size() < completion.size() || control.compare(control.size() - completion.size(),
                                                                 completion.size(), completion) != 0)
        fuzz::fail("status 0 without the completion line");
      expect_finite_results(inputs, station_names);
    }
  }
  return 0;
}
