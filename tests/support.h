// Helpers shared by the tests: scratch directories, files, in-process runs.
#pragma once

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace homog::test {

// Makes a fresh empty directory and enters it; leaves and removes it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

void write_file(const std::string& name, std::string_view text);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);
// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);
// A station name as its 40-character record.
std::string padded(const std::string& name);

// Runs fn in-process; returns the status of the run end it met (RunEnd), or -1
// when fn returned normally.
int run_until_end(const std::function<void()>& fn);

// A stream buffer whose device takes `limit` characters and then fails.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::size_t limit) : limit_(limit) {}
  const std::string& text() const { return text_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (text_.size() >= limit_) return traits_type::eof();
    text_ += traits_type::to_char_type(c);
    return c;
  }

 private:
  std::size_t limit_;
  std::string text_;
};

// The example significance table: record i holds 1 / t(0.975, i) as F7.3.
std::string example_attab();

}  // namespace homog::test
