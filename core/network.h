// The shared tables that travel together between the stages of a run.
#pragma once

#include <array>
#include <string_view>

#include "array.h"
#include "codes.h"
#include "records.h"

namespace homog {

// Capacities of the data model.
inline constexpr int kMaxStations = 100;
inline constexpr int kMaxYears = 200;
inline constexpr int kElements = 14;       // 12 months, annual mean, seasonality index
inline constexpr int kMaxSections = 80;    // reference sections per station
inline constexpr int kBreakSlots = 120;    // break-list slots 0..120
inline constexpr int kShortBreaks = 180;   // short break list entries per station
inline constexpr int kAnnualBreakSlots = 70;  // annual pre-detection slots 0..70

inline constexpr float kMissing = -999.9f;  // written for a value that is blanked

// Station names: the 40 characters of record 1 of a station file.
using StationName = std::array<char, 40>;
using StationNames = Array<StationName, 1>;
inline std::string_view name_text(const StationName& name) { return {name.data(), name.size()}; }
StationName make_station_name(std::string_view text);  // padded with blanks
// The name record of the station and result files: (A40).
const RecordFormat& station_name_format();

// The constant seasonal tables of the temperature programs.
struct SeasonalTables {
  RealVector seasonal_profile{dim(12)};
  RealVector seasonality_weights{dim(12)};
  float seasonality_weight_sum = 0.0f;
};
SeasonalTables build_seasonal_tables();

// Reference sections of every station (up to 80 each), best first.
struct ReferenceSections {
  IntVector section_count;       // (station)
  IntTable section_first;        // (station, section)
  IntTable section_last;         // (station, section)
  RealTable section_weight;      // (station, section)
  Array<int, 3> section_members; // (station, section, member station): 1 = member

  ReferenceSections() = default;
  explicit ReferenceSections(int station_count) { reset(station_count); }
  void reset(int station_count) {
    section_count.reset(dim(station_count));
    section_first.reset(dim(station_count), dim(kMaxSections));
    section_last.reset(dim(station_count), dim(kMaxSections));
    section_weight.reset(dim(station_count), dim(kMaxSections));
    section_members.reset(dim(station_count), dim(kMaxSections), dim(station_count));
  }
};

// The short break list: edges of short-term inhomogeneities, later the
// secondary breaks (180 entries per station).
struct ShortBreakList {
  IntVector short_break_count;     // (station)
  IntTable short_break_position;   // (station, 1..180) month index
  RealTable short_break_size;      // (station, 1..180)
  IntTable short_break_section;    // (station, 1..180)
  IntTable short_break_priority;   // (station, 1..180), set by the main program

  ShortBreakList() = default;
  explicit ShortBreakList(int station_count) { reset(station_count); }
  void reset(int station_count) {
    short_break_count.reset(dim(station_count));
    short_break_position.reset(dim(station_count), dim(kShortBreaks));
    short_break_size.reset(dim(station_count), dim(kShortBreaks));
    short_break_section.reset(dim(station_count), dim(kShortBreaks));
    short_break_priority.reset(dim(station_count), dim(kShortBreaks));
  }
};

// The working break list of every station: slot 0 the start entry, slots
// 1..break_count the breaks, slot break_count + 1 the closing entry;
// break_count -1 marks a station that is not homogenised.
struct WorkingBreaks {
  IntVector break_count;        // (station)
  IntTable break_position;      // (station, 0..120) month index
  IntTable break_year;          // (station, 0..120) year index
  IntTable break_month;         // (station, 0..120)
  RealTable break_size;         // (station, 1..120)
  IntTable break_section;       // (station, 1..120)
  IntTable break_priority;      // (station, 1..120)

  WorkingBreaks() = default;
  explicit WorkingBreaks(int station_count) { reset(station_count); }
  void reset(int station_count) {
    break_count.reset(dim(station_count));
    break_position.reset(dim(station_count), dim(0, kBreakSlots));
    break_year.reset(dim(station_count), dim(0, kBreakSlots));
    break_month.reset(dim(station_count), dim(0, kBreakSlots));
    break_size.reset(dim(station_count), dim(kBreakSlots));
    break_section.reset(dim(station_count), dim(kBreakSlots));
    break_priority.reset(dim(station_count), dim(kBreakSlots));
  }
};

// The tables that a temperature pipeline carries from the pre-homogenisation
// to the main detection, the merges and the corrections, sized to the
// network: the network period, the neighbour ranking and the reference
// weights, the reference sections with their relative series (room is made
// per station once its sections are known), the short break list, and the
// main list of a merge with its priorities (the main detection, later the
// copy of the working lists before the second merge).
struct PrehomogenisedNetwork {
  int network_start = 0;
  int network_end = 0;
  IntTable neighbour_index;          // (station, rank)
  RealTable neighbour_corr;          // (station, rank)
  RealTable reference_weights;       // (station, station)
  ReferenceSections sections;
  ShortBreakList short_breaks;
  SectionSeries relative_series;     // (station, section, year, element)
  IntVector detected_break_count;    // (station)
  IntTable detected_break_priority;  // (station, 1..120)

  PrehomogenisedNetwork(int station_count, int year_count)
      : neighbour_index(dim(station_count), dim(station_count)),
        neighbour_corr(dim(station_count), dim(station_count)),
        reference_weights(dim(station_count), dim(station_count)),
        sections(station_count),
        short_breaks(station_count),
        relative_series(station_count, year_count, kElements),
        detected_break_count(dim(station_count)),
        detected_break_priority(dim(station_count), dim(kBreakSlots)) {}
};

}  // namespace homog
