// The harness of the end-to-end tests: a program binary run in the working
// directory from scripted answers (also under a resource limit), the result
// files read back field by field, and the directory looked at before and
// after a run.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "netgen.h"
#include "support.h"

namespace homog::test {

// The programs, by their path under the build directory.
inline constexpr const char* kDailytemp = "dailytemp/dailytemp";
inline constexpr const char* kMonthlytemp = "monthly/monthlytemp/monthlytemp";
inline constexpr const char* kDailyprec = "dailyprec/dailyprec";

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Runs the program in the working directory with the dialogue answers; the
// prefix may restrict it to one processor (taskset), so that the solver runs
// one thread. The console goes to console.out and console.err.
inline int run_binary(const char* program, const std::string& answers, const std::string& prefix = "") {
  write_file("dialogue.in", answers);
  const std::string command = prefix + std::string(HOMOG_BINARY_DIR) + "/" + program +
                              " < dialogue.in > console.out 2> console.err";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// As run_binary, under one resource limit (RLIMIT_FSIZE or RLIMIT_AS) set in
// the child. SIGXFSZ is ignored, so a file that reaches the size limit fails its
// write as it would on a full disk. The console goes to /dev/null, which no
// size limit touches; standard error to console.err.
inline int run_binary_limited(const char* program, const std::string& answers, int resource, rlim_t limit) {
  write_file("dialogue.in", answers);
  const std::string binary = std::string(HOMOG_BINARY_DIR) + "/" + program;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("dialogue.in", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    const int err = open("console.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    if (setrlimit(resource, &r) != 0) _exit(126);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int raw = 0;
  if (pid < 0 || waitpid(pid, &raw, 0) != pid) return -2;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The generated network of the end-to-end tests: "etest", 8 stations, 40 years
// from 1951.
inline netgen::NetworkPlan small_network(std::uint32_t seed) {
  netgen::NetworkPlan plan;
  plan.network_name = "etest";
  plan.station_count = 8;
  plan.start_year = 1951;
  plan.year_count = 40;
  plan.seed = seed;
  return plan;
}

inline const char* const kCompletionLine = " etest homogenisation has been completed.";

// The answers of a run: the network of the plan, the outlier question, every
// item (or the default package) and the one-column question; monthly_input
// is the monthly-data answer of dailytemp.
struct Options {
  bool monthly_input = false;
  bool outlier_filtering = true;
  bool all_items = false;
  bool one_column = false;
};

// dailytemp asks the monthly-data question and eight items; monthlytemp
// neither that question nor the two daily items.
inline std::string temperature_answers(const netgen::NetworkPlan& plan, const Options& o, bool daily_program) {
  std::ostringstream a;
  a << plan.network_name << "\n" << plan.station_count << "\n" << plan.start_year << "\n" << plan.year_count << "\n";
  if (daily_program) a << (o.monthly_input ? "Y" : "N") << "\n";
  a << "Y\n" << (o.outlier_filtering ? "Y" : "N") << "\n";
  if (o.all_items) {
    a << "N\n";
    for (int item = 1; item <= (daily_program ? 8 : 6); ++item) a << "Y\n";
  }
  a << "Y\n" << (o.one_column ? "Y" : "N") << "\n";
  return a.str();
}
inline std::string dailytemp_answers(const netgen::NetworkPlan& plan, const Options& o) {
  return temperature_answers(plan, o, true);
}
inline std::string monthlytemp_answers(const netgen::NetworkPlan& plan, const Options& o) {
  return temperature_answers(plan, o, false);
}

// The answers of a precipitation run: the snowy season (first month 0: none,
// and the last month is not asked), the monthly-data answer, every item (or
// the default package) and the one-column question.
struct PrecipitationOptions {
  int first_snowy_month = 0;
  int last_snowy_month = 0;
  bool monthly_input = false;
  bool all_items = false;
  bool one_column = false;
};

inline std::string dailyprec_answers(const netgen::NetworkPlan& plan, const PrecipitationOptions& o) {
  std::ostringstream a;
  a << plan.network_name << "\n" << plan.station_count << "\n" << plan.start_year << "\n" << plan.year_count << "\n";
  a << o.first_snowy_month << "\n";
  if (o.first_snowy_month != 0) a << o.last_snowy_month << "\n";
  a << (o.monthly_input ? "Y" : "N") << "\n" << "Y\n";
  if (o.all_items) {
    a << "N\n";
    for (int item = 1; item <= 6; ++item) a << "Y\n";
  }
  a << "Y\n" << (o.one_column ? "Y" : "N") << "\n";
  return a.str();
}

// ------------------------------------------------------------ result files

struct BreakRecord {
  int year, month;
  float level, amplitude;
};
struct StationBlock {
  int treated_first = 0, treated_last = 0, homog_first = 0, homog_last = 0, break_count = 0, entry_count = 0;
  std::vector<BreakRecord> breaks;
  std::vector<std::array<int, 3>> entries;  // year, month, length
};

// The station of a break-list header, with its periods and break count into
// the block: the same columns in every program.
template <class Block>
int read_header(const std::string& h, Block& b) {
  b.treated_first = std::stoi(h.substr(3, 6));
  b.treated_last = std::stoi(h.substr(10, 4));
  b.homog_first = std::stoi(h.substr(14, 6));
  b.homog_last = std::stoi(h.substr(21, 4));
  b.break_count = std::stoi(h.substr(25, 4));
  return std::stoi(h.substr(0, 3));
}

// The blocks of a break list, each record checked for its length: header 74,
// break 25, list entry 14, and the empty record that ends the block.
inline std::map<int, StationBlock> parse_break_list(const std::string& text) {
  std::map<int, StationBlock> blocks;
  const auto lines = lines_of(text);
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string& h = lines[i++];
    StationBlock b;
    const int s = read_header(h, b);
    b.entry_count = std::stoi(h.substr(29, 3));
    EXPECT_EQ(h.size(), 74u) << h;
    for (int k = 0; k < b.break_count; ++k) {
      const std::string& r = lines.at(i++);
      EXPECT_EQ(r.size(), 25u) << r;
      b.breaks.push_back({std::stoi(r.substr(2, 6)), std::stoi(r.substr(8, 3)), std::stof(r.substr(11, 7)),
                          std::stof(r.substr(18, 7))});
    }
    for (int e = 0; e < b.entry_count; ++e) {
      const std::string& r = lines.at(i++);
      EXPECT_EQ(r.size(), 14u) << r;
      b.entries.push_back({std::stoi(r.substr(2, 6)), std::stoi(r.substr(8, 3)), std::stoi(r.substr(11, 3))});
    }
    EXPECT_EQ(lines.at(i), "");
    ++i;
    blocks[s] = b;
  }
  return blocks;
}

// One field of a fixed record layout: its width and whether it holds a number
// (else blanks, an X edit).
struct Field {
  int width;
  bool number = true;
};
// A layout as groups of (repeat, width); a negative width is a group of
// blanks (-2: 2X).
inline std::vector<Field> layout(std::initializer_list<std::pair<int, int>> groups) {
  std::vector<Field> fields;
  for (const auto& [repeat, width] : groups)
    for (int r = 0; r < repeat; ++r) fields.push_back({width < 0 ? -width : width, width > 0});
  return fields;
}
// Whether the record is exactly the fields: every number right-aligned in its
// field, read whole, every X field blank.
inline bool fits(const std::string& record, const std::vector<Field>& fields) {
  std::size_t at = 0;
  for (const Field& f : fields) {
    if (at + f.width > record.size()) return false;
    const std::string field = record.substr(at, f.width);
    at += f.width;
    const std::size_t first = field.find_first_not_of(' ');
    if (!f.number) {
      if (first != std::string::npos) return false;
      continue;
    }
    if (first == std::string::npos) return false;
    const std::string number = field.substr(first);
    char* end = nullptr;
    std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) return false;
  }
  return at == record.size();
}

inline const std::vector<Field> kSeriesRecord = layout({{1, 4}, {1, -2}, {12, 7}});            // (I4,2X,12F7.1)
inline const std::vector<Field> kIndicatorRecord = layout({{13, 4}});                          // (13I4)
inline const std::vector<Field> kOneColumnRecord = layout({{1, 4}, {1, 3}, {1, 7}});          // (I4,I3,F7.1)
inline const std::vector<Field> kAnomalyRecord = layout({{1, 4}, {1, 9}, {1, -2}, {12, 7}});  // (I4,F9.2,2X,12F7.1)

// A block of a precipitation break list: the header (71 characters) and one
// record per break with one factor (18 characters) or two (25); the second
// factor is 0 when there is one.
struct FactorBreak {
  int year, month;
  float factor_1, factor_2;
};
struct FactorBlock {
  int treated_first = 0, treated_last = 0, homog_first = 0, homog_last = 0, break_count = 0;
  std::string name;
  std::vector<FactorBreak> breaks;
};
inline std::map<int, FactorBlock> parse_factor_break_list(const std::string& text, int factors) {
  std::map<int, FactorBlock> blocks;
  const auto lines = lines_of(text);
  const std::vector<Field> header = layout({{1, 3}, {1, 6}, {1, -1}, {1, 4}, {1, 6}, {1, -1}, {1, 4}, {1, 4}});
  const std::vector<Field> record = layout({{1, 2}, {1, 6}, {1, 3}, {factors, 7}});
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string& h = lines[i++];
    EXPECT_EQ(h.size(), 71u) << h;
    if (h.size() != 71u) return blocks;
    std::string numbers = h.substr(0, 29);
    numbers[9] = numbers[20] = ' ';  // the hyphens
    EXPECT_TRUE(fits(numbers, header) && h.substr(29, 2) == "  ") << h;
    FactorBlock b;
    const int s = read_header(h, b);
    b.name = h.substr(31);
    for (int k = 0; k < b.break_count; ++k) {
      const std::string& r = lines.at(i++);
      EXPECT_TRUE(fits(r, record)) << r;
      b.breaks.push_back({std::stoi(r.substr(2, 6)), std::stoi(r.substr(8, 3)), std::stof(r.substr(11, 7)),
                          factors == 2 ? std::stof(r.substr(18, 7)) : 0.0f});
    }
    EXPECT_EQ(lines.at(i), "");
    ++i;
    blocks[s] = b;
  }
  return blocks;
}

// The twelve values of a (I4,2X,12F7.1) record, and the codes of (13I4).
inline std::array<float, 12> series_values(const std::string& line) {
  std::array<float, 12> v{};
  for (int m = 0; m < 12; ++m) v[m] = std::stof(line.substr(6 + 7 * m, 7));
  return v;
}
// The twelve monthly values of an anomaly record (I4,F9.2,2X,12F7.1).
inline std::array<float, 12> anomaly_values(const std::string& line) {
  std::array<float, 12> v{};
  for (int m = 0; m < 12; ++m) v[m] = std::stof(line.substr(15 + 7 * m, 7));
  return v;
}
inline std::array<int, 12> codes(const std::string& line) {
  std::array<int, 12> v{};
  for (int m = 0; m < 12; ++m) v[m] = std::stoi(line.substr(4 + 4 * m, 4));
  return v;
}

// A NaN or an infinity as the system writes it ("NaN", "Inf", "Infinity").
inline bool holds_nan_or_inf(const std::string& text) {
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word.find("nan") != std::string::npos || word.find("inf") != std::string::npos) return true;
  }
  return false;
}

// ---------------------------------------------------------- the directory

inline std::set<std::string> files_here() {
  std::set<std::string> made;
  for (const auto& e : std::filesystem::directory_iterator(".")) made.insert(e.path().filename().string());
  return made;
}

inline bool is_regular(const std::string& name) {
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(name));
}

// The regular files that a run wrote: every one but the given ones (inputs),
// the dialogue and console files and the two message files.
inline std::map<std::string, std::string> files_written(const std::set<std::string>& given) {
  static const std::set<std::string> kept = {"dialogue.in", "console.out", "console.err", "Error message.txt",
                                             "Control message.txt"};
  std::map<std::string, std::string> files;
  for (const std::string& name : files_here())
    if (!given.count(name) && !kept.count(name) && is_regular(name)) files[name] = read_file(name);
  return files;
}

// The files of the working directory with their contents, but for the
// harness's own.
inline std::map<std::string, std::string> directory_contents() {
  std::map<std::string, std::string> contents;
  for (const std::string& name : files_here())
    if (name != "dialogue.in" && name != "console.out" && name != "console.err") contents[name] = read_file(name);
  return contents;
}

// ------------------------------------------------------------ bad inputs

// The text with item `item` (0 the first) of line `line` (0 the first)
// replaced by `value`.
inline std::string with_item(const std::string& text, int line, int item, const std::string& value) {
  std::vector<std::string> lines = lines_of(text);
  std::istringstream in(lines.at(line));
  std::vector<std::string> items;
  for (std::string i; in >> i;) items.push_back(i);
  items.at(item) = value;
  std::string joined;
  for (const std::string& i : items) joined += (joined.empty() ? "" : " ") + i;
  lines[line] = joined;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// "attab.dat" cut to its first three records.
inline void shorten_attab() {
  const auto lines = lines_of(read_file("attab.dat"));
  write_file("attab.dat", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
}

}  // namespace homog::test
