// Shared pieces of the pre-homogenisation drivers.
#include "prehom.h"

#include <vector>

#include "parallel_rows.h"

namespace homog {

// Sizes the tables of the pre-homogenisation and steers its two detection passes; forming sections
// and detecting breaks come in as callbacks. The station grade steers the first pass: its parity
// and size decide who is detected and who is excluded. The exclusion writes the coverage and the
// -1 counts that the second pass then compares and tests, so it runs between the two.
AnnualBreaks::AnnualBreaks(int S)
    : annual_break_count(dim(S)),
      annual_break_year(dim(S), dim(0, kAnnualBreakSlots)),
      annual_break_size_1(dim(S), dim(kAnnualBreakSlots)),
      annual_break_size_2(dim(S), dim(kAnnualBreakSlots)),
      annual_break_section(dim(S), dim(kAnnualBreakSlots)),
      reduced_break_count_1(dim(S)),
      reduced_break_count_2(dim(S)),
      reduced_annual_break_year_1(dim(S), dim(0, kAnnualBreakSlots)),
      reduced_annual_break_year_2(dim(S), dim(0, kAnnualBreakSlots)),
      section_sd_1(dim(S), dim(kMaxSections)),
      section_sd_2(dim(S), dim(kMaxSections)) {}

AnnualCoverage::AnnualCoverage(int S)
    : covered_start(dim(S)), covered_end(dim(S)), covered_start_2(dim(S)), covered_end_2(dim(S)) {}

void clear_reference_marks(int station_count, IntVector& station_quality) {
  // Taking off 4 keeps the parity: 8 becomes 4 and 6 becomes 2, while 10 stays.
  for (int i = 1; i <= station_count; ++i)
    if (station_quality(i) > 4 && station_quality(i) <= 8) station_quality(i) -= 4;
}

void first_pass(int station_count, const IntVector& station_quality, const std::function<void(int)>& form_sections,
                const std::function<void(int)>& predetect) {
  std::vector<int> detected;
  for (int i = 1; i <= station_count; ++i) {
    if (station_quality(i) == 0 || station_quality(i) % 2 != 0) continue;
    form_sections(i);
    // The grade is read again because form_sections may just have made it odd.
    if (station_quality(i) % 2 != 0) continue;
    detected.push_back(i);
  }
  // Starts after the loop has formed all sections, since forming them may still change grades.
  // Rows count from 1, the vector from 0.
  parallel_rows_with<int>(static_cast<int>(detected.size()), solver_thread_count(), [] { return 0; },
                          [&](int&, int row) { predetect(detected[static_cast<std::size_t>(row - 1)]); });
}

void exclude_unreferenced(int station_count, int year_count, const IntVector& station_quality,
                          AnnualCoverage& coverage, IntVector& annual_break_count) {
  for (int i = 1; i <= station_count; ++i) {
    if (station_quality(i) > 4 && station_quality(i) % 2 == 0) continue;
    // Start year_count with end 0 is an empty span, the same pair predet starts from.
    coverage.covered_start(i) = year_count;
    coverage.covered_end(i) = 0;
    annual_break_count(i) = -1;
  }
}

int second_predetection(int station_count, IntVector& annual_break_count, AnnualCoverage& c,
                        const std::function<void(int, IntVector&, IntVector&)>& predetect) {
  int coverage_changed = 0;
  IntVector detected(dim(station_count));
  for (int i = 1; i <= station_count; ++i) {
    // Stands before the comparison so that a station whose coverage is empty in both passes still
    // gets its -1.
    if (c.covered_end_2(i) == 0) annual_break_count(i) = -1;
    if (c.covered_start_2(i) == c.covered_start(i) && c.covered_end_2(i) == c.covered_end(i)) continue;
    coverage_changed = 1;
    if (c.covered_end_2(i) != 0) {
      predetect(i, c.covered_start_2, c.covered_end_2);
      detected(i) = 1;
    }
  }
  // A station excluded by the first coverage check keeps its first-pass
  // coverage; when the second check runs it can come back with a homogenised
  // period, so it needs its own second-pass list.
  if (coverage_changed == 1)
    for (int i = 1; i <= station_count; ++i)
      if (annual_break_count(i) == -1 && c.covered_end_2(i) != 0 && detected(i) == 0)
        predetect(i, c.covered_start_2, c.covered_end_2);
  return coverage_changed;
}

}  // namespace homog
