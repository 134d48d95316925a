// The station readers inside a small valid network (5 stations, so that the
// others still cohere when the fuzzed one is spoilt; 10 years) whose one file
// is replaced by the fuzzed bytes: the first byte chooses the reader, the
// station and whether outliers are filtered. The read ends normally or with
// one of the readers' messages, and opens only the network's files and the
// message files. After a read that ends normally the whole program runs on
// the network; when it completes, its completion line is the last record of
// "Control message.txt" and no result file holds a NaN or an infinity.
//
// The fourth reader is the precipitation output, which reads every daily file
// again: it ends normally or with one of its two messages, opens only the
// daily files and its result files, and writes no NaN or infinity.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "dailyprec.h"
#include "dailytemp.h"
#include "fuzz_support.h"
#include "netgen.h"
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

// The valid network's files.
std::map<std::string, std::string>& valid_files() {
  static std::map<std::string, std::string> files;
  if (files.empty()) {
    const homog::IntTable days = homog::make_days_in_month(kOffset, kY);
    for (int s = 1; s <= kS; ++s) {
      std::ostringstream monthly, daily;
      monthly << "Station " << s << "\n";
      daily << "Station " << s << "\n";
      for (int y = 1; y <= kY; ++y) {
        monthly << kOffset + y;
        for (int m = 1; m <= 12; ++m) {
          monthly << ' ' << (s + m * 0.5 + 3.0 * noise(0, y, m, 0) + 0.5 * noise(s, y, m, 0));
          daily << kOffset + y << ' ' << m;
          for (int d = 1; d <= days(y, m); ++d)
            daily << ' ' << (m + 0.1 * d + 3.0 * noise(0, y, m, d) + 0.5 * noise(s, y, m, d));
          daily << '\n';
        }
        monthly << '\n';
      }
      files[homog::station_file_name("fuzz_", s, "")] = monthly.str();
      files[homog::station_file_name("fuzz_", s, "d")] = daily.str();
    }
  }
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

// The precipitation output on the network: every station treated and
// homogenised over all years, corrected by a factor of about 1.1, with the z
// and the one-column files. Returns the status of its end (-1 when it
// returned).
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
    finalodp(kS, kY, "fuzz_", first, last, no_breaks, first, last, break_year, break_month, jumps, nullptr,
             &correction, series, series, series, flags, names, kOffset, items, 1, kPrecipitationItemIndicators);
  });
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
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
  // 0 monthly, 1 daily, 2 daily beside monthly, 3 the precipitation output.
  const int reader = data[0] % 4;
  const int station = 1 + (data[0] / 4) % kS;
  const bool outlier_filtering = (data[0] / 20) % 2 == 0;
  const std::string target = station_file_name("fuzz_", station, reader == 0 ? "" : "d");
  write(target, reinterpret_cast<const char*>(data + 1), size - 1);
  IntVector quality(dim(kS)), start(dim(kS)), end(dim(kS));
  StationYearTable monthly(dim(kS), dim(kY), dim(14));
  MonthFlags flags(dim(kS), dim(kY), dim(12)), completeness(dim(kS), dim(kY), dim(12));
  RealTable means(dim(kS), dim(12));
  StationNames station_names(dim(kS));
  DailyTable daily(dim(kS), dim(kY), dim(12), dim(31));
  const Tuning tuning;
  if (reader == 3) {
    for (int s = 1; s <= kS; ++s) station_names(s) = make_station_name("Station " + std::to_string(s));
    std::set<std::string> names = allowed;
    names.insert("fuzz_brk.txt");
    for (int s = 1; s <= kS; ++s)
      for (const char* letter : {"j", "x", "z", "k"}) names.insert(station_file_name("fuzz_", s, letter));
    fuzz::allowed_names() = names;
    const int status = run_precipitation_output(station_names);
    if (status == kStatusFailed)
      fuzz::expect_fatal_message({" Unexpected EOF in reading daily data, series: ",
                                  " I/O error in reading daily data, series: "});
    else if (status != -1)
      fuzz::fail("unexpected end");
    expect_finite_results(inputs, station_names);
    return 0;
  }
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
