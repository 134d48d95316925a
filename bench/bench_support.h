// Pieces shared by the benchmark programs.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "netgen.h"

namespace homog::bench {

// Peak resident memory of the process so far, in MiB.
inline double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The full-size network of the benchmarks: 99 stations over the 200 years
// from 1801, starts staggered by 4 years, seed 5; the caller adds the gaps and
// the steps.
inline constexpr int kStations = 99;
inline constexpr int kYears = 200;
inline constexpr int kStartYear = 1801;
inline netgen::NetworkPlan full_size_plan(netgen::Element element) {
  netgen::NetworkPlan plan;
  plan.element = element;
  plan.network_name = "bench";
  plan.station_count = kStations;
  plan.start_year = kStartYear;
  plan.year_count = kYears;
  plan.seed = 5;
  plan.stagger_years = 4;
  return plan;
}

// A generated network's files, written into a fresh directory that the runs
// work in; the directory is removed at the end.
class NetworkDir {
 public:
  explicit NetworkDir(const netgen::NetworkPlan& plan) {
    std::string dir = (std::filesystem::temp_directory_path() / "homog-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    path_ = dir;
    std::filesystem::current_path(path_);
    netgen::write_network(plan);
  }
  ~NetworkDir() {
    std::error_code ec;
    std::filesystem::current_path(path_.parent_path(), ec);
    std::filesystem::remove_all(path_, ec);
  }
  NetworkDir(const NetworkDir&) = delete;
  NetworkDir& operator=(const NetworkDir&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace homog::bench
