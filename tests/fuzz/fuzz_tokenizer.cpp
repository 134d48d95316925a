// Free-format reading of arbitrary text: integers, reals and texts in an order
// that the first byte chooses; every read ends ok, at end of file or
// unreadable, and end of file stays end of file; every real read is finite
// and below the bound of a real item. Each text is read once more with its
// first line stretched (that line repeated) to one character below, at or
// above kLineBound, as the first byte chooses: a line over the bound is met
// at the first read, which is unreadable, and so is every read after it.
#include <cmath>

#include "fuzz_support.h"
#include "records.h"

namespace {

using homog::FreeReader;

// The reads of `pattern` on the text; `expect_over_bound`: its first line is
// longer than kLineBound.
void read_text(const std::string& text, unsigned pattern, bool expect_over_bound) {
  std::istringstream in(text);
  FreeReader reader(in);
  bool ended = false;
  bool over_bound = false;
  for (int record = 0; record < 64; ++record) {
    reader.begin_record();
    for (int item = 0; item < 16; ++item) {
      FreeReader::Status st;
      switch ((pattern >> (item % 4 * 2)) & 3u) {
        case 0: {
          int v = 0;
          st = reader.read_int(v);
          break;
        }
        case 1: {
          float v = 0.0f;
          st = reader.read_real(v);
          if (st == FreeReader::Status::ok && !(std::fabs(v) < homog::kRealItemBound))
            homog::fuzz::fail("real read beyond the bound");
          break;
        }
        case 2: {
          std::string v;
          st = reader.read_text(v);
          break;
        }
        default: {
          std::string v;
          st = reader.read_line(v);
          if (st == FreeReader::Status::ok && v.size() > homog::kLineBound) homog::fuzz::fail("line over the bound");
          break;
        }
      }
      if (record == 0 && item == 0 && reader.line_over_bound() != expect_over_bound)
        homog::fuzz::fail("the first line against the bound");
      if (over_bound && st != FreeReader::Status::unreadable) homog::fuzz::fail("read past a line over the bound");
      over_bound = reader.line_over_bound();
      if (over_bound && st != FreeReader::Status::unreadable) homog::fuzz::fail("a line over the bound read");
      if (ended && st != FreeReader::Status::end_of_file) homog::fuzz::fail("read after end of file");
      if (st == FreeReader::Status::end_of_file) ended = true;
      if (st != FreeReader::Status::ok) break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pattern = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  read_text(text, pattern, false);

  // The first line (all of the text without a line end) repeated to its
  // stretched length; the rest of the text follows it.
  const std::size_t line_end = text.find('\n');
  const std::string line = text.substr(0, line_end);
  if (line.empty()) return 0;
  const std::size_t length = homog::kLineBound - 1 + pattern % 3;
  std::string stretched;
  stretched.reserve(length + text.size());
  while (stretched.size() < length) stretched += line;
  stretched.resize(length);
  if (line_end != std::string::npos) stretched += text.substr(line_end);
  read_text(stretched, pattern, length > homog::kLineBound);
  return 0;
}
