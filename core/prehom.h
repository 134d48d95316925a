// The pieces of the pre-homogenisation that its temperature and precipitation
// forms share.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "array.h"
#include "network.h"

namespace homog {

// The annual pre-detection lists, their reductions and the section noise.
struct AnnualBreaks {
  IntVector annual_break_count;       // (station); -1 not homogenised
  IntTable annual_break_year;         // (station, 0..70)
  RealTable annual_break_size_1;      // (station, 1..70)
  RealTable annual_break_size_2;
  IntTable annual_break_section;
  IntVector reduced_break_count_1, reduced_break_count_2;
  IntTable reduced_annual_break_year_1, reduced_annual_break_year_2;  // (station, 0..70)
  RealTable section_sd_1, section_sd_2;                               // (station, section)
  explicit AnnualBreaks(int station_count);
};

// The years covered by each station's first-pass and second-pass sections.
struct AnnualCoverage {
  IntVector covered_start, covered_end;
  IntVector covered_start_2, covered_end_2;
  explicit AnnualCoverage(int station_count);
};

// Lowers every station_quality above 4 and at most 8 by 4 (the reference marks).
void clear_reference_marks(int station_count, IntVector& station_quality);

// The first pass over the candidates (every station of an even grade above
// 0): form_sections(i) in station order, each candidate's sections and
// relative series (which may leave its grade odd: no sections, and may mark
// its references), then predetect(i) for every candidate left with sections,
// on the solver's thread count. A pre-detection reads only its candidate's
// sections and relative series, which the later candidates' sections leave
// alone, and writes only its candidate's rows.
void first_pass(int station_count, const IntVector& station_quality, const std::function<void(int)>& form_sections,
                const std::function<void(int)>& predetect);

// After the first pass only grade-10 stations and the references marked 8 and
// 6 go on: every other station (a grade of 4 or below, or odd: no sections)
// loses its first-pass coverage (year_count and 0) and is not homogenised.
void exclude_unreferenced(int station_count, int year_count, const IntVector& station_quality,
                          AnnualCoverage& coverage, IntVector& annual_break_count);

// Second pass of the pre-detection: a station without second-pass sections is
// not homogenised; a station whose covered years changed is pre-detected again
// on its second-pass sections (predetect(i, covered_start_2, covered_end_2)).
// When some coverage changed, a station left out by the first pass that has
// second-pass sections is pre-detected too, so that no homogenised station is
// without segments. Returns coverage_changed (0 or 1).
int second_predetection(int station_count, IntVector& annual_break_count, AnnualCoverage& coverage,
                        const std::function<void(int, IntVector&, IntVector&)>& predetect);

// The correlation listing: network name + "r1.dat".
std::string correlation_listing_file_name(std::string_view network_name);
// The records of a correlation listing, and whether a station without a period
// (last year not after the first) shows both years as 0 or as they are.
struct CorrelationListingLayout {
  std::string_view header_format;
  std::string_view correlation_format;
  bool no_period_as_zero;
};
inline constexpr CorrelationListingLayout kNetworkListing{"(I2,I5,A1,I4,2X,A40)", "(I2,F7.3,2X,A40)", true};
// Writes the listing of difference_corr, a block per station flushed as it
// ends; a failed write (or a stream that never opened) stops the run with
// " I/O error in writing the correlations, series: " and the station.
void correlation_listing(std::ostream& out, int station_count, const IntVector& period_start,
                         const IntVector& period_end, const RealTable& difference_corr,
                         const StationNames& station_names, int year_offset,
                         const CorrelationListingLayout& layout = kNetworkListing);

// " Too few data in the middle of the period" with every station's covered years.
void too_few_data_warning(int station_count, const IntVector& covered_start, const IntVector& covered_end,
                          const StationNames& station_names, int year_offset);
// The warning when middle_gap_flag is set, with the covered years that the
// last coverage check used: the second pass's when coverage_changed is 1.
void middle_gap_warning(int middle_gap_flag, int coverage_changed, int station_count, const AnnualCoverage& coverage,
                        const StationNames& station_names, int year_offset);

}  // namespace homog
