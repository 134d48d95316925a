// The warning of a network period cut off by a poorly covered stretch.
#include <vector>

#include "prehom.h"
#include "run.h"

namespace homog {

// Each station gives one line: its number, the two covered years shifted from index to dated year
// by year_offset, and its name.
void too_few_data_warning(int station_count, const IntVector& covered_start, const IntVector& covered_end,
                          const StationNames& station_names, int year_offset) {
  // The records keep only the address of this format, so it has to stay alive until
  // control_message has run; being static, it is also built just once.
  static const RecordFormat station_line("(I2,2I6,2X,A40)");
  std::vector<MessageRecord> records;
  records.push_back({nullptr, Record() << " Too few data in the middle of the period"});
  records.push_back({nullptr, Record() << " therefore early sections are not homogenized."});
  for (int i = 1; i <= station_count; ++i)
    records.push_back({&station_line, Record() << i << covered_start(i) + year_offset
                                               << covered_end(i) + year_offset << name_text(station_names(i))});
  control_message(records.data(), static_cast<int>(records.size()));
}

void middle_gap_warning(int middle_gap_flag, int coverage_changed, int station_count, const AnnualCoverage& coverage,
                        const StationNames& station_names, int year_offset) {
  // A zero flag means no gap to report, and nothing is written.
  if (middle_gap_flag == 0) return;
  // Only the value 1 selects the second pair of bounds; start and end switch together, so the
  // printed range never mixes the two.
  const bool second = coverage_changed == 1;
  too_few_data_warning(station_count, second ? coverage.covered_start_2 : coverage.covered_start,
                       second ? coverage.covered_end_2 : coverage.covered_end, station_names, year_offset);
}

}  // namespace homog
