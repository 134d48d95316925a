// The screening of a precipitation network: the correlations of the
// month-to-month changes of every station's transformed monthly precipitation
// with every other station, for up to 800 stations whose files "names.dat"
// lists, written to "r1precip.dat".
#pragma once

#include <string_view>

#include "array.h"
#include "moments.h"
#include "network.h"
#include "prehom.h"
#include "tuning.h"

namespace homog {

inline constexpr int kMaxScreenedStations = 800;

// Only the thresholds of the treatable-period search are read: 330, 222, 114,
// 9, 25, 17, 9.
inline constexpr Tuning kScreeningTuning{};

inline constexpr std::string_view kStationFileList = "names.dat";
inline constexpr std::string_view kScreeningListingFile = "r1precip.dat";
inline constexpr std::string_view kScreeningReadErrorText = " Error when the input file is read ";
inline constexpr CorrelationListingLayout kScreeningListing{"(I3,I5,A1,I4,2X,A40)", "(I3,F7.3,2X,A40)", false};

// The dialogue (" number of stations: " 4..800, " starting year: ",
// " number of years: "), then rrcalc; no completion line.
void precscreen_main();

// The screening of the network: reads "names.dat" and every station file,
// ranks and fills on the way, and writes the listing of the first-difference
// correlations, "r1precip.dat". Ends the run on an input or write error.
void rrcalc(int station_count, int year_count, const Tuning& tuning, int year_offset);

// The station files named in records 1..station_count of "names.dat" (A11,
// trailing blanks dropped): a value above -0.1 is valid and kept as read; the
// station names, treatable periods, month flags and transformed values, as
// the monthly precipitation reader forms them (no grade is kept). A name that
// is not a plain file name of the working directory stops the run as an
// unreadable station file.
void elokep1(int station_count, int year_count, IntVector& period_start, IntVector& period_end,
             StationYearTable& raw_precipitation, StationYearTable& transformed_raw_precipitation,
             MonthFlags& month_flags, const Tuning& tuning, StationNames& station_names, int year_offset);

// Whether a name from "names.dat" (trailing blanks dropped) names a file of
// the working directory: not empty, no "/", "\" or NUL, not "." or "..".
bool plain_file_name(std::string_view name);

// spatr with the screening correlation.
void spatra(int station_count, const IntVector& period_start, const IntVector& period_end,
            const StationYearTable& series, const MonthFlags& month_flags, IntTable& neighbour_index,
            RealTable& neighbour_corr);
// tkulbm with the screening correlation.
void tkulba(int station_count, const MonthFlags& month_flags, const IntVector& period_start,
            const IntVector& period_end, const StationYearTable& series, RealTable& reference_weights,
            RealTable& difference_corr);
// intpt1p: the ratio gap filling, flags unchanged.
void intpt1pa(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
              const IntTable& neighbour_index, const RealTable& neighbour_corr,
              const StationYearTable& raw_precipitation, StationYearTable& filled_precipitation,
              const MonthFlags& month_flags);
// transz1 without seasons: T of every month of each station's period.
void transz1a(int station_count, const IntVector& period_start, const IntVector& period_end,
              const StationYearTable& filled_precipitation, StationYearTable& transformed_precipitation);

namespace screening {

// Mean and population deviation without a floor: one value, a constant series
// and a variance that rounding leaves below 0 give 0.
void atlszor1(const float* values, int n, float& mean, float& sd);
// Pearson correlation with the deviations of atlszor1 above: 0 when either is
// below 0.00001.
void korrel(const float* x, const float* y, float* products, int n, float& r);
// korrel's r from the moments of the pairs.
float korrel_moments(const PairMoments& moments);

}  // namespace screening

}  // namespace homog
