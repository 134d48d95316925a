// The homogenisation core: every routine of the core library, in pipeline order.
//
// Conventions: stations 1..station_count, year indices 1..year_count, months
// 1..12, month index (year - 1) * 12 + month. Arrays carry their own extents
// (a routine never assumes 100 stations or 14 elements); vectors passed as
// pointers are 0-based in memory but hold values 1..n in order (values[0] is
// value 1). All series arithmetic is 32-bit, in the order the algorithms state.
//
// Callbacks: a rule, hook or action that a caller passes into a routine of a
// library header is a std::function. It carries its own context, so no
// `void*` casts, and these seams are called per station, pair, window or
// break, never per value, so the indirect call costs nothing measurable. The
// internal engines (gap_fill.h, segmentation.h, monthly_model.h,
// relative_values.h) take template parameters instead where they call per
// value and the call must inline; they are the engines' implementation, not
// seams between routines.
#pragma once

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "array.h"
#include "moments.h"
#include "network.h"
#include "tuning.h"

namespace homog {

// ------------------------------------------------ statistics and sorting

// Mean and sample standard deviation (variance floored at 1e-6; 0 for n = 1).
void atlszor(const float* values, int n, float& mean, float& sd);
// Mean and population standard deviation (variance floored at 1e-6).
void atlszor1(const float* values, int n, float& mean, float& sd);
// Pearson correlation; products receives x(i) * y(i).
void korrel(const float* x, const float* y, float* products, int n, float& r);
// korrel's r from the moments of the pairs.
float korrel_moments(const PairMoments& moments);

// The correlation rule of the network correlations (korrel, or the screening
// form): a routine on the vectors of the pairs, or a function of their moments
// alone. With the moment form the pairs are summed as they are gathered, each
// sum in the same order, so both forms of one rule give the same values, and
// the rows of stations run on the solver's thread count: a moment rule may be
// called from several threads at once. A rule on the pair vectors is called
// from the calling thread only.
class CorrelationRule {
 public:
  using OnPairs = std::function<void(const float* x, const float* y, float* products, int n, float& r)>;
  using OnMoments = std::function<float(const PairMoments& moments)>;
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, CorrelationRule> &&
             std::is_invocable_v<const F&, const float*, const float*, float*, int, float&>)
  CorrelationRule(F on_pairs) : on_pairs_(std::move(on_pairs)) {}
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, CorrelationRule> &&
             std::is_invocable_r_v<float, const F&, const PairMoments&>)
  CorrelationRule(F on_moments) : on_moments_(std::move(on_moments)) {}

  bool on_moments() const { return static_cast<bool>(on_moments_); }
  float operator()(const PairMoments& moments) const { return on_moments_(moments); }
  void operator()(const float* x, const float* y, float* products, int n, float& r) const {
    on_pairs_(x, y, products, n, r);
  }

 private:
  OnPairs on_pairs_;
  OnMoments on_moments_;
};

// Descending selection sort of reals; order holds 1-based input positions;
// consumes values.
void rendez(float* values, float* sorted, int* order, int n);
// Ascending selection sort of integers; order holds 1-based input positions;
// consumes values.
void rendin(int* values, int* sorted, int* order, int n);

// ------------------------------------------ linear solver and significance

// Solves matrix x solution = rhs for the leading unknown_count unknowns by
// Gaussian elimination with the first acceptable pivot. matrix(i, j) is row i,
// column j (extents at least unknown_count); matrix and rhs are destroyed.
// Stops the run with " Indefinite equation system" when a column has no pivot.
void linsys(RealVector& solution, RealTable& matrix, RealVector& rhs, int unknown_count);
// Threads linsys may use for one elimination, and the network correlations for
// their rows; the results are the same for any count. Below 1: the default,
// the processors the run may use, up to 8.
void set_linsys_threads(int thread_count);
// The count that setting gives.
int solver_thread_count();
// Test hook: linsys uses vectors of at most this many lanes (4, 8 or 16; the
// default 16 takes the widest the processor has).
void set_linsys_lane_limit(int lanes);
// Test hook: with true, linsys gives a system of any size to a team of
// threads and splits every step that can be split among them (by default only
// large systems start a team, and only large steps are split).
void set_linsys_team_everywhere(bool everywhere);
// Test hook: a thread team of linsys starts at most this many threads besides
// the calling one; starting the next fails as when the system refuses a thread
// (below 0: no limit).
void set_linsys_thread_start_limit(int threads);
// Significance value of a break between segments of the given lengths (years).
float tproba(float length_before, float length_after, float shift, float noise_sd,
             const RealVector& significance_table);

// ------------------------------------------------ station correlations

// First-difference correlations of every pair of stations (months with flag
// at most 3): reference_weights = r^2, difference_corr = r (9.999 undefined).
void tkulbm(int station_count, const MonthFlags& month_flags, const IntVector& period_start,
            const IntVector& period_end, const StationYearTable& series, RealTable& reference_weights,
            RealTable& difference_corr, const CorrelationRule& correlation = korrel_moments);
// Which months enter the correlations of monthly values: flag at most 6 at both
// stations, or both values at least -99.0 whatever the flags (month_flags is
// then not read).
enum class MonthSelection { by_flag, by_value };
// Correlations of monthly values and every station's ranking of all stations
// by decreasing correlation.
void spatr(int station_count, const IntVector& period_start, const IntVector& period_end,
           const StationYearTable& series, const MonthFlags& month_flags, IntTable& neighbour_index,
           RealTable& neighbour_corr, const CorrelationRule& correlation = korrel_moments,
           MonthSelection selection = MonthSelection::by_flag);

// ------------------------------------------------------ reference sections

// The constants of the section search, taken from the program's tuning set.
struct SectionSearch {
  int span;  // min_period_span
  float weight_sum_grade4;
  float weight_sum_grade2;
  float min_reference_r;
  float coherence_r2;
  float coherence_r3;
  float coherence_r4;
  float coherence_r5;

  explicit constexpr SectionSearch(const Tuning& tuning = kTemperatureTuning)
      : span(tuning.min_period_span),
        weight_sum_grade4(tuning.weight_sum_grade4),
        weight_sum_grade2(tuning.weight_sum_grade2),
        min_reference_r(tuning.min_reference_r),
        coherence_r2(tuning.coherence_r2),
        coherence_r3(tuning.coherence_r3),
        coherence_r4(tuning.coherence_r4),
        coherence_r5(tuning.coherence_r5) {}
};

// The reference set of one candidate for one start year.
void relcik(int station_count, int candidate, IntVector& station_quality, const IntVector& first_year,
            const IntVector& last_year, const RealVector& weights, int start_year, int span, float grade4_limit,
            float grade2_limit, float min_weight, float pair_weight, float triple_weight, float quadruple_weight,
            float quintuple_weight, float& weight_sum, int& common_first, int& common_last, IntVector& members);

// The ranked reference sections of one candidate (at most 80). The outputs are
// indexed by section 1..80; section_members is (section, station).
void relatin(int station_count, int year_count, int candidate, IntVector& station_quality,
             const IntVector& first_year, const IntVector& last_year, const RealVector& weights,
             IntVector& section_first, IntVector& section_last, RealVector& section_weight,
             IntTable& section_members, int& section_count, const SectionSearch& search,
             int& early_sections_dropped);

// ----------------------------------------- relative series and section noise

// First-pass sections and relative series of one candidate, elements 1..element_count.
void relati1(int station_count, int year_count, int candidate, IntVector& station_quality,
             const IntVector& period_start, const IntVector& period_end, const StationYearTable& series,
             const RealVector& weights, ReferenceSections& sections, SectionSeries& relative_series,
             const SectionSearch& search, int element_count = 14);
// Second-pass sections of every station on the pre-corrected network, with
// members, relative series of elements 1..element_count (the months) and
// covered years. When seasonal tables are given, elements 13 and 14 are formed
// from the pass's monthly relative values; without them, annual_mean forms
// element 13 alone (the level-only form) and leaves element 14 as it was.
void relati2a(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
              const IntVector& period_end, IntVector& covered_start_2, IntVector& covered_end_2,
              const StationYearTable& candidate_table, const StationYearTable& reference_table,
              ReferenceSections& sections, SectionSeries& relative_series, const RealTable& reference_weights,
              const SectionSearch& search, const StationNames& station_names, const SeasonalTables* seasonal,
              int element_count = 12, bool annual_mean = false);
// Relative series of every homogenised station against the network corrected
// without it: elements first_element .. first_element + element_count - 1, the
// candidate's values from columns 1..element_count of series.
void relati3(int station_count, const IntVector& homog_end, const StationYearTable& series,
             const Array<float, 4>& leave_one_out_series, const RealTable& reference_weights,
             const ReferenceSections& sections, SectionSeries& relative_series, int element_count = 14,
             int first_element = 1);
// Section noise of elements element_1 and element_2 (section_sd_2 may be null).
void relszor(int station_count, const IntVector& annual_break_count, const ReferenceSections& sections,
             const SectionSeries& relative_series, RealTable& section_sd_1, RealTable* section_sd_2,
             int element_1 = 13, int element_2 = 14);

// ---------------------------------------------------- optimal segmentation

// Segment costs of one series: cost(a, b) for segments of at least min_length.
void hawkd(const float* values, int n, int min_length, RealTable& cost);
// Bivariate penalised criterion for k segments with boundaries b[0..k].
float msrgp1(const float* x, const float* y, int n, int k, float penalty, const int* boundaries);
// Univariate penalised criterion.
float msrgp(const float* values, int n, int k, float penalty, const int* boundaries);
// Bivariate optimal segmentation: break_end[0..break_count-1] the last index
// before each break, shift_x/shift_y the later-minus-earlier segment means.
void mestdup(const float* x, const float* y, int n, int& break_count, int* break_end, float* shift_x,
             float* shift_y, float penalty);
// A univariate segmentation with the interface of mestdup for one series.
using UnivariateSegmentation =
    std::function<void(const float* values, int n, int& break_count, int* break_end, float* shift, float penalty)>;
// Univariate optimal segmentation (mestdup for one series, criterion msrgp).
void optsgmu(const float* values, int n, int& break_count, int* break_end, float* shift, float penalty);

// ------------------------------------- seasonal level fit and segment costs

// Fits z(i) ~ level + amplitude * profile(months[i]): the level on the grid
// e / 20, e = -64..64, coarse to fine, the amplitude by least squares.
void szezil(const float* z, const int* months, int n, const RealVector& profile, float& residual, float& level,
            float& amplitude);
// One pass of szezil's level search over e = low, low + 2^step_power, ..,
// high; new_low..new_high is the range for the next pass.
void minker(const float* z, const int* months, int n, const RealVector& profile, float profile_energy,
            int step_power, int low, int high, int& new_low, int& new_high, float& best_residual, int& best_e,
            float& best_amplitude);
// Segment costs of a monthly window (at most 110 months); segments of at least
// fit_length months are costed by the seasonal fit.
void hawksz(const float* values, int n, int min_length, RealTable& cost, int month_offset,
            const RealVector& profile, int fit_length);

// ------------------------------------------------------------ pre-detection

// Annual breaks of one candidate. Bivariate (elements column_1 and column_2 /
// contrast_scale, mestdup) unless `univariate` is given, which then segments
// column_1 alone; annual_break_size_2 is null in the univariate form.
void predet(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
            IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
            RealTable& annual_break_size_1, RealTable* annual_break_size_2, IntTable& annual_break_section,
            int detection_window, float contrast_scale, float penalty_ceiling, float penalty_drop,
            float penalty_exponent, int column_1 = 13, int column_2 = 14,
            const UnivariateSegmentation& univariate = nullptr);
// The one-series form: column `column` of the relative series alone (13 of
// a 14-element table, 1 or 2 of a two-element one), segmented by optsgmu; one
// size per break, the squared shift.
void predetu(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
             IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
             RealTable& annual_break_size_1, IntTable& annual_break_section, int detection_window,
             float penalty_ceiling, float penalty_drop, float penalty_exponent, int column = 13);

// -------------------------------------------------------------- coverage check

// Network period, homogenised periods and the filtering of clipped lists.
// annual_break_size_2 may be null. With bounds_from_coverage the filtered
// list's end entries are covered_start - 1 and covered_end.
void ieaiez(int station_count, int year_count, IntVector& annual_break_count, IntTable& annual_break_year,
            RealTable& annual_break_size_1, RealTable* annual_break_size_2, IntTable& annual_break_section,
            const IntVector& covered_start, const IntVector& covered_end, IntVector& homog_start,
            IntVector& homog_end, int& network_start, int& network_end, int& middle_gap_flag, int span,
            bool bounds_from_coverage = false);

// --------------------------------------------------- annual break reduction

// Reduced annual lists of one detected column: per station the least
// significant break goes while its value is at most reduction_threshold, then
// years in which too many active stations break are thinned.
void noreduy(int station_count, const IntVector& homog_start, const IntVector& homog_end, int network_start,
             int network_end, const IntVector& annual_break_count, const IntTable& annual_break_year,
             const RealTable& break_sizes, const IntTable& annual_break_section, const RealTable& section_noise,
             IntVector& reduced_count, IntTable& reduced_year, float reduction_threshold,
             const RealVector& significance_table);

// --------------------------------------- annual ANOVA and annual corrections

// Annual network model of element `element` (13: anova1ev, 14: anova2ev).
void anova1ev(int station_count, int year_count, int network_start, int network_end,
              const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
              RealTable& correction, int element = 13);
// anova1ev on element 14 (the seasonality index): the annual amplitude correction.
void anova2ev(int station_count, int year_count, int network_start, int network_end,
              const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
              RealTable& correction);
// Adds the annual corrections to two tables (amplitude and profile may be null:
// level only, elements 1..13).
void corriga(int station_count, int year_count, const IntVector& period_start, const IntVector& homog_end,
             const StationYearTable& first_table, const StationYearTable& second_table,
             const RealTable& annual_level_correction, const RealTable* annual_amplitude_correction,
             StationYearTable& corrected_first_table, StationYearTable& corrected_second_table,
             const RealVector* seasonal_profile);

// --------------------------------------------------------- outlier filtering

// Single-month outliers of the relative series: every examined month gets
// flag 2, or 8 beyond 4 section deviations (from 0 in outlier_mode 1, else
// from the section mean); paired outliers are re-tested in their +-9 months.
void outlif(int station_count, int year_count, const IntVector& station_quality, const ReferenceSections& sections,
            const SectionSeries& relative_series, MonthFlags& month_flags, int outlier_mode);

// ------------------------------------------- short-term inhomogeneity search

// Short-term inhomogeneities: stretches of 1 to 30 months that stand out from
// their comparison windows, strongest first; flags 6 and 7 and the short list.
// With seasonal tables null: the plain-cost form without the seasonal model.
void outlpl(int station_count, int year_count, const IntVector& station_quality, const IntVector& period_start,
            const IntVector& period_end, const ReferenceSections& sections, const SectionSeries& relative_series,
            MonthFlags& month_flags, ShortBreakList& short_breaks, const SeasonalTables* seasonal,
            const Tuning& tuning, int outlier_filtering);
// Edge refinement of a detected stretch (profile null: plain costs).
void optsgi(const float* refine_series, int n, int ih_first, int ih_last, int month_offset,
            const RealVector* seasonal_profile, int& edge_count, int* edge_positions, int seasonal_fit_min_length,
            int ih_search_width);

// ------------------------------------------- gap filling after correction

// Fills flagged months from corrected neighbours and takes them back to the raw
// scale. Null amplitude/seasonal arguments: the level-only form (elements 1..13).
void intpt2(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const StationYearTable& monthly_series, StationYearTable& corrected_final_filled_series,
            StationYearTable& anova_input_series, StationYearTable& prehom_filled_series, MonthFlags& month_flags,
            const IntTable& neighbour_index, const RealTable& neighbour_corr,
            const RealTable& annual_level_correction, const RealTable* annual_amplitude_correction,
            const SeasonalTables* seasonal);
// Fills the flagged months of anova_input_series from the homogenised
// neighbours, taken back by the monthly corrections (amplitude null: level only).
void intpt3(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& monthly_series,
            StationYearTable& anova_input_series, const StationYearTable& homogenised_series,
            const MonthFlags& month_flags, const Array<float, 3>& level_correction,
            const Array<float, 3>* amplitude_correction, const RealVector* seasonal_profile);

// ----------------------------------------------------- leave-one-out ANOVA

// Slice `omitted` of leave_one_out_series: the network corrected without it.
// copy_element_count 14 copies every element; 13 (the level-only form) leaves
// element 14 untouched. Elements 1..13 receive the level correction.
void anova1c(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             Array<float, 4>& leave_one_out_series, int copy_element_count = 14);
// Adds the seasonal-amplitude correction of the network without `omitted` to
// the slice anova1c wrote for it.
void anova2c(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             Array<float, 4>& leave_one_out_series, const RealVector& seasonal_profile);

// ----------------------------------------- pre-homogenisation driver

// The pre-homogenisation of the temperature programs. On return
// final_filled_series holds prehom_filled_series. Without seasonal tables the
// level-only form of the minimum temperature: elements 1..13, one series
// pre-detected (element 13), one reduced list and the annual level correction
// alone; element 14 of every table is left as it was.
void prehom1(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
             const IntVector& period_end, IntVector& homog_start, IntVector& homog_end, int& network_start,
             int& network_end, const StationYearTable& monthly_series, const StationYearTable& first_filled_series,
             StationYearTable& final_filled_series, StationYearTable& anova_input_series,
             Array<float, 4>& leave_one_out_series, MonthFlags& month_flags, ShortBreakList& short_breaks,
             RealTable& neighbour_corr, IntTable& neighbour_index, RealTable& reference_weights,
             ReferenceSections& sections, const SeasonalTables* seasonal, const Tuning& tuning,
             const RealVector& significance_table, std::string_view network_name,
             const StationNames& station_names, int year_offset, int outlier_filtering, const int* output_items);

// ------------------------------------------------- month refinement, detection

// Places the annual breaks (slots 1..n of annual_list) at months:
// break_position(s, i) = yb * 12 + c - 24 for the best split c of the 48 months
// of years yb - 1..yb + 2 of the first section that holds them; a break that no
// section holds gets yb * 12.
void hopont(int station_count, const IntVector& detected_break_count, const IntTable& annual_list,
            IntTable& break_position, const ReferenceSections& sections, const SectionSeries& relative_series,
            const RealVector& seasonal_profile, int month_search_width);
// The one-series form: the window's values as they are, split by ssebrku.
void hopontu(int station_count, const IntVector& detected_break_count, const IntTable& annual_list,
             IntTable& break_position, const ReferenceSections& sections, const SectionSeries& relative_series,
             int month_search_width);
// The best split of values 1..n into two constant levels, searched over
// n/2 - width/2 .. n/2 + width/2; the earliest wins on equal costs.
void ssebrku(const float* values, int n, int width, int& split);
// Annual breaks of one station: bivariate (column_1 and column_2 /
// contrast_scale, mestdup) unless `univariate` is given, which segments
// column_1 alone.
void maindet(int station, const IntVector& homog_start, const IntVector& homog_end, int& break_count,
             IntTable& annual_list, const ReferenceSections& sections, const SectionSeries& relative_series,
             RealTable& break_size, IntTable& break_section, int detection_window, float contrast_scale,
             float penalty_factor, int column_1 = 13, int column_2 = 14,
             const UnivariateSegmentation& univariate = nullptr);
// maindet on element 13 alone, segmented by optsgmu.
void maindetu(int station, const IntVector& homog_start, const IntVector& homog_end, int& break_count,
              IntTable& annual_list, const ReferenceSections& sections, const SectionSeries& relative_series,
              RealTable& break_size, IntTable& break_section, int detection_window, float penalty_factor);
// Main detection of the network: maindet for every homogenised station, then
// hopont; detected_break_count -1 for a station that is not homogenised.
void homogfo(int station_count, IntVector& detected_break_count, const IntVector& homog_start,
             const IntVector& homog_end, IntTable& break_position, const ReferenceSections& sections,
             const SectionSeries& relative_series, RealTable& break_size, IntTable& break_section,
             const RealVector& seasonal_profile, int month_search_width, int detection_window, float contrast_scale,
             float penalty_factor);
// homogfo with maindetu and hopontu.
void homogfu(int station_count, IntVector& detected_break_count, const IntVector& homog_start,
             const IntVector& homog_end, IntTable& break_position, const ReferenceSections& sections,
             const SectionSeries& relative_series, RealTable& break_size, IntTable& break_section,
             int month_search_width, int detection_window, float penalty_factor);

// --------------------------------------- break merging and network reduction

// Merges the short list into the main list (break_position/size/section of
// `breaks`, detected_break_count entries) as the station's working list.
void noredin(int station_count, int year_count, const IntVector& homog_start, const IntVector& homog_end,
             const ShortBreakList& short_breaks, const IntVector& detected_break_count,
             const IntTable& detected_break_priority, WorkingBreaks& breaks, int min_break_distance);
// Called for every deleted entry (station, slot) before the list moves down.
using BreakDeletionHook = std::function<void(int station, int slot)>;
// How noredun reduces and converts. The temperature form searches the
// priority classes 2, 1, 0 in turn, converts slots 1..n+1 and allows 7200
// list entries; without classes every break competes at once, and slot 0 may
// be converted too (it does not count as an entry).
struct NetworkReduction {
  bool priority_classes = true;
  bool convert_start_entry = false;
  int entry_limit = 7200;
  BreakDeletionHook on_delete;
};
// Thins the working lists where many active stations break within
// +-network_break_window months, then turns positions into break_year and
// break_month (slot 0 is left to the caller unless the policy converts it).
void noredun(int station_count, const IntVector& homog_start, const IntVector& homog_end, int network_start,
             int network_end, WorkingBreaks& breaks, int network_break_window,
             const NetworkReduction& policy = NetworkReduction{});
// The first merge of the temperature pipelines: priority 2 for the short-term
// edges, 1 for the main detection (detected_break_count entries of `breaks`),
// noredin, noredun, and the start entries (the December before homog_start)
// of every station's list.
void first_merge(int station_count, int year_count, const IntVector& homog_start, const IntVector& homog_end,
                 int network_start, int network_end, ShortBreakList& short_breaks,
                 const IntVector& detected_break_count, IntTable& detected_break_priority, WorkingBreaks& breaks,
                 const Tuning& tuning);
// The second merge: the working lists (counts and priorities copied into
// detected_break_count and detected_break_priority) as the main list, the
// secondary breaks of the short list with priority 0, noredin and noredun.
void second_merge(int station_count, int year_count, const IntVector& homog_start, const IntVector& homog_end,
                  int network_start, int network_end, ShortBreakList& short_breaks,
                  IntVector& detected_break_count, IntTable& detected_break_priority, WorkingBreaks& breaks,
                  const Tuning& tuning);

// ---------------------------------------------------------- monthly ANOVA

// Monthly level ANOVA of anova_input_series: level_correction and
// level_corrected_series, their relative series, jumps and noise.
// period_end: a station without an applicable period (0) is not walked.
void anova1(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
            const WorkingBreaks& breaks, const StationYearTable& anova_input_series,
            StationYearTable& level_corrected_series, const ReferenceSections& sections,
            const SectionSeries& relative_series,
            SectionSeries& level_corrected_relative_series, MonthFlags& month_flags,
            Array<float, 3>& level_correction, RealTable& level_jump, RealTable& break_sd, RealTable& section_sd,
            int anova_mode);
// Monthly amplitude ANOVA of the seasonality index of level_corrected_series:
// the amplitude correction and homogenised_series. Outside anova_mode 2 every
// break is tested (break_keep, break_score); a failure sets anova_mode 4 and
// homogenised_series then stays level_corrected_series.
void anova2(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& breaks,
            const StationYearTable& level_corrected_series, StationYearTable& homogenised_series,
            const ReferenceSections& sections, const SectionSeries& level_corrected_relative_series,
            SectionSeries& homogenised_relative_series, Array<float, 3>& amplitude_correction,
            const RealTable& level_jump, RealTable& amplitude_jump, IntTable& break_keep, RealTable& break_score,
            const RealTable& break_sd, int& anova_mode, const RealVector& significance_table,
            const SeasonalTables& seasonal, float contrast_scale);
// The significance test of one break: keep = 1, score = tproba of the break;
// a score below threshold gives keep = 0. Returns whether the break failed.
bool break_test(float length_before, float length_after, float shift, float noise_sd,
                const RealVector& significance_table, float threshold, int& keep, float& score);

// -------------------------------------------------- secondary detection

// Secondary detection on the homogenised relative series: windows around the
// most prominent 5- or 10-month means, segmented by optsgs, give the short list;
// stretches shorter than min_break_distance get flag 7 with outlier filtering.
void seconde(int station_count, int year_count, ShortBreakList& short_breaks, const WorkingBreaks& breaks,
             const IntVector& homog_start, const IntVector& homog_end, const ReferenceSections& sections,
             const SectionSeries& homogenised_relative_series, MonthFlags& month_flags,
             const RealVector* seasonal_profile, const Tuning& tuning, int outlier_filtering);
// Divides a window into at most three segments of at least 3 values;
// edge_positions holds the last position of each segment.
void optsgs(const float* values, int n, const RealVector* seasonal_profile, int month_offset, int& edge_count,
            int* edge_positions, int seasonal_fit_min_length, float penalty);

// ------------------------------------------------- removal of rejected breaks

// In each run of consecutive failing breaks (break_keep 0) of a station: a
// single one is removed, of two the one with the lower score (the earlier on
// equal scores), of three or more the two at the ends. Moves break_year,
// break_month, break_section and break_keep; on_delete sees every deletion.
void kivesz(int station_count, WorkingBreaks& breaks, IntTable& break_keep, const RealTable& break_score,
            const BreakDeletionHook& on_delete = nullptr);

// ------------------------------------------------------ final correction loop

// One correction pass with its significance test, run in the anova_mode it is
// given: it leaves the failure code in the mode when a break fails, and any
// other code when none does.
using CorrectionPass = std::function<void(int& anova_mode)>;
// Sets anova_mode to 3 and runs the pass; while it returns failed_mode (4 for
// the joint test of the mean and maximum temperature, 5 for the level-only
// test), removes some of the failing breaks and runs it again in mode 4.
void final_correction_loop(int& anova_mode, int failed_mode, const CorrectionPass& correction_pass,
                           const std::function<void()>& remove_failing_breaks);

}  // namespace homog
