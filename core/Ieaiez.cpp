// Coverage check: the network's well-covered stretch, each station's
// homogenised period clipped to it, and the annual breaks too near its ends.
//
// In: the stations' covered years and annual pre-detection lists. Out: the
// network period, homog_start/homog_end, the filtered lists, middle_gap_flag.
// A network without a well-covered stretch of ten years ends the run.
#include <vector>

#include "core.h"
#include "run.h"

namespace homog {

namespace {

// A year is well covered with this many covering stations; a stretch is
// long enough with this many consecutive well-covered years.
constexpr int kMinStations = 4;
constexpr int kMinRun = 10;

[[noreturn]] void no_coherence() {
  control_message({{nullptr, Record() << " There is no enough spatial-temporal coherence,"},
                   {nullptr, Record() << " therefore homogenisation has not been done."}});
  end_run(kStatusFailed);
}

bool has_coverage(const IntVector& covered_end, int s) { return covered_end(s) != 0; }

}  // namespace

void ieaiez(int station_count, int year_count, IntVector& annual_break_count, IntTable& annual_break_year,
            RealTable& annual_break_size_1, RealTable* annual_break_size_2, IntTable& annual_break_section,
            const IntVector& covered_start, const IntVector& covered_end, IntVector& homog_start,
            IntVector& homog_end, int& network_start, int& network_end, int& middle_gap_flag, int span,
            bool bounds_from_coverage) {
  network_start = year_count;
  network_end = 0;
  middle_gap_flag = 0;
  for (int s = 1; s <= station_count; ++s) {
    if (!has_coverage(covered_end, s)) continue;
    if (covered_start(s) < network_start) network_start = covered_start(s);
    if (covered_end(s) > network_end) network_end = covered_end(s);
  }
  if (network_end - network_start < span) no_coherence();

  int first_count = 0;
  int last_count = 0;
  for (int s = 1; s <= station_count; ++s) {
    homog_start(s) = covered_start(s);
    homog_end(s) = covered_end(s);
    if (!has_coverage(covered_end, s)) continue;
    if (covered_start(s) <= network_start) ++first_count;
    if (covered_end(s) >= network_end) ++last_count;
  }

  // Covering stations per year of the span, by a difference table.
  std::vector<int> cover(static_cast<std::size_t>(year_count) + 2, 0);
  for (int s = 1; s <= station_count; ++s) {
    if (!has_coverage(covered_end, s)) continue;
    ++cover[covered_start(s)];
    --cover[covered_end(s) + 1];
  }
  bool empty_year = false;
  for (int y = 1; y <= network_end; ++y) {
    cover[y] += cover[y - 1];
    if (y >= network_start && cover[y] == 0) empty_year = true;
  }

  // Well covered at both ends: the whole span is the network period. Not so
  // when some year has no station at all: a period across such years leaves
  // the annual network model without any equation for them.
  if (first_count >= kMinStations && last_count >= kMinStations && !empty_year) return;

  // The most recent stretch of at least ten well-covered years; a second such
  // stretch before the poorly covered years raises middle_gap_flag.
  const int span_start = network_start;
  const int span_end = network_end;
  int run = 0;
  bool found = false;
  bool stopped = false;
  for (int y = span_end; y >= span_start; --y) {
    if (cover[y] >= kMinStations) {
      ++run;
      continue;
    }
    if (run >= kMinRun) {
      if (!found) {
        network_start = y + 1;
        network_end = y + run;
        found = true;
      } else {
        middle_gap_flag = 1;
        stopped = true;
        break;
      }
    }
    run = 0;
  }
  if (!stopped) {
    if (found) {
      if (run >= kMinRun) middle_gap_flag = 1;
    } else if (run >= kMinRun) {
      network_start = span_start;
      network_end = span_start + run - 1;
    } else {
      no_coherence();
    }
  }

  for (int s = 1; s <= station_count; ++s) {
    if (homog_end(s) == 0) continue;
    if (covered_start(s) < network_start) homog_start(s) = network_start;
    if (covered_end(s) > network_end) homog_end(s) = network_end;
    if (homog_end(s) - homog_start(s) < span) {
      homog_start(s) = year_count;
      homog_end(s) = 0;
      annual_break_count(s) = -1;
      continue;
    }
    if (homog_start(s) == covered_start(s) && homog_end(s) == covered_end(s)) continue;

    // Keep the breaks at least two years after the period's start and three
    // before its end, moved down with their attributes.
    const int lo = homog_start(s) + 2;
    const int hi = homog_end(s) - 3;
    int kept = 0;
    for (int e = 1; e <= annual_break_count(s); ++e) {
      const int b = annual_break_year(s, e);
      if (b < lo || b > hi) continue;
      ++kept;
      annual_break_year(s, kept) = b;
      annual_break_size_1(s, kept) = annual_break_size_1(s, e);
      if (annual_break_size_2) (*annual_break_size_2)(s, kept) = (*annual_break_size_2)(s, e);
      annual_break_section(s, kept) = annual_break_section(s, e);
    }
    annual_break_count(s) = kept;
    annual_break_year(s, 0) = bounds_from_coverage ? covered_start(s) - 1 : homog_start(s) - 1;
    annual_break_year(s, kept + 1) = bounds_from_coverage ? covered_end(s) : homog_end(s);
  }
}

}  // namespace homog
