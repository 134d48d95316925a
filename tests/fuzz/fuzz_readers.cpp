// The station readers inside a small valid network (4 stations, 10 years)
// whose one file is replaced by the fuzzed bytes: the first byte chooses the
// reader and the station. The read ends normally or with one of the readers'
// messages, and opens only the network's files and the message files.
#include <cstdio>
#include <map>

#include "dailytemp.h"
#include "fuzz_support.h"
#include "tables.h"

namespace {

constexpr int kS = 4, kY = 10, kOffset = 1979;

// The valid network's files, written once; a later input only restores the
// file that the previous input replaced.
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
          monthly << ' ' << (s + m * 0.5 + y * 0.1);
          daily << kOffset + y << ' ' << m;
          for (int d = 1; d <= days(y, m); ++d) daily << ' ' << (m + d * 0.1);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace homog;
  static bool ready = false;
  static std::string last_target;
  if (!ready) {
    fuzz::fresh_directory();
    std::set<std::string> allowed = {"Error message.txt", "Control message.txt"};
    for (const auto& [name, text] : valid_files()) {
      write(name, text.data(), text.size());
      allowed.insert(name);
    }
    fuzz::watch_opens({});
    fuzz::allowed_names() = allowed;
    ready = true;
  }
  if (!last_target.empty()) write(last_target, valid_files()[last_target].data(), valid_files()[last_target].size());
  std::remove("Error message.txt");
  std::remove("Control message.txt");

  const IntTable days = make_days_in_month(kOffset, kY);
  const int reader = data[0] % 3;  // 0 monthly, 1 daily, 2 daily beside monthly
  const int station = 1 + (data[0] / 3) % kS;
  const std::string target = station_file_name("fuzz_", station, reader == 0 ? "" : "d");
  write(target, reinterpret_cast<const char*>(data + 1), size - 1);
  last_target = target;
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
  }
  return 0;
}
