// Every program binary on its example network in a working directory that is
// not a plain one: a folder that another run holds, files that are no plain
// files (a FIFO, a device), inputs without line ends, and limits on the file
// size and the address space. Each ends at once with status 1 and the message
// of the role that failed, touches nothing it should not, and nothing hangs.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "program_runs.h"
#include "support.h"

namespace homog {
namespace {

using namespace test;
namespace fs = std::filesystem;

// A program on its example network: the dialogue answers of a run with the
// default package, and the files of its roles with the message each gives.
struct ProgramCase {
  const char* name;
  const char* binary;
  const char* example;  // folder of examples/
  const char* answers;
  const char* list_file;  // "attab.dat", or "names.dat" for the screening
  const char* list_message;
  const char* station_file;  // record 1 of it is read
  const char* station_message;
  const char* result_file;  // a result file of the default package
  const char* result_message;
  bool control_messages;  // a completed run appends to "Control message.txt"
  const char* size_message;  // how the message under a small file-size limit starts
};

const char* const kAttabError = "  Error when attab.dat is read\n";
const char* const kResultError = "  I/O error in writing the results, series:  1\n";
const char* const kListingError = "  I/O error in writing the correlations, series: ";

const ProgramCase kPrograms[] = {
    {"dailytemp", kDailytemp, "exnet", "exnet\n10\n1961\n45\nN\nY\nY\nY\nN\n", "attab.dat", kAttabError,
     "exnet03d.txt", "  Error when the input file is readexnet03d.txt 3 0 0\n", "exnetbrk.txt", kResultError, true,
     kListingError},
    {"monthlytemp", kMonthlytemp, "exnet", "exnet\n10\n1961\n45\nY\nY\nY\nN\n", "attab.dat", kAttabError,
     "exnet03.txt", "  Error when the input file is readexnet03.txt 3 0\n", "exnetbrk.txt", kResultError, true,
     kListingError},
    {"dailytmin", kDailytmin, "tmnet", "tmnet\n10\n1961\n45\nN\nY\nY\nY\nN\n", "attab.dat", kAttabError,
     "tmnet03d.txt", "  Error when the input file is readtmnet03d.txt 3 0 0\n", "tmnetbrk.txt", kResultError, true,
     kListingError},
    {"monthlytmin", kMonthlytmin, "tmnet", "tmnet\n10\n1961\n45\nY\nY\nY\nN\n", "attab.dat", kAttabError,
     "tmnet03.txt", "  Error when the input file is readtmnet03.txt 3 0\n", "tmnetbrk.txt", kResultError, true,
     kListingError},
    {"dailyprec", kDailyprec, "prnet", "prnet\n10\n1961\n45\n11\n3\nN\nY\nY\nN\n", "attab.dat", kAttabError,
     "prnet03d.txt", "  Error when the input file is readprnet03d.txt 3 0 0\n", "prnetbrk.txt", kResultError, true,
     kListingError},
    {"monthlyprec", kMonthlyprec, "prnet", "prnet\n10\n1961\n45\n11\n3\nY\nY\nN\n", "attab.dat", kAttabError,
     "prnet03.txt", "  Error when the input file is readprnet03.txt 3 0\n", "prnetbrk.txt", kResultError, true,
     kListingError},
    {"precscreen", kPrecscreen, "scrnet", "12\n1971\n30\n", "names.dat", "  Error when the names are read 1\n",
     "scrn003.txt", "  Error when the input file is read scrn003.txt 3 0\n", "r1precip.dat",
     "  I/O error in writing the correlations, series:  1\n", false, kListingError},
};

void PrintTo(const ProgramCase& p, std::ostream* out) { *out << p.name; }

class EveryProgram : public testing::TestWithParam<ProgramCase> {};

// The example network and the dialogue answers in the working directory.
void copy_example(const ProgramCase& p) {
  for (const auto& e : fs::directory_iterator(fs::path(HOMOG_SOURCE_DIR) / "examples" / p.example))
    fs::copy_file(e.path(), e.path().filename());
  write_file("dialogue.in", p.answers);
}

// Every name of the directory with its kind and, for a regular file, its text.
std::map<std::string, std::string> entries_here() {
  std::map<std::string, std::string> entries;
  for (const std::string& name : files_here()) {
    const fs::file_status st = fs::symlink_status(name);
    entries[name] = fs::is_symlink(st) ? "symlink to " + fs::read_symlink(name).string()
                    : fs::is_regular_file(st) ? read_file(name)
                                              : "other";
  }
  return entries;
}

// The files the harness writes for a run.
void forget_harness_files(std::map<std::string, std::string>& entries) {
  for (const char* own : {"dialogue.in", "console.out", "console.err"}) entries.erase(own);
}

// A run that is killed after this long has hung.
constexpr unsigned kHangSeconds = 20;

ChildEnd run(const ProgramCase& p, ChildSetup setup = {}) {
  setup.seconds = kHangSeconds;
  return run_binary_with(p.binary, setup);
}

const char* const kBusyFolderLine = " The working directory is in use by another run\n";

// A second run in the working directory: it ends at once with status 1 and
// its message on standard error, and opens no file ("Error message.txt" and
// the console included).
void check_second_run(const ProgramCase& p) {
  auto before = entries_here();
  forget_harness_files(before);
  const ChildEnd end = run(p);
  EXPECT_EQ(end.status, 1);  // a run that waited for the folder would be killed (-1)
  EXPECT_EQ(read_file("console.err"), kBusyFolderLine);
  EXPECT_EQ(read_file("console.out"), "");
  auto after = entries_here();
  forget_harness_files(after);
  EXPECT_TRUE(after == before);
}

// A first run whose answers come through a FIFO: it takes the folder at its
// start and waits in its dialogue until they come. Its console goes to
// first.out and first.err.
StartedRun start_waiting_run(const ProgramCase& p, int& answers) {
  if (mkfifo("answers.fifo", 0644) != 0) return {};
  ChildSetup setup;
  setup.input = "answers.fifo";
  setup.output = "first.out";
  setup.error = "first.err";
  setup.seconds = kHangSeconds;
  const StartedRun started = start_binary(p.binary, setup);
  if (started.pid <= 0) return started;
  answers = open("answers.fifo", O_WRONLY);  // once the run has it open
  // Its first prompt comes after it has taken the folder.
  for (int wait = 0; wait < 500 && read_file("first.out").empty(); ++wait) usleep(10000);
  return started;
}
// Gives the run its answers and waits for its end.
ChildEnd finish_waiting_run(const StartedRun& started, int answers, const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);  // a run that has ended already fails the write, not the test
  EXPECT_EQ(write(answers, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(answers);
  return wait_binary(started);
}

// The folder held by another run, first the test (with the lock a run takes),
// then a run waiting in its dialogue: the second run ends at once and touches
// nothing (check_second_run), and the first completes with the files of a run
// alone in its folder.
TEST_P(EveryProgram, ARunInABusyFolderEndsAtOnceAndTouchesNothing) {
  const ProgramCase& p = GetParam();
  std::map<std::string, std::string> alone;
  {
    ScratchDir dir;
    copy_example(p);
    const std::set<std::string> given = files_here();
    ASSERT_EQ(run(p).status, 0);
    alone = files_written(given);
  }
  ScratchDir dir;
  copy_example(p);
  write_file("Error message.txt", "an earlier run's message\n");
  {
    SCOPED_TRACE("the folder held by the test");
    const int held = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    check_second_run(p);
    close(held);
  }
  fs::remove("Error message.txt");
  const std::set<std::string> given = files_here();
  SCOPED_TRACE("the folder held by a run");
  int answers = -1;
  const StartedRun first = start_waiting_run(p, answers);
  ASSERT_TRUE(first.pid > 0 && answers >= 0);
  check_second_run(p);
  EXPECT_EQ(finish_waiting_run(first, answers, p.answers).status, 0)
      << read_file("Error message.txt") << read_file("first.err");
  std::map<std::string, std::string> written = files_written(given);
  written.erase("first.out");
  written.erase("first.err");
  EXPECT_TRUE(written == alone);
  EXPECT_FALSE(file_exists("Error message.txt"));
  if (p.control_messages) {
    EXPECT_EQ(lines_of(read_file("Control message.txt")).size(), 2u);  // one completion line
  }
}

// What stands in the place of a file.
enum class Replacement { fifo, device, endless_line };

void replace_file(const char* name, Replacement r) {
  fs::remove(name);
  switch (r) {
    case Replacement::fifo: ASSERT_EQ(mkfifo(name, 0644), 0); break;
    case Replacement::device: fs::create_symlink("/dev/zero", name); break;
    case Replacement::endless_line: write_file(name, std::string(kLineBound + 1, 'x')); break;
  }
}

const char* const kUnwritable = "  The message could not be written to Error message.txt\n";

// One role of a file: which file, what stands in its place, where the message
// goes (the error file, standard error, or both) and what it is. A run that
// fails in its reading writes no file but "Error message.txt".
struct Role {
  std::string what;
  std::vector<std::pair<const char*, Replacement>> files;
  Said said;
  std::string message;
  bool reading = true;
};

void check_role(const ProgramCase& p, const Role& role, ChildSetup setup = {}) {
  SCOPED_TRACE(role.what);
  ScratchDir dir;
  copy_example(p);
  for (const auto& [name, replacement] : role.files) replace_file(name, replacement);
  auto before = entries_here();
  forget_harness_files(before);
  const ChildEnd end = run(p, setup);
  EXPECT_EQ(end.status, 1) << read_file("console.err");  // a run that waits on a file is killed (-1)
  const std::string error_file = is_regular("Error message.txt") ? read_file("Error message.txt") : "";
  const std::string standard_error = read_file("console.err");
  switch (role.said) {
    case Said::error_file:
      EXPECT_EQ(error_file, role.message);
      EXPECT_EQ(standard_error, "");
      break;
    case Said::standard_error:
      EXPECT_EQ(standard_error, role.message);
      EXPECT_FALSE(is_regular("Error message.txt"));
      break;
    case Said::both:
      EXPECT_EQ(error_file, role.message);
      EXPECT_EQ(standard_error, role.message);
      break;
    case Said::nothing:
      break;
  }
  // The inputs and the replaced names as they were; the run did not end
  // with a completion line.
  auto after = entries_here();
  forget_harness_files(after);
  for (const auto& [name, entry] : before) {
    if (name == "Error message.txt" && role.said != Said::standard_error) continue;
    EXPECT_TRUE(after.count(name) && after.at(name) == entry) << name;
  }
  if (is_regular("Control message.txt")) {
    EXPECT_EQ(read_file("Control message.txt").find("completed"), std::string::npos);
  }
  if (role.reading) {
    after.erase("Error message.txt");
    for (const auto& [name, entry] : after) EXPECT_TRUE(before.count(name)) << name << " was written";
  }
}

// A FIFO (or a device) in each input and output role, and an input whose line
// has no end: the role's message, and no run waits on an open.
TEST_P(EveryProgram, AFileThatIsNoPlainFileEndsTheRunWithItsMessage) {
  const ProgramCase& p = GetParam();
  std::vector<Role> roles;
  for (Replacement r : {Replacement::fifo, Replacement::endless_line}) {
    const std::string kind = r == Replacement::fifo ? "FIFO as " : "a line over the bound in ";
    roles.push_back({kind + p.list_file, {{p.list_file, r}}, Said::error_file, p.list_message});
    roles.push_back({kind + p.station_file, {{p.station_file, r}}, Said::error_file, p.station_message});
  }
  roles.push_back({"FIFO as the result file", {{p.result_file, Replacement::fifo}}, Said::error_file,
                   p.result_message, false});
  roles.push_back({"a device as the result file", {{p.result_file, Replacement::device}}, Said::error_file,
                   p.result_message, false});
  roles.push_back({"FIFO as Error message.txt",
                   {{"Error message.txt", Replacement::fifo}, {p.station_file, Replacement::fifo}},
                   Said::standard_error, std::string(p.station_message) + kUnwritable});
  if (p.control_messages)
    roles.push_back({"FIFO as Control message.txt", {{"Control message.txt", Replacement::fifo}}, Said::both,
                     "  I/O error in writing Control message.txt\n", false});
  for (const Role& role : roles) check_role(p, role);
}

// /dev/zero as a station file, as the list file and as standard input, under
// an address-space limit of 1 GB: status 1 and a message, never the memory.
TEST_P(EveryProgram, EndlessInputEndsTheRunInBoundedMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
  const ProgramCase& p = GetParam();
  ChildSetup limited;
  limited.limits = {{RLIMIT_AS, rlim_t{1} << 30}};
  check_role(p, {"/dev/zero as the station file", {{p.station_file, Replacement::device}}, Said::error_file,
                 p.station_message},
             limited);
  check_role(p, {"/dev/zero as the list file", {{p.list_file, Replacement::device}}, Said::error_file,
                 p.list_message},
             limited);
  ChildSetup from_zero = limited;
  from_zero.input = "/dev/zero";
  check_role(p, {"/dev/zero as standard input", {}, Said::standard_error,
                 " An answer line is longer than 65536 characters\n"},
             from_zero);
}

// A file-size limit that the first result file outgrows: the write fails as
// on a full disk (the process does not die of SIGXFSZ), the file holds what
// the limit let through, and the run ends with the writer's message.
TEST_P(EveryProgram, AFileSizeLimitIsAWriteError) {
  const ProgramCase& p = GetParam();
  ScratchDir dir;
  copy_example(p);
  const rlim_t limit = 2048;
  ChildSetup setup;
  setup.limits = {{RLIMIT_FSIZE, limit}};
  const ChildEnd end = run(p, setup);
  EXPECT_EQ(end.status, 1) << "status -1: killed by a signal";
  const std::string message = read_file("Error message.txt");
  EXPECT_EQ(message.rfind(p.size_message, 0), 0u) << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
  EXPECT_EQ(read_file("console.err"), "");
  std::size_t cut = 0;
  for (const std::string& name : files_here())
    if (is_regular(name) && fs::file_size(name) == limit) ++cut;
  EXPECT_EQ(cut, 1u);
}

// An address-space limit in steps of 4 MB from 8 MB to 128 MB: once the run
// completes under a limit it completes under every larger one, with the files
// of a run without a limit, byte for byte.
TEST_P(EveryProgram, ALimitThatARunCompletesUnderSufficesAboveIt) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
  const ProgramCase& p = GetParam();
  std::map<std::string, std::string> unlimited;
  {
    ScratchDir dir;
    copy_example(p);
    const std::set<std::string> given = files_here();
    ASSERT_EQ(run(p).status, 0);
    unlimited = files_written(given);
  }
  std::string outcomes;  // one mark a limit: + completed, - failed
  for (rlim_t mb = 8; mb <= 128; mb += 4) {
    ScratchDir dir;
    copy_example(p);
    const std::set<std::string> given = files_here();
    ChildSetup setup;
    setup.limits = {{RLIMIT_AS, mb << 20}};
    const ChildEnd end = run(p, setup);
    ASSERT_TRUE(end.status == 0 || end.status == 1) << mb << " MB: status " << end.status;
    outcomes += end.status == 0 ? '+' : '-';
    if (end.status == 0) {
      EXPECT_TRUE(files_written(given) == unlimited) << mb << " MB";
    } else {
      // The message in its file, or on standard error where memory was too
      // short even for that.
      EXPECT_NE(read_file("Error message.txt") + read_file("console.err"), "") << mb << " MB";
    }
  }
  EXPECT_EQ(outcomes.back(), '+') << outcomes;
  EXPECT_EQ(outcomes.find("+-"), std::string::npos) << "from 8 MB in steps of 4 MB: " << outcomes;
}

INSTANTIATE_TEST_SUITE_P(Examples, EveryProgram, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

}  // namespace
}  // namespace homog
