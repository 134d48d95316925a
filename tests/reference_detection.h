// Plain versions of the detection routines, written loop for loop as the
// algorithms read, for comparison with the system's routines: the annual
// window scans of the pre-detection and the main detection, the month
// refinement and the secondary detection. They call the system's mestdup,
// optsgs, szezil and atlszor, which have tests of their own.
//
// Signatures follow the system's routines, so a test hands both the same
// tables. Every work array is sized to the full year or month range and
// indexed by year or month index; nothing is cached between steps.
#pragma once

#include "network.h"
#include "tuning.h"

namespace homog::reference {

void predet(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
            IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
            RealTable& annual_break_size_1, RealTable& annual_break_size_2, IntTable& annual_break_section,
            int detection_window, float contrast_scale, float penalty_ceiling, float penalty_drop,
            float penalty_exponent);

void maindet(int station, const IntVector& homog_start, const IntVector& homog_end, int& break_count,
             IntTable& annual_list, const ReferenceSections& sections, const SectionSeries& relative_series,
             RealTable& break_size, IntTable& break_section, int detection_window, float contrast_scale,
             float penalty_factor);

// A break that no section holds (section_first < yb < section_last - 1) is
// placed at yb * 12.
void hopont(int station_count, const IntVector& detected_break_count, const IntTable& annual_list,
            IntTable& break_position, const ReferenceSections& sections, const SectionSeries& relative_series,
            const RealVector& seasonal_profile, int month_search_width);

void homogfo(int station_count, IntVector& detected_break_count, const IntVector& homog_start,
             const IntVector& homog_end, IntTable& break_position, const ReferenceSections& sections,
             const SectionSeries& relative_series, RealTable& break_size, IntTable& break_section,
             const RealVector& seasonal_profile, int month_search_width, int detection_window, float contrast_scale,
             float penalty_factor);

// A single new edge with no working-list entry above it is neither recorded
// nor flagged.
void seconde(int station_count, ShortBreakList& short_breaks, const WorkingBreaks& breaks, const IntVector& homog_start,
             const ReferenceSections& sections, const SectionSeries& homogenised_relative_series,
             MonthFlags& month_flags, const RealVector& seasonal_profile, const Tuning& tuning, int outlier_filtering);

}  // namespace homog::reference
