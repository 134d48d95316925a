// "attab.dat" with arbitrary contents: read completely, or a fatal end with
// one of its two messages.
#include "fuzz_support.h"
#include "tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  homog::fuzz::fresh_directory();
  homog::fuzz::watch_opens({"attab.dat", "Error message.txt"});
  {
    std::ofstream out("attab.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  homog::RealVector table;
  const int status = homog::fuzz::run_catching([&] { homog::read_significance_table(table); });
  if (status == homog::kStatusFailed)
    homog::fuzz::expect_fatal_message({" Unexpected EOF in reading attab.dat", " Error when attab.dat is read"});
  else if (status != -1)
    homog::fuzz::fail("unexpected end");
  return 0;
}
