// The example networks against their expected result files: every case folder
// of tests/golden names a program, an input folder of examples/ and the
// dialogue answers; the run must write exactly the files of the folder, byte
// for byte, and the daily result files listed in digests.txt with those
// digests. scripts/make-golden writes the folders; this test never does.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace homog {
namespace {

namespace fs = std::filesystem;
using test::read_file;

const fs::path kGolden = fs::path(HOMOG_SOURCE_DIR) / "tests" / "golden";
const std::set<std::string> kCaseFiles = {"answers.txt", "program.txt", "input.txt", "digests.txt"};

std::string first_line(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  return line;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kGolden))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, RunWritesTheExpectedFiles) {
  const fs::path case_dir = kGolden / GetParam();
  const std::string program = first_line(case_dir / "program.txt");
  const fs::path input = fs::path(HOMOG_SOURCE_DIR) / "examples" / first_line(case_dir / "input.txt");

  test::ScratchDir dir;
  std::set<std::string> given;
  for (const auto& e : fs::directory_iterator(input)) {
    fs::copy_file(e.path(), e.path().filename());
    given.insert(e.path().filename().string());
  }
  const std::string command = std::string(HOMOG_BINARY_DIR) + "/" + program + " < \"" +
                              (case_dir / "answers.txt").string() + "\" > console.out 2> console.err";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  ASSERT_EQ(WEXITSTATUS(raw), 0) << read_file("Error message.txt") << read_file("console.err");

  // The digests of the daily result files.
  std::set<std::string> expected;
  std::ifstream digests(case_dir / "digests.txt");
  for (std::string line; std::getline(digests, line);) {
    const std::string name = line.substr(line.find("  ") + 2);
    expected.insert(name);
    const std::string check = "echo '" + line + "' | sha256sum -c --quiet - > /dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << name << " differs from its recorded digest";
  }
  for (const auto& e : fs::directory_iterator(case_dir)) {
    const std::string name = e.path().filename().string();
    if (kCaseFiles.count(name)) continue;
    expected.insert(name);
    ASSERT_TRUE(test::file_exists(name)) << name << " was not written";
    EXPECT_TRUE(read_file(name) == read_file(e.path().string())) << name << " differs from the expected file";
  }

  std::set<std::string> written;
  for (const auto& e : fs::directory_iterator("."))
    written.insert(e.path().filename().string());
  for (const char* own : {"console.out", "console.err"}) written.erase(own);
  for (const auto& name : given) written.erase(name);
  EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(ExampleNetworks, Golden, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace homog
