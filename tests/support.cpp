/*
 * Gives the tests a private working directory, small file and text helpers, and a way to observe
 * how a run ended. ScratchDir changes the current directory of the whole process, so the relative
 * names given to the file helpers resolve inside it while it lives.
 */
#include "support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "netgen.h"
#include "run.h"

namespace homog::test {

ScratchDir::ScratchDir() {
  previous_ = std::filesystem::current_path().string();
  std::string templ = (std::filesystem::temp_directory_path() / "homog-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
  char* made = mkdtemp(templ.data());
  if (!made) std::abort();
  path_ = made;
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::filesystem::current_path(previous_);
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& name, std::string_view text) {
  std::ofstream out(name, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& name) { return std::filesystem::exists(name); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The name may have at most 40 characters, because the padding length is an unsigned difference.
std::string padded(const std::string& name) { return name + std::string(40 - name.size(), ' '); }

int run_until_end(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RunEnd& end) {
    return end.status;
  }
  return -1;
}

std::string example_attab() { return netgen::attab_text(); }

}  // namespace homog::test
