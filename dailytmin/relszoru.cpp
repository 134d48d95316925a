// Section noise of element 13 alone.
#include "dailytmin.h"

namespace homog {

void relszoru(int station_count, const IntVector& annual_break_count, const ReferenceSections& sections,
              const SectionSeries& relative_series, RealTable& section_sd_1) {
  relszor(station_count, annual_break_count, sections, relative_series, section_sd_1, nullptr);
}

}  // namespace homog
