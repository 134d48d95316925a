// Shared pieces of the fuzz targets: a scratch directory for the whole
// process, the file-open watch and the accepted ways a run may end.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "run.h"

namespace homog::fuzz {

// Enters a private directory once and empties it before every input.
inline void fresh_directory() {
  static std::string dir;
  if (dir.empty()) {
    std::string templ = (std::filesystem::temp_directory_path() / "homog-fuzz-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    dir = templ;
    std::filesystem::current_path(dir);
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
}

// Only names of the expected set may be opened (and never one with a path
// separator, which the open routine itself refuses).
inline std::set<std::string>& allowed_names() {
  static std::set<std::string> names;
  return names;
}
inline void watch_opens(std::initializer_list<std::string> names) {
  allowed_names() = std::set<std::string>(names);
  set_open_observer([](std::string_view name, OpenMode) {
    if (!allowed_names().count(std::string(name))) {
      std::fprintf(stderr, "unexpected file opened: %.*s\n", static_cast<int>(name.size()), name.data());
      std::abort();
    }
  });
}

// Runs fn; returns -1 when it returned, else the status of its run end.
inline int run_catching(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RunEnd& end) {
    return end.status;
  }
  return -1;
}

inline std::string read_whole(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A fatal end must have left exactly one record that starts with one of the
// messages the reader may give.
inline void expect_fatal_message(std::initializer_list<std::string_view> messages) {
  const std::string text = read_whole("Error message.txt");
  for (std::string_view m : messages) {
    const std::string prefix = " " + std::string(m);  // the record blank, then the message
    if (text.rfind(prefix, 0) == 0 && text.find('\n') == text.size() - 1) return;
  }
  std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
  std::abort();
}

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace homog::fuzz
