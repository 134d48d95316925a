// Noise of every section of the seasonal relative series: element 1, and
// element 2 with two seasons.
#include "dailyprec.h"

namespace homog {

void relszorp(int station_count, const IntVector& annual_break_count, const ReferenceSections& sections,
              const SectionSeries& relative_series, RealTable& section_sd_1, RealTable& section_sd_2,
              int season_count) {
  relszor(station_count, annual_break_count, sections, relative_series, section_sd_1,
          season_count == 2 ? &section_sd_2 : nullptr, 1, 2);
}

}  // namespace homog
