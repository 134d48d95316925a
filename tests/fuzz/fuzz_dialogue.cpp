// The dialogue on arbitrary console input: it finishes with answers in their
// ranges, or ends at the end of input; it writes no file.
#include "dailytemp.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace homog;
  fuzz::fresh_directory();
  fuzz::watch_opens({});
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  Console console(in, out);
  DialogueAnswers a;
  const int status = fuzz::run_catching([&] { startup_dialogue(console, a); });
  if (status == -1) {
    if (a.network_name.size() != 5 || a.network_name[0] == ' ' || a.network_name[4] == ' ') fuzz::fail("name");
    if (a.network_name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) fuzz::fail("separator");
    if (a.station_count < 4 || a.station_count > 99) fuzz::fail("stations");
    if (a.start_year < 1100 || a.start_year > 2010) fuzz::fail("year");
    if (a.year_count < 10 || a.year_count > 200) fuzz::fail("years");
    for (int slot = 1; slot <= 8; ++slot)
      if (a.output_items[slot] != 0 && a.output_items[slot] != 1) fuzz::fail("item");
  } else if (status != kStatusFailed) {
    fuzz::fail("unexpected end");
  }
  if (!std::filesystem::is_empty(std::filesystem::current_path())) fuzz::fail("a file was written");
  return 0;
}
