// Throughput of the fixed-width record writer on the daily result record.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "records.h"

namespace {

void BM_write_daily_record(benchmark::State& state) {
  static const homog::RecordFormat format("(I4,I3,31F7.1)");
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> dist(-30.0f, 40.0f);
  // The values are drawn before timing starts, so the loop measures record building and writing,
  // not random number generation.
  std::vector<float> days(31 * 1024);
  for (float& v : days) v = dist(rng);
  std::ofstream out("/dev/null", std::ios::binary);
  std::size_t row = 0;
  for (auto _ : state) {
    homog::Record record;
    record << 1990 << static_cast<int>(row % 12 + 1);
    // Rows are reused after 1024 records: row 1023 starts at offset 31713 and ends on the last
    // element, and row 1024 is back at offset 0.
    const float* d = &days[(row % 1024) * 31];
    for (int i = 0; i < 31; ++i) record << d[i];
    benchmark::DoNotOptimize(homog::write_record(out, format, record));
    ++row;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_write_daily_record);

// The same records read back as free-format input, one record per iteration.
void BM_read_daily_record(benchmark::State& state) {
  // Free-format reading needs separated fields: the widest value, such as -30.0, takes five of its
  // seven columns, so blanks always remain between neighbours.
  static const homog::RecordFormat format("(I4,I3,31F7.1)");
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> dist(-30.0f, 40.0f);
  std::ostringstream text;
  constexpr int kRecords = 12 * 200;
  for (int r = 0; r < kRecords; ++r) {
    homog::Record record;
    record << 1990 << r % 12 + 1;
    for (int i = 0; i < 31; ++i) record << dist(rng);
    homog::write_record(text, format, record);
  }
  const std::string file = text.str();
  std::istringstream in(file);
  homog::FreeReader reader(in);
  int records = 0;
  for (auto _ : state) {
    // After 2400 records the text is used up. The refill is untimed, and clear() is needed because
    // str() leaves an end-of-file state set.
    if (records == kRecords) {
      state.PauseTiming();
      in.clear();
      in.str(file);
      records = 0;
      state.ResumeTiming();
    }
    reader.begin_record();
    int year = 0, month = 0;
    reader.read_int(year);
    reader.read_int(month);
    float v = 0.0f;
    for (int i = 0; i < 31; ++i) reader.read_real(v);
    benchmark::DoNotOptimize(v);
    ++records;
  }
  // One item is one whole record of 33 numbers, so the rate is in records per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_read_daily_record);

}  // namespace

BENCHMARK_MAIN();
