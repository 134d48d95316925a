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

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dailytemp.h"
#include "netgen.h"
#include "run.h"
#include "support.h"

namespace homog::test {

// The programs, by their path under the build directory.
inline constexpr const char* kDailytemp = "dailytemp/dailytemp";
inline constexpr const char* kMonthlytemp = "monthly/monthlytemp/monthlytemp";
inline constexpr const char* kDailytmin = "dailytmin/dailytmin";
inline constexpr const char* kMonthlytmin = "monthly/monthlytmin/monthlytmin";
inline constexpr const char* kDailyprec = "dailyprec/dailyprec";
inline constexpr const char* kMonthlyprec = "monthly/monthlyprec/monthlyprec";
inline constexpr const char* kPrecscreen = "precscreen/precscreen";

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

// How the child of a program run is set up: its standard input, output and
// error (by name), resource limits (RLIMIT_FSIZE, RLIMIT_AS) and a time limit,
// after which the run is killed (SIGALRM), so that a run that hangs fails its
// test instead of holding it.
struct ChildSetup {
  const char* input = "dialogue.in";
  const char* output = "console.out";
  const char* error = "console.err";
  std::vector<std::pair<int, rlim_t>> limits;
  bool ignore_file_size_signal = false;
  unsigned seconds = 0;  // 0: no time limit
};
// A run started, and the end of a run: the exit status (-1: killed by a
// signal).
struct StartedRun {
  pid_t pid = -1;
};
struct ChildEnd {
  int status = -2;
};
inline StartedRun start_binary(const char* program, const ChildSetup& setup) {
  const std::string binary = std::string(HOMOG_BINARY_DIR) + "/" + program;
  StartedRun started;
  started.pid = fork();
  if (started.pid == 0) {
    const int in = open(setup.input, O_RDONLY);
    const int out = open(setup.output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(setup.error, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (setup.ignore_file_size_signal) std::signal(SIGXFSZ, SIG_IGN);
    for (const auto& [resource, limit] : setup.limits) {
      const rlimit r{limit, limit};
      if (setrlimit(resource, &r) != 0) _exit(126);
    }
    alarm(setup.seconds);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return started;
}
inline ChildEnd wait_binary(const StartedRun& started) {
  ChildEnd end;
  int raw = 0;
  if (started.pid < 0 || waitpid(started.pid, &raw, 0) != started.pid) return end;
  end.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return end;
}
inline ChildEnd run_binary_with(const char* program, const ChildSetup& setup) {
  return wait_binary(start_binary(program, setup));
}

// As run_binary, under one resource limit (RLIMIT_FSIZE or RLIMIT_AS) set in
// the child. SIGXFSZ is ignored, so a file that reaches the size limit fails its
// write as it would on a full disk. The console goes to /dev/null, which no
// size limit touches; standard error to console.err.
inline int run_binary_limited(const char* program, const std::string& answers, int resource, rlim_t limit) {
  write_file("dialogue.in", answers);
  ChildSetup setup;
  setup.output = "/dev/null";
  setup.limits = {{resource, limit}};
  setup.ignore_file_size_signal = true;
  return run_binary_with(program, setup).status;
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

// The small network of the minimum temperature, with or without its daily
// files.
inline netgen::NetworkPlan small_tmin_network(std::uint32_t seed, bool daily_files = true) {
  netgen::NetworkPlan plan = small_network(seed);
  plan.element = netgen::Element::minimum_temperature;
  plan.daily_files = daily_files;
  return plan;
}

inline const char* const kCompletionLine = " etest homogenisation has been completed.";

// The answers of an in-process run on the plan's network: its name and
// counts, the outlier filtering, no output item.
inline DialogueAnswers network_answers(const netgen::NetworkPlan& plan, int outlier_filtering) {
  DialogueAnswers answers;
  answers.network_name = plan.network_name;
  answers.station_count = plan.station_count;
  answers.start_year = plan.start_year;
  answers.year_count = plan.year_count;
  answers.outlier_filtering = outlier_filtering;
  for (int slot = 1; slot <= kItemSlots; ++slot) answers.output_items[slot] = 0;
  return answers;
}

// The answers of a run: the network of the plan, the outlier question, every
// item (or the default package) and the one-column question; monthly_input
// is the monthly-data answer of dailytemp.
struct Options {
  bool monthly_input = false;
  bool outlier_filtering = true;
  bool all_items = false;
  bool one_column = false;
};
// Every item and the one-column files, without monthly input.
inline Options every_monthly_item(bool outlier_filtering = true) {
  Options o;
  o.outlier_filtering = outlier_filtering;
  o.all_items = true;
  o.one_column = true;
  return o;
}

// The daily programs (dailytemp, dailytmin) ask the monthly-data question
// and eight items; the monthly ones neither that question nor the two daily
// items.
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
inline std::string dailytmin_answers(const netgen::NetworkPlan& plan, const Options& o) {
  return temperature_answers(plan, o, true);
}
inline std::string monthlytmin_answers(const netgen::NetworkPlan& plan, const Options& o) {
  return temperature_answers(plan, o, false);
}
// The answers of a program for a plan and options.
using AnswersFor = std::function<std::string(const netgen::NetworkPlan&, const Options&)>;

inline int days_in(int year, int month) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && year % 4 == 0 && year != 1900) ? 29 : d[month - 1];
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

// dailyprec asks the monthly-data question and six items; monthlyprec neither
// that question nor the daily item.
inline std::string precipitation_answers(const netgen::NetworkPlan& plan, const PrecipitationOptions& o,
                                         bool daily_program) {
  std::ostringstream a;
  a << plan.network_name << "\n" << plan.station_count << "\n" << plan.start_year << "\n" << plan.year_count << "\n";
  a << o.first_snowy_month << "\n";
  if (o.first_snowy_month != 0) a << o.last_snowy_month << "\n";
  if (daily_program) a << (o.monthly_input ? "Y" : "N") << "\n";
  a << "Y\n";
  if (o.all_items) {
    a << "N\n";
    for (int item = 1; item <= (daily_program ? 6 : 5); ++item) a << "Y\n";
  }
  a << "Y\n" << (o.one_column ? "Y" : "N") << "\n";
  return a.str();
}
inline std::string dailyprec_answers(const netgen::NetworkPlan& plan, const PrecipitationOptions& o) {
  return precipitation_answers(plan, o, true);
}
inline std::string monthlyprec_answers(const netgen::NetworkPlan& plan, const PrecipitationOptions& o) {
  return precipitation_answers(plan, o, false);
}

// "etest": 10 stations, 50 years from 1951, precipitation, daily and monthly
// files.
inline netgen::NetworkPlan precipitation_network(std::uint32_t seed) {
  netgen::NetworkPlan plan = small_network(seed);
  plan.element = netgen::Element::precipitation;
  plan.station_count = 10;
  plan.year_count = 50;
  return plan;
}

// The snowy season November to March, or none.
inline PrecipitationOptions snowy_season(bool two_seasons) {
  PrecipitationOptions o;
  if (two_seasons) {
    o.first_snowy_month = 11;
    o.last_snowy_month = 3;
  }
  return o;
}

// ------------------------------------------------------------ result files

struct BreakRecord {
  int year, month;
  float level, amplitude;  // the amplitude 0 in a level-only list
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

// A break record with the level and the amplitude jump (25 characters), or
// with the level jump alone (the minimum temperature, 18 characters).
enum class BreakRecords { level_and_amplitude, level_only };
inline constexpr BreakRecords kLevelOnly = BreakRecords::level_only;

// The blocks of a break list, each record checked for its length: header 74,
// break 25 or 18, list entry 14, and the empty record that ends the block.
inline std::map<int, StationBlock> parse_break_list(const std::string& text,
                                                    BreakRecords records = BreakRecords::level_and_amplitude) {
  const bool level_only = records == BreakRecords::level_only;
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
      EXPECT_EQ(r.size(), level_only ? 18u : 25u) << r;
      EXPECT_EQ(std::stoi(r.substr(0, 2)), k + 1) << r;
      b.breaks.push_back({std::stoi(r.substr(2, 6)), std::stoi(r.substr(8, 3)), std::stof(r.substr(11, 7)),
                          level_only ? 0.0f : std::stof(r.substr(18, 7))});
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
inline const std::vector<Field> kOneColumnDayRecord = layout({{1, 4}, {2, 3}, {1, 7}});       // (I4,2I3,F7.1)
// (I4,I3,31F7.1) holding the days of a month.
inline std::vector<Field> daily_record(int days) { return layout({{1, 4}, {1, 3}, {days, 7}}); }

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

// ------------------------------------------- precipitation networks and files

// A precipitation network with something in every file: missing days and
// months, starts staggered by 3 years (so that treated periods begin late and
// the year before one is walked), a factor step in station 3, and station 8
// with values only from 1982 on, too few years for a treated period.
inline constexpr int kShortStation = 8;
inline constexpr int kShortStationFirstYear = 1982;

inline netgen::NetworkPlan varied_network() {
  netgen::NetworkPlan plan = precipitation_network(3);
  plan.year_count = 40;
  plan.missing_day_rate = 0.002;
  plan.missing_month_rate = 0.02;
  plan.stagger_years = 3;
  plan.factor_steps = {{3, 20 * 12 + 6, 1.4f, {}}};
  return plan;
}

// Every value of a record after its first `keep` items replaced by the
// missing code.
inline std::string blanked(const std::string& line, int keep) {
  std::istringstream in(line);
  std::string out, item;
  for (int k = 0; in >> item; ++k) {
    if (k > 0) out += ' ';
    out += k < keep ? item : "-99.9";
  }
  return out;
}

// The varied network with its "attab.dat": the monthly files and, with
// daily_files, the daily files beside them.
inline void write_varied_network(bool daily_files = true) {
  netgen::NetworkPlan plan = varied_network();
  plan.daily_files = daily_files;
  netgen::write_network(plan);
  netgen::write_attab();
  for (const char* letter : {"", "d"}) {
    if (*letter == 'd' && !daily_files) continue;
    const std::string name = station_file_name(plan.network_name, kShortStation, letter);
    const int keep = *letter == 'd' ? 2 : 1;  // year (and month)
    std::string text;
    for (const std::string& line : lines_of(read_file(name))) {
      const bool early = !text.empty() && std::stoi(line.substr(0, 4)) < kShortStationFirstYear;
      text += (early ? blanked(line, keep) : line) + "\n";
    }
    write_file(name, text);
  }
}

// The value of field k (0 the first) of a 7-wide run of fields from `at`.
inline std::string field(const std::string& record, int at, int k) { return record.substr(at + 7 * k, 7); }

inline const std::vector<Field> kOneColumnIntegerRecord = layout({{1, 4}, {1, 3}, {1, 7}});  // (I4,I3,I7)

// The monthly files of every station after a precipitation run with every
// item and the one-column files, and the rules that tie them together: the
// break list with `factors` factors per break and the station names, the
// listing, s, t, h and i in their layouts with the flags and the blanked
// months of s and t, and j and x from t over the homogenised years (only the
// name for a station that is not homogenised). `blocks` gets the break list.
inline void check_precipitation_monthly_files(const netgen::NetworkPlan& plan, int factors,
                                              std::map<int, FactorBlock>& blocks) {
  const int Y = plan.year_count;
  blocks = parse_factor_break_list(read_file("etestbrk.txt"), factors);
  EXPECT_EQ(blocks.size(), static_cast<std::size_t>(plan.station_count));
  EXPECT_EQ(lines_of(read_file("etestr1.dat")).size(),
            static_cast<std::size_t>(plan.station_count * (plan.station_count + 2)));
  for (int s = 1; s <= plan.station_count; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    if (!blocks.count(s)) continue;
    const FactorBlock& b = blocks.at(s);
    auto file = [&](const char* letter) { return lines_of(read_file(station_file_name("etest", s, letter))); };
    const std::string name = file("")[0].substr(0, 40);
    EXPECT_EQ(b.name, name);
    const auto sf = file("s"), tf = file("t"), hf = file("h"), inf = file("i");
    for (const auto* f : {&sf, &tf, &hf, &inf}) {
      ASSERT_EQ(f->size(), 1u + Y);
      EXPECT_EQ((*f)[0], name);
    }
    for (int i = 1; i <= Y; ++i) {
      const int year = plan.start_year + i - 1;
      SCOPED_TRACE(year);
      for (const auto* f : {&sf, &tf, &hf}) {
        ASSERT_TRUE(fits((*f)[i], kSeriesRecord)) << (*f)[i];
        EXPECT_EQ(std::stoi((*f)[i].substr(0, 4)), year);
      }
      ASSERT_TRUE(fits(inf[i], kIndicatorRecord)) << inf[i];
      const bool treated = b.treated_last != 0 && year >= b.treated_first && year <= b.treated_last;
      const auto sv = series_values(sf[i]), tv = series_values(tf[i]), hv = series_values(hf[i]);
      const auto code = codes(inf[i]);
      for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m + 1);
        if (treated) {
          EXPECT_EQ(sv[m] == -999.9f, code[m] == 4 || code[m] == 5);
          EXPECT_EQ(tv[m] == -999.9f, code[m] == 5);
          if (code[m] != 5) {
            EXPECT_EQ(tv[m], hv[m]);
          }
        } else {
          EXPECT_EQ(tv[m], hv[m]);
          EXPECT_EQ(sv[m] == -999.9f, code[m] == 9);
        }
      }
    }

    // j and x over the homogenised years: the t value, and 100 x its whole
    // part after adding 0.01 (one less where the written value rounded up to
    // a whole number).
    const int homog_years = b.homog_last == 0 ? 0 : b.homog_last - b.homog_first + 1;
    const auto jf = file("j"), xf = file("x");
    ASSERT_EQ(jf.size(), 1u + 12 * homog_years);
    ASSERT_EQ(xf.size(), 1u + 12 * homog_years);
    EXPECT_EQ(jf[0], name);
    EXPECT_EQ(xf[0], name);
    for (int k = 1; k <= 12 * homog_years; ++k) {
      const int year = b.homog_first + (k - 1) / 12;
      const int month = (k - 1) % 12 + 1;
      const std::string t = field(tf[year - plan.start_year + 1], 6, month - 1);
      ASSERT_TRUE(fits(jf[k], kOneColumnRecord)) << jf[k];
      ASSERT_TRUE(fits(xf[k], kOneColumnIntegerRecord)) << xf[k];
      EXPECT_EQ(jf[k].substr(0, 7), xf[k].substr(0, 7));
      EXPECT_EQ(std::stoi(jf[k].substr(0, 4)), year);
      EXPECT_EQ(std::stoi(jf[k].substr(4, 3)), month);
      EXPECT_EQ(jf[k].substr(7), t);
      const long x = std::stol(xf[k].substr(7));
      const long whole = static_cast<long>(std::trunc(std::stof(t) + 0.01f));
      EXPECT_EQ(x % 100, 0) << xf[k];
      EXPECT_TRUE(x == 100 * whole || (t.substr(5) == ".0" && x == 100 * (whole - 1))) << t << " " << xf[k];
    }
  }
}

// The break list of the varied network: the short station with 0-0 twice,
// the count -1 and no break lines; breaks in station 3, which has the step.
inline void check_varied_network_blocks(const std::map<int, FactorBlock>& blocks) {
  ASSERT_TRUE(blocks.count(kShortStation) && blocks.count(3));
  const FactorBlock& short_station = blocks.at(kShortStation);
  EXPECT_EQ(short_station.treated_first, 0);
  EXPECT_EQ(short_station.treated_last, 0);
  EXPECT_EQ(short_station.homog_first, 0);
  EXPECT_EQ(short_station.homog_last, 0);
  EXPECT_EQ(short_station.break_count, -1);
  EXPECT_TRUE(short_station.breaks.empty());
  EXPECT_GT(blocks.at(3).break_count, 0);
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

// The answers of a precipitation program for a plan and options.
using PrecipitationAnswersFor = std::function<std::string(const netgen::NetworkPlan&, const PrecipitationOptions&)>;

// The text of a file without its last line.
inline std::string without_last_line(const std::string& text) {
  const auto lines = lines_of(text);
  std::string out;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) out += lines[i] + "\n";
  return out;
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

// ------------------------------------------- completed runs of daily programs

// A run with the default package on the plan's network: status 0, the
// completion line appended to an earlier run's messages, no error message,
// and exactly the break list (a block per station, as `count_blocks` counts
// them), the listing and the files of the letters for every station.
inline void check_default_run(const char* program, const std::string& answers, const netgen::NetworkPlan& plan,
                              std::initializer_list<const char*> letters,
                              const std::function<std::size_t(const std::string&)>& count_blocks) {
  ScratchDir dir;
  netgen::write_network(plan);
  netgen::write_attab();
  write_file("Control message.txt", "an earlier run\n");
  const std::set<std::string> given = files_here();
  ASSERT_EQ(run_binary(program, answers), 0) << read_file("Error message.txt");
  EXPECT_EQ(read_file("Control message.txt"), "an earlier run\n\n" + std::string(kCompletionLine) + "\n");
  std::set<std::string> expected = {"etestbrk.txt", "etestr1.dat"};
  for (int s = 1; s <= plan.station_count; ++s)
    for (const char* letter : letters) expected.insert(station_file_name("etest", s, letter));
  std::set<std::string> written;
  for (const auto& [name, text] : files_written(given)) written.insert(name);
  EXPECT_EQ(written, expected);
  EXPECT_FALSE(file_exists("Error message.txt"));
  EXPECT_EQ(count_blocks(read_file("etestbrk.txt")), static_cast<std::size_t>(plan.station_count));
}
// The temperature programs' break list: `records` the kind of its break records.
inline void check_default_package(const char* program, const std::string& answers, const netgen::NetworkPlan& plan,
                                  std::initializer_list<const char*> letters,
                                  BreakRecords records = BreakRecords::level_and_amplitude) {
  check_default_run(program, answers, plan, letters,
                    [records](const std::string& text) { return parse_break_list(text, records).size(); });
}

// The answers of a precipitation program for a plan and options.
using PrecipitationAnswersFor = std::function<std::string(const netgen::NetworkPlan&, const PrecipitationOptions&)>;

// The precipitation programs' default package, without a snowy season (one
// factor a break line) and with November to March (two).
inline void check_precipitation_default_package(const char* program, const PrecipitationAnswersFor& answers_for,
                                                const netgen::NetworkPlan& plan,
                                                std::initializer_list<const char*> letters) {
  for (const bool two_seasons : {false, true}) {
    SCOPED_TRACE(two_seasons ? "two seasons" : "one season");
    const int factors = two_seasons ? 2 : 1;
    check_default_run(program, answers_for(plan, snowy_season(two_seasons)), plan, letters,
                      [factors](const std::string& text) { return parse_factor_break_list(text, factors).size(); });
  }
}

// Every file of every station after a run with every item of a daily
// temperature program, in its layout, and the rules that tie them together.
inline void check_result_files(const netgen::NetworkPlan& plan, bool one_column,
                               BreakRecords records = BreakRecords::level_and_amplitude) {
  const auto blocks = parse_break_list(read_file("etestbrk.txt"), records);
  const int Y = plan.year_count;
  for (int s = 1; s <= plan.station_count; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const StationBlock& b = blocks.at(s);
    auto file = [&](const char* letter) { return lines_of(read_file(station_file_name("etest", s, letter))); };
    const auto sf = file("s"), tf = file("t"), hf = file("h"), inf = file("i"), uf = file("u"), vf = file("v");
    const auto bf = file("b"), ff = file("f");
    for (const auto* f : {&sf, &tf, &hf, &inf, &bf, &ff}) ASSERT_EQ(f->size(), 1u + Y);
    ASSERT_EQ(uf.size(), 1u + 12 * Y);
    ASSERT_EQ(vf.size(), 1u + 12 * Y);
    std::array<float, 12> mean_offset{};
    bool have_offset = false;
    for (int i = 1; i <= Y; ++i) {
      const int year = plan.start_year + i - 1;
      const bool treated = b.treated_last != 0 && year >= b.treated_first && year <= b.treated_last;
      for (const auto* f : {&sf, &tf, &hf}) EXPECT_TRUE(fits((*f)[i], kSeriesRecord)) << (*f)[i];
      for (const auto* f : {&bf, &ff}) EXPECT_TRUE(fits((*f)[i], kAnomalyRecord)) << (*f)[i];
      EXPECT_TRUE(fits(inf[i], kIndicatorRecord)) << inf[i];
      const auto sv = series_values(sf[i]), tv = series_values(tf[i]), hv = series_values(hf[i]);
      const auto fv = anomaly_values(ff[i]);
      const auto code = codes(inf[i]);
      for (int m = 0; m < 12; ++m) {
        if (treated) {
          EXPECT_EQ(sv[m] == -999.9f, code[m] == 4 || code[m] == 5) << year << " " << m + 1;
          EXPECT_EQ(tv[m] == -999.9f, code[m] == 5) << year << " " << m + 1;
          // h - f is the station's monthly mean, the same every year: each
          // difference is within 0.1 of it (two F7.1 roundings), so two
          // years' differences are within 0.2.
          const float offset = hv[m] - fv[m];
          if (!have_offset) mean_offset[m] = offset;
          EXPECT_NEAR(offset, mean_offset[m], 0.2001f) << year << " " << m + 1;
        } else {
          EXPECT_EQ(hv[m], fv[m]) << year << " " << m + 1;
          EXPECT_EQ(sv[m], hv[m]);
          EXPECT_EQ(tv[m], hv[m]);
        }
      }
      if (treated) have_offset = true;
    }
    for (int i = 1; i <= 12 * Y; ++i) {
      const int year = plan.start_year + (i - 1) / 12;
      const int month = (i - 1) % 12 + 1;
      EXPECT_TRUE(fits(uf[i], daily_record(days_in(year, month)))) << uf[i];
      EXPECT_TRUE(fits(vf[i], daily_record(days_in(year, month)))) << vf[i];
    }
    if (!one_column) continue;
    const auto jf = file("j"), kf = file("k");
    std::size_t expected_j = 1, expected_k = 1;
    if (b.homog_last != 0)
      for (int year = b.homog_first; year <= b.homog_last; ++year) {
        expected_j += 12;
        for (int m = 1; m <= 12; ++m) expected_k += days_in(year, m);
      }
    ASSERT_EQ(jf.size(), expected_j);
    ASSERT_EQ(kf.size(), expected_k);
    std::size_t k_line = 1;
    for (int year = b.homog_first; b.homog_last != 0 && year <= b.homog_last; ++year) {
      const int i = year - plan.start_year + 1;
      const auto tv = series_values(tf[i]);
      for (int m = 1; m <= 12; ++m) {
        const std::string& j = jf[(year - b.homog_first) * 12 + m];
        EXPECT_TRUE(fits(j, kOneColumnRecord)) << j;
        EXPECT_EQ(std::stof(j.substr(7, 7)), tv[m - 1]);
        const std::string& v = vf[(i - 1) * 12 + m];
        for (int d = 1; d <= days_in(year, m); ++d) {
          float day = std::stof(v.substr(7 * d, 7));
          if (day < -99.0f) day = -99.9f;
          const std::string& k = kf[k_line++];
          EXPECT_TRUE(fits(k, kOneColumnDayRecord)) << k;
          EXPECT_EQ(std::stoi(k.substr(7, 3)), d);
          EXPECT_EQ(std::stof(k.substr(10, 7)), day);
        }
      }
    }
  }
}

// A run with every item on the network of `base` (its element and seed)
// with 10 stations over 50 years and one step of 1.5 after June of year index
// 25 in station 3: the step is found within 12 months with its size to 0.25,
// and in the homogenised anomalies (f) the station's mean difference to the
// mean of the others is the same before and after it.
inline void check_planted_step(const char* program, const AnswersFor& answers_for, netgen::NetworkPlan plan,
                               BreakRecords records = BreakRecords::level_and_amplitude) {
  ScratchDir dir;
  plan.station_count = 10;
  plan.year_count = 50;
  plan.steps = {{3, 25, 6, 1.5f}};
  const netgen::Step step = plan.steps[0];
  netgen::write_network(plan);
  netgen::write_attab();
  Options o;
  o.all_items = true;
  ASSERT_EQ(run_binary(program, answers_for(plan, o)), 0) << read_file("Error message.txt");
  const auto blocks = parse_break_list(read_file("etestbrk.txt"), records);
  const StationBlock& b = blocks.at(step.station);
  const int planted = (step.year_index - 1) * 12 + step.month;
  bool found = false;
  for (const BreakRecord& r : b.breaks) {
    const int position = (r.year - plan.start_year) * 12 + r.month;
    if (std::abs(position - planted) <= 12) {
      found = true;
      EXPECT_NEAR(r.level, step.size, 0.25f);
    }
  }
  EXPECT_TRUE(found);
  const auto own_file = lines_of(read_file(station_file_name("etest", step.station, "f")));
  std::vector<std::vector<std::string>> others;
  for (int s = 1; s <= plan.station_count; ++s)
    if (s != step.station) others.push_back(lines_of(read_file(station_file_name("etest", s, "f"))));
  double before = 0, after = 0;
  int nb = 0, na = 0;
  for (int i = 1; i <= plan.year_count; ++i) {
    const auto own = anomaly_values(own_file[i]);
    for (int m = 0; m < 12; ++m) {
      double ref = 0;
      for (const auto& o2 : others) ref += anomaly_values(o2[i])[m];
      ref /= others.size();
      const double d = own[m] - ref;
      if ((i - 1) * 12 + m + 1 <= planted) {
        before += d;
        ++nb;
      } else {
        after += d;
        ++na;
      }
    }
  }
  EXPECT_NEAR(after / na - before / nb, 0.0, 0.25);
}

// A run with the default package on the network of `base` with 10 stations
// over 50 years and no step: at most one break per station on average, none
// with a level jump above 0.5.
inline void check_few_breaks(const char* program, const AnswersFor& answers_for, netgen::NetworkPlan plan,
                             BreakRecords records = BreakRecords::level_and_amplitude) {
  ScratchDir dir;
  plan.station_count = 10;
  plan.year_count = 50;
  plan.steps.clear();
  netgen::write_network(plan);
  netgen::write_attab();
  ASSERT_EQ(run_binary(program, answers_for(plan, {})), 0) << read_file("Error message.txt");
  int total = 0;
  for (const auto& [s, b] : parse_break_list(read_file("etestbrk.txt"), records)) {
    total += std::max(0, b.break_count);
    for (const BreakRecord& r : b.breaks) EXPECT_LE(std::fabs(r.level), 0.5f) << s;
  }
  EXPECT_LE(total, plan.station_count);
}

// Two runs on the network give the same bytes in every file, and so does a
// run restricted to one processor (the solver then works with one thread
// instead of several).
inline void check_reproducible(const char* program, const std::string& answers, const netgen::NetworkPlan& plan) {
  const bool have_taskset = std::system("taskset -c 0 true > /dev/null 2>&1") == 0;
  std::map<std::string, std::string> first;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ScratchDir dir;
    netgen::write_network(plan);
    netgen::write_attab();
    const std::string prefix = (run == 2 && have_taskset) ? "taskset -c 0 " : "";
    ASSERT_EQ(run_binary(program, answers, prefix), 0) << read_file("Error message.txt");
    const auto contents = directory_contents();
    if (run == 0)
      first = contents;
    else
      for (const auto& [name, text] : first) EXPECT_TRUE(contents.count(name) && contents.at(name) == text) << name;
    EXPECT_EQ(contents.size(), first.size());
  }
}

// Reproducible precipitation runs (check_reproducible) with every item and the
// one-column files, one season and two, on 30 stations over 60 years with two
// factor steps in every third station.
inline void check_precipitation_reproducible(const char* program, const PrecipitationAnswersFor& answers_for,
                                             netgen::NetworkPlan plan) {
  plan.station_count = 30;
  plan.year_count = 60;
  netgen::plant_steps(plan, 2);
  for (const bool two_seasons : {false, true}) {
    SCOPED_TRACE(two_seasons ? "two seasons" : "one season");
    PrecipitationOptions o = snowy_season(two_seasons);
    o.all_items = true;
    o.one_column = true;
    check_reproducible(program, answers_for(plan, o), plan);
  }
}

// ----------------------------------------- completed runs of monthly programs

// The files of a monthly program's run with every item and the one-column
// files: exactly the break list, the listing and s, t, h, i, j, b and f of
// every station (no daily file), every record in its layout after the
// station's name, the years in order, and in j the t values of the
// homogenised years, one month a record (the name alone for a station that
// is not homogenised). Returns the blocks of the break list.
inline std::map<int, StationBlock> check_monthly_result_files(
    const netgen::NetworkPlan& plan, const std::set<std::string>& given,
    BreakRecords records = BreakRecords::level_and_amplitude) {
  std::set<std::string> expected = {"etestbrk.txt", "etestr1.dat"};
  for (int s = 1; s <= plan.station_count; ++s)
    for (const char* letter : {"s", "t", "h", "i", "j", "b", "f"})
      expected.insert(station_file_name("etest", s, letter));
  std::set<std::string> written;
  for (const auto& [name, text] : files_written(given)) written.insert(name);
  EXPECT_EQ(written, expected);

  const auto blocks = parse_break_list(read_file("etestbrk.txt"), records);
  EXPECT_EQ(blocks.size(), static_cast<std::size_t>(plan.station_count));
  const int Y = plan.year_count;
  for (int s = 1; s <= plan.station_count && blocks.count(s); ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    auto file = [&](const char* letter) { return lines_of(read_file(station_file_name("etest", s, letter))); };
    const std::string name = lines_of(read_file(station_file_name("etest", s, "")))[0].substr(0, 40);
    struct Yearly {
      const char* letter;
      const std::vector<Field>& record;
    };
    for (const Yearly& f : {Yearly{"s", kSeriesRecord}, Yearly{"t", kSeriesRecord}, Yearly{"h", kSeriesRecord},
                            Yearly{"i", kIndicatorRecord}, Yearly{"b", kAnomalyRecord},
                            Yearly{"f", kAnomalyRecord}}) {
      SCOPED_TRACE(f.letter);
      const auto lines = file(f.letter);
      EXPECT_EQ(lines.size(), 1u + Y);
      if (lines.size() != 1u + Y) continue;
      EXPECT_EQ(lines[0], name);
      for (int i = 1; i <= Y; ++i) {
        EXPECT_TRUE(fits(lines[i], f.record)) << lines[i];
        EXPECT_EQ(std::stoi(lines[i].substr(0, 4)), plan.start_year + i - 1);
      }
    }
    const auto j = file("j"), t = file("t");
    const StationBlock& b = blocks.at(s);
    const int homog_years = b.homog_last == 0 ? 0 : b.homog_last - b.homog_first + 1;
    EXPECT_EQ(j.size(), 1u + 12 * homog_years);
    if (j.size() != 1u + 12 * homog_years || t.size() != 1u + Y) continue;
    EXPECT_EQ(j[0], name);
    for (int k = 1; k < static_cast<int>(j.size()); ++k) {
      const int year = b.homog_first + (k - 1) / 12;
      const int month = (k - 1) % 12 + 1;
      EXPECT_TRUE(fits(j[k], kOneColumnRecord)) << j[k];
      EXPECT_EQ(std::stoi(j[k].substr(0, 4)), year);
      EXPECT_EQ(std::stoi(j[k].substr(4, 3)), month);
      EXPECT_EQ(j[k].substr(7), t[year - plan.start_year + 1].substr(6 + 7 * (month - 1), 7));
    }
  }
  return blocks;
}

// A daily program with monthly input (its daily files beside the monthly
// ones) and a monthly program on the same monthly files and "attab.dat",
// both with every item and the one-column files: the monthly program writes
// every file the daily one writes but u, v and k, byte for byte, and appends
// the same to "Control message.txt". `write_inputs` writes the network with
// its daily files. Returns the monthly program's files.
inline std::map<std::string, std::string> check_same_monthly_results(const char* daily_program,
                                                                     const char* monthly_program,
                                                                     const netgen::NetworkPlan& plan,
                                                                     const std::function<void()>& write_inputs,
                                                                     bool outlier_filtering) {
  Options o = every_monthly_item(outlier_filtering);
  std::map<std::string, std::string> inputs, daily_results;
  {
    ScratchDir dir;
    write_inputs();
    write_file("Control message.txt", "an earlier run\n");
    const std::set<std::string> given = files_here();
    for (const std::string& name : given)
      if (name.size() == 11 || name == "attab.dat") inputs[name] = read_file(name);  // the monthly files
    o.monthly_input = true;
    EXPECT_EQ(run_binary(daily_program, temperature_answers(plan, o, true)), 0) << read_file("Error message.txt");
    daily_results = files_written(given);
    daily_results["Control message.txt"] = read_file("Control message.txt");
  }
  EXPECT_EQ(inputs.size(), plan.station_count + 1u);
  ScratchDir dir;
  for (const auto& [name, text] : inputs) write_file(name, text);
  write_file("Control message.txt", "an earlier run\n");
  const std::set<std::string> given = files_here();
  EXPECT_EQ(run_binary(monthly_program, temperature_answers(plan, o, false)), 0) << read_file("Error message.txt");
  std::map<std::string, std::string> results = files_written(given);
  results["Control message.txt"] = read_file("Control message.txt");

  std::set<std::string> daily_files;
  for (auto it = daily_results.begin(); it != daily_results.end();) {
    const bool station_file = it->first.size() == 12 && std::isdigit(static_cast<unsigned char>(it->first[6]));
    const char letter = station_file ? it->first[7] : ' ';
    if (letter == 'u' || letter == 'v' || letter == 'k') {
      daily_files.insert(it->first);
      it = daily_results.erase(it);
    } else {
      ++it;
    }
  }
  EXPECT_EQ(daily_files.size(), 3u * plan.station_count);
  EXPECT_EQ(results.size(), daily_results.size());
  for (const auto& [name, text] : daily_results) {
    EXPECT_TRUE(results.count(name) && results.at(name) == text) << name;
  }
  return results;
}

// The streams of an in-process run: the answers on standard input, the
// console into a string.
class ConsoleRedirect {
 public:
  explicit ConsoleRedirect(const std::string& answers)
      : in_(answers), cin_(std::cin.rdbuf(in_.rdbuf())), cout_(std::cout.rdbuf(out_.rdbuf())) {
    std::cin.clear();
  }
  ~ConsoleRedirect() {
    std::cin.rdbuf(cin_);
    std::cout.rdbuf(cout_);
    std::cin.clear();
  }
  ConsoleRedirect(const ConsoleRedirect&) = delete;
  ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

 private:
  std::istringstream in_;
  std::ostringstream out_;
  std::streambuf* cin_;
  std::streambuf* cout_;
};

// A program's main run in-process on the answers, every open observed: the
// status, the files read in the order they were opened, and every name
// opened in any mode.
struct ObservedRun {
  int status = -1;
  std::vector<std::string> read;
  std::set<std::string> opened;
};
inline ObservedRun run_observed(void (*program_main)(), const std::string& answers) {
  ObservedRun run;
  set_open_observer([&](std::string_view name, OpenMode mode) {
    run.opened.emplace(name);
    if (mode == OpenMode::read) run.read.emplace_back(name);
  });
  {
    ConsoleRedirect console(answers);
    run.status = run_program(program_main);
  }
  set_open_observer(nullptr);
  return run;
}

// ------------------------------------------------------------- failed runs

inline const char* const kUnwritableNote = "  The message could not be written to Error message.txt\n";

// Every name of the directory that is not a regular file, with its kind (and,
// for a symlink, its target), so a test can see that none was replaced.
inline std::map<std::string, std::string> other_entries() {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const std::string& name : files_here()) {
    const fs::file_status st = fs::symlink_status(name);
    if (fs::is_symlink(st))
      entries[name] = "symlink to " + fs::read_symlink(name).string();
    else if (fs::is_directory(st))
      entries[name] = fs::is_empty(name) ? "empty directory" : "directory with entries";
    else if (!fs::is_regular_file(st))
      entries[name] = "other";
  }
  return entries;
}

// The second day of the first February of a daily file made unreadable.
inline void break_a_value(const std::string& name) {
  std::string text = read_file(name);
  const std::size_t line_3 = text.find('\n', text.find('\n') + 1) + 1;
  text.replace(line_3 + 12, 4, "x.y ");
  write_file(name, text);
}

inline void block_with_directory(const char* name) { std::filesystem::create_directory(name); }
inline void point_at_full_device(const char* name) { std::filesystem::create_symlink("/dev/full", name); }

// Where a failed run must have left its message.
enum class Said { nothing, error_file, standard_error, both };
// The result files of a case against those of the completed run.
enum class Results { complete, none, partial };

struct FailingCase {
  const char* name;
  std::function<void()> setup;  // after the network, attab.dat and "Control message.txt" are written
  int status;
  Said said;
  const char* message;  // how the message starts
  Results results;
  bool needs_full_device = false;
  bool out_of_memory = false;  // a 99-station, 200-year dialogue under a small address-space limit
  Options options = {};        // the answers of the run
  const char* control_appended = "";  // what a failed run appends to "Control message.txt"
  std::function<void()> after = {};   // further checks of the case, in the working directory
};

// The failures of the output stage that the temperature programs meet alike:
// a directory in place of a raw (b) or a homogenised (f) anomaly file, of
// station 4's t file (the break list keeps the blocks up to station 4's, and
// station 3's `written_letter` file, written after its t file, is there) and
// of "Control message.txt". `all` chooses every item.
inline std::vector<FailingCase> output_failure_cases(const Options& all, BreakRecords records,
                                                     const char* written_letter) {
  const std::string written = station_file_name("etest", 3, written_letter);
  return {
      {"raw anomaly file a directory", [] { block_with_directory("etest02b.txt"); }, 1, Said::error_file,
       "  I/O error in writing the results, series:  2\n", Results::partial, false, false, all, "",
       [] { EXPECT_TRUE(file_exists("etest01b.txt")); }},
      {"homogenised anomaly file a directory", [] { block_with_directory("etest05f.txt"); }, 1, Said::error_file,
       "  I/O error in writing the results, series:  5\n", Results::partial, false, false, all, "",
       [] {
         EXPECT_TRUE(file_exists("etest04f.txt"));
         EXPECT_FALSE(file_exists("etestbrk.txt"));  // written after every f file
       }},
      {"result file a directory", [] { block_with_directory("etest04t.txt"); }, 1, Said::error_file,
       "  I/O error in writing the results, series:  4\n", Results::partial, false, false, {}, "",
       [records, written] {
         // The blocks up to the failing station's, which is written before its files.
         EXPECT_EQ(parse_break_list(read_file("etestbrk.txt"), records).size(), 4u);
         EXPECT_TRUE(file_exists(written));
         EXPECT_FALSE(file_exists("etest05t.txt"));
       }},
      {"Control message.txt a directory",
       [] {
         std::filesystem::remove("Control message.txt");
         block_with_directory("Control message.txt");
       },
       1, Said::both, "  I/O error in writing Control message.txt\n", Results::complete},
  };
}

// The ends that every daily program meets alike: "Control message.txt" or
// "Error message.txt" a directory or on a full device, with station 5's daily
// file or "attab.dat" broken where the error file is the one that fails.
inline std::vector<FailingCase> message_file_failure_cases() {
  return {
      {"Control message.txt a directory",
       [] {
         std::filesystem::remove("Control message.txt");
         block_with_directory("Control message.txt");
       },
       1, Said::both, "  I/O error in writing Control message.txt\n", Results::complete},
      {"Control message.txt on a full device",
       [] {
         std::filesystem::remove("Control message.txt");
         point_at_full_device("Control message.txt");
       },
       1, Said::both, "  I/O error in writing Control message.txt\n", Results::complete, true},
      {"Error message.txt a directory",
       [] {
         shorten_attab();
         block_with_directory("Error message.txt");
       },
       1, Said::standard_error, "  Unexpected EOF in reading attab.dat\n", Results::none},
      {"Error message.txt on a full device",
       [] {
         break_a_value("etest05d.txt");
         point_at_full_device("Error message.txt");
       },
       1, Said::standard_error, "  Error when the input file is read", Results::none, true},
  };
}

// One table over the ways a run of a program can fail, on the plan's
// network: each ends with the case's status and says why where it can, no
// result file holds NaN or Inf, status 0 comes only with the completion line,
// nothing is written outside the working directory, and what the case did not
// touch is as it was. The first case must be the completed run with the
// options the later "complete" cases compare with.
inline void check_failing_cases(const char* program, const AnswersFor& answers_for, const netgen::NetworkPlan& plan,
                                const std::vector<FailingCase>& cases) {
  namespace fs = std::filesystem;
  netgen::NetworkPlan large = plan;
  large.station_count = 99;
  large.year_count = 200;
  std::map<std::string, std::string> completed;
  for (const FailingCase& c : cases) {
    if (c.needs_full_device && !fs::exists("/dev/full")) continue;
    // The sanitizer reserves far more address space than any limit leaves.
    if (c.out_of_memory && kAddressSanitizer) continue;
    SCOPED_TRACE(c.name);
    ScratchDir outer;
    fs::create_directory("work");
    fs::current_path("work");
    netgen::write_network(plan);
    netgen::write_attab();
    write_file("Control message.txt", "an earlier run\n");
    c.setup();
    std::set<std::string> given;
    std::map<std::string, std::string> inputs;
    for (const std::string& name : files_here())
      if (is_regular(name) && name != "Control message.txt") {
        given.insert(name);
        inputs[name] = read_file(name);
      }
    const auto entries_before = other_entries();

    const int status = c.out_of_memory
                           ? run_binary_limited(program, answers_for(large, c.options), RLIMIT_AS, 24u << 20)
                           : run_binary(program, answers_for(plan, c.options));
    EXPECT_EQ(status, c.status) << read_file("console.err");
    // Nothing outside the working directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(".."), fs::directory_iterator()), 1);
    if (status != c.status) continue;

    // What was said, and where.
    const std::string error_file = is_regular("Error message.txt") ? read_file("Error message.txt") : "";
    const std::string standard_error = read_file("console.err");
    auto starts_one_record = [&](const std::string& text) {
      return text.rfind(c.message, 0) == 0 && text.find('\n') == text.size() - 1;
    };
    switch (c.said) {
      case Said::nothing:
        EXPECT_FALSE(file_exists("Error message.txt"));
        EXPECT_EQ(standard_error, "");
        break;
      case Said::error_file:
        EXPECT_TRUE(starts_one_record(error_file)) << error_file;
        EXPECT_EQ(standard_error, "");
        break;
      case Said::standard_error: {
        EXPECT_FALSE(is_regular("Error message.txt"));
        // The message, then the note why it is here.
        const std::size_t note = standard_error.find(kUnwritableNote);
        EXPECT_TRUE(note != std::string::npos && starts_one_record(standard_error.substr(0, note)) &&
                    note + std::string(kUnwritableNote).size() == standard_error.size())
            << standard_error;
        break;
      }
      case Said::both:
        EXPECT_TRUE(starts_one_record(error_file)) << error_file;
        EXPECT_EQ(standard_error, error_file);
        break;
    }

    // Status 0 only with the completion line; an earlier run's messages stay.
    if (is_regular("Control message.txt")) {
      const std::string control = read_file("Control message.txt");
      EXPECT_EQ(control, "an earlier run\n" + (status == 0 ? "\n" + std::string(kCompletionLine) + "\n"
                                                            : std::string(c.control_appended)));
    } else {
      EXPECT_NE(status, 0);
    }

    // No NaN or Inf in any result file; the inputs and the blocking entries
    // as they were; the results complete, absent or partial as the case says.
    const auto written = files_written(given);
    for (const auto& [name, text] : written) EXPECT_FALSE(holds_nan_or_inf(text)) << name;
    for (const auto& [name, text] : inputs) EXPECT_EQ(read_file(name), text) << name;
    EXPECT_EQ(other_entries(), entries_before);
    if (c.status == 0) completed = written;
    if (c.results == Results::complete) {
      EXPECT_FALSE(completed.empty());
      EXPECT_TRUE(written == completed);
    }
    if (c.results == Results::none) {
      EXPECT_TRUE(written.empty()) << written.begin()->first;
    }
    if (c.after) c.after();
  }
}

}  // namespace homog::test
