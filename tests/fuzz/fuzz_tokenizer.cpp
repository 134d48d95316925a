// Free-format reading of arbitrary text: integers, reals and texts in an order
// that the first byte chooses; every read ends ok, at end of file or
// unreadable, and end of file stays end of file; every real read is finite
// and below the bound of a real item.
#include <cmath>

#include "fuzz_support.h"
#include "records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pattern = data[0];
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  homog::FreeReader reader(in);
  bool ended = false;
  for (int record = 0; record < 64; ++record) {
    reader.begin_record();
    for (int item = 0; item < 16; ++item) {
      homog::FreeReader::Status st;
      switch ((pattern >> (item % 4 * 2)) & 3u) {
        case 0: {
          int v = 0;
          st = reader.read_int(v);
          break;
        }
        case 1: {
          float v = 0.0f;
          st = reader.read_real(v);
          if (st == homog::FreeReader::Status::ok && !(std::fabs(v) < homog::kRealItemBound))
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
          break;
        }
      }
      if (ended && st != homog::FreeReader::Status::end_of_file) homog::fuzz::fail("read after end of file");
      if (st == homog::FreeReader::Status::end_of_file) ended = true;
      if (st != homog::FreeReader::Status::ok) break;
    }
  }
  return 0;
}
