// The screening inside a small valid network (5 stations over 10 years, their
// files listed in "names.dat") whose "names.dat" or one station file is
// replaced by the fuzzed bytes: the first byte chooses which (0: the list,
// 1 to 5: that station). The run ends normally, with a complete listing of
// well-formed records, or with one of the input messages; it opens only the
// list, plain names of the working directory, the message files and the
// listing, and leaves no other file behind.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "precscreen.h"

namespace {

constexpr int kS = 5, kY = 10, kOffset = 1979;

// Monthly amounts of 25 to 55 sharing a regional part.
double noise(int s, int y, int m) {
  std::uint64_t h = static_cast<std::uint64_t>((s * 256 + y) * 16 + m) + 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  h ^= h >> 31;
  return static_cast<double>(h >> 40) / 16777216.0 - 0.5;
}

std::string file_name(int s) { return "prec" + std::to_string(s) + ".txt"; }

std::string station_text(int s) {
  std::ostringstream t;
  t << "Station " << s << "\n";
  for (int y = 1; y <= kY; ++y) {
    t << kOffset + y;
    for (int m = 1; m <= 12; ++m) t << ' ' << 40.0 + 25.0 * noise(0, y, m) + 5.0 * noise(s, y, m);
    t << '\n';
  }
  return t.str();
}

void write(const std::string& name, const char* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary);
  out.write(data, static_cast<std::streamsize>(size));
}

std::set<std::string> files_here() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

// The records of a complete listing: per station the empty record, the
// header of 55 characters and kS correlation records of 52, each a station
// number, then 9.999 on the diagonal, 0 or at least 0.4 elsewhere (9.999 for
// too few differences).
void expect_complete_listing() {
  std::istringstream in(homog::fuzz::read_whole("r1precip.dat"));
  std::vector<std::string> records;
  for (std::string line; std::getline(in, line);) records.push_back(line);
  if (records.size() != static_cast<std::size_t>(kS * (kS + 2))) homog::fuzz::fail("listing length");
  for (int i = 1; i <= kS; ++i) {
    const std::size_t b = static_cast<std::size_t>((i - 1) * (kS + 2));
    if (!records[b].empty() || records[b + 1].size() != 55 || std::stoi(records[b + 1].substr(0, 3)) != i)
      homog::fuzz::fail("listing header");
    for (int j = 1; j <= kS; ++j) {
      const std::string& line = records[b + 1 + static_cast<std::size_t>(j)];
      if (line.size() != 52 || std::stoi(line.substr(0, 3)) != j) homog::fuzz::fail("listing record");
      const std::string value = line.substr(3, 7);
      if (value == "  9.999") continue;
      if (i == j) homog::fuzz::fail("diagonal");
      const float r = std::stof(value);
      if (!(r == 0.0f || (r >= 0.4f && r <= 1.001f))) homog::fuzz::fail("correlation");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace homog;
  if (size == 0) return 0;
  const int target = data[0] % (kS + 1);
  fuzz::fresh_directory();
  std::string names;
  for (int s = 1; s <= kS; ++s) {
    const std::string text = station_text(s);
    write(file_name(s), text.data(), text.size());
    names += file_name(s) + "\n";
  }
  write("names.dat", names.data(), names.size());
  write(target == 0 ? std::string("names.dat") : file_name(target), reinterpret_cast<const char*>(data + 1), size - 1);
  const std::set<std::string> inputs = files_here();

  // Opened may be: the inputs, the message files, the listing, and with a
  // fuzzed list any plain name it holds (which need not exist).
  set_open_observer([target](std::string_view name, OpenMode) {
    static const std::set<std::string> fixed = [] {
      std::set<std::string> n = {"names.dat", "Error message.txt", "Control message.txt", "r1precip.dat"};
      for (int s = 1; s <= kS; ++s) n.insert(file_name(s));
      return n;
    }();
    if (fixed.count(std::string(name))) return;
    if (target == 0 && plain_file_name(name) && name.size() <= 11) return;
    std::fprintf(stderr, "unexpected file opened: %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
  });
  const int status = fuzz::run_catching([] { rrcalc(kS, kY, kScreeningTuning, kOffset); });
  set_open_observer(nullptr);
  if (status == kStatusFailed) {
    fuzz::expect_fatal_message({" Error when the input file is read ", " Unexpected EOF in series: ",
                                " Longer file than expected, series :", " Unexpected EOF in reading names ",
                                " Error when the names are read"});
  } else if (status == -1) {
    expect_complete_listing();
  } else {
    fuzz::fail("unexpected end");
  }
  std::set<std::string> made = files_here();
  for (const std::string& n : inputs) made.erase(n);
  for (const char* n : {"Error message.txt", "Control message.txt", "r1precip.dat"}) made.erase(n);
  if (!made.empty()) fuzz::fail("a file was created");
  return 0;
}
