// The daily temperature program: its stages and the pieces the other
// temperature programs share.
#pragma once

#include <functional>
#include <string>

#include "array.h"
#include "dialogue.h"
#include "network.h"
#include "tuning.h"

namespace homog {

// ------------------------------------------------------------- dialogue

struct DialogueAnswers : NetworkAnswers {
  int monthly_input = 0;       // 1 the user gives monthly files (not asked: left as it is)
  int outlier_filtering = 0;   // 1 on
  int output_items[kItemSlots + 1] = {};  // slots 1..8: 1 write, 0 not, -1 not asked
  int one_column_output = 0;   // 1 also the one-column files
};

// What a temperature program asks besides the network, the input check, the
// outlier question and the one-column question.
struct StartupForm {
  // The information records, the monthly-data question and the summary's
  // " own monthly data: " line.
  bool monthly_data_question;
  OutputPackage package;
};

// The daily programs (dailytemp, dailytmin): monthly-data question, eight
// items, default package slots 1, 3 and 6.
inline constexpr OutputItem kDailyTemperatureItems[] = {
    {kItemCorrelations, kAskCorrelations},
    {kItemUnfilled, kAskUnfilledSeries},
    {kItemFilled, kAskHomogFilledSeries},
    {kItemFilledTreated, kAskFilledSeries},
    {kItemDaily, " homog. daily series (hds) without interpolations ? Y/N"},
    {kItemDailyInterpolated, " hds with interpolation for missing daily values ? Y/N"},
    {kItemIndicators, kAskIndicators},
    {kItemAnomalies, " raw and homogenized anomaly series (monthly) ? Y/N"},
};
inline constexpr int kDailyTemperatureDefaults[] = {kItemCorrelations, kItemFilled, kItemDailyInterpolated};
inline constexpr StartupForm kDailyTemperatureForm{
    true, {kItemSlots, kDailyTemperatureItems, kDailyTemperatureDefaults}};

// The monthly programs (monthlytemp, monthlytmin): no monthly-data question,
// no daily items (slots 5 and 6 stay -1 after "N" and 0 after "Y"), default
// package slots 1 and 3.
inline constexpr OutputItem kMonthlyTemperatureItems[] = {
    {kItemCorrelations, kAskCorrelations},
    {kItemUnfilled, kAskUnfilledSeries},
    {kItemFilled, kAskHomogFilledSeries},
    {kItemFilledTreated, kAskFilledSeries},
    {kItemIndicators, kAskIndicators},
    {kItemAnomalies, " raw and homogenized anomaly series ? Y/N"},
};
inline constexpr int kMonthlyTemperatureDefaults[] = {kItemCorrelations, kItemFilled};
inline constexpr StartupForm kMonthlyTemperatureForm{
    false, {kItemSlots, kMonthlyTemperatureItems, kMonthlyTemperatureDefaults}};

// The console dialogue of the temperature programs.
void startup_dialogue(Console& console, DialogueAnswers& answers, const StartupForm& form = kDailyTemperatureForm);

// Mid-month day numbers of January..December and of the next January
// (nck, entries 1..13), and for day numbers 15..379 the month j with
// nck(j) <= d < nck(j + 1).
struct MidMonthTables {
  IntVector nck{dim(13)};
  IntVector mid_month_segment{dim(15, 379)};
};
MidMonthTables build_mid_month_tables();

// ------------------------------------------------------ station readers

// Monthly station files: names, applicable periods, grades, month flags,
// monthly series (anomalies inside the period) and monthly means.
void eloke(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
           IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
           MonthFlags& month_flags, RealTable& monthly_means, const Tuning& tuning, StationNames& station_names,
           int year_offset);
// Daily station files without monthly input: the days, the periods and grades
// from complete months, the monthly values made from the days.
void eloked(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
            IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
            DailyTable& daily_series, MonthFlags& month_flags, const Tuning& tuning, StationNames& station_names,
            const IntTable& days_in_month, int year_offset);
// Daily station files beside the user's monthly files: the days and the
// completeness of each month of the applicable period.
void eloked1(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
             const IntVector& period_end, DailyTable& daily_series, MonthFlags& day_completeness,
             const StationNames& station_names, const IntTable& days_in_month, int year_offset);

// ------------------------------------------------------- input stage

// The input stage after the readers: monthly gap filling, correlations,
// first-pass sections and relative series, the outlier and short-term
// inhomogeneity stage, and the second gap filling. neighbour_table holds the
// ranking's correlations on entry and again on return. Without seasonal tables
// the level-only form (elements 1..13, plain-cost short-term search).
void prepare_series(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
                    const IntVector& period_end, const StationYearTable& monthly_series,
                    StationYearTable& first_filled_series, StationYearTable& final_filled_series,
                    MonthFlags& month_flags, IntTable& neighbour_index, RealTable& neighbour_table,
                    const SeasonalTables* seasonal, const Tuning& tuning, int outlier_filtering);
// The input stage of dailytemp: the station files (the monthly ones too when
// monthly_input is 1), the daily gap filling and prepare_series.
void prepar1d(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
              IntVector& period_start, IntVector& period_end, DailyTable& daily_series,
              DailyTable& filled_daily_series, StationYearTable& monthly_series,
              StationYearTable& first_filled_series, StationYearTable& final_filled_series, MonthFlags& month_flags,
              RealTable& monthly_means, const SeasonalTables* seasonal, const Tuning& tuning,
              StationNames& station_names, const IntTable& days_in_month, int year_offset, int monthly_input,
              int outlier_filtering);

// ------------------------------------------------------------ pipeline

// What the processing stage leaves for the daily adjustment and the output:
// the homogenised periods, the final working lists with the level and
// amplitude jumps of their breaks and the outcome of their last significance
// test, the corrections per station, year and month, and the anova_mode of
// the last pass. The pipeline sizes them to the network; all but the periods
// after the leave-one-out table is gone, so that they do not add to the peak
// of the pre-homogenisation. The level-only pipeline of the minimum
// temperature leaves the amplitude tables empty.
struct NetworkCorrection {
  IntVector homog_start, homog_end;
  WorkingBreaks breaks;
  Array<float, 3> level_correction, amplitude_correction;  // (station, year, month)
  RealTable level_jump, amplitude_jump;                     // (station, break)
  IntTable break_keep;                                      // (station, break): 1 passed, 0 failed
  RealTable break_score;                                    // (station, break)
  int anova_mode = 0;

  // Sizes the tables of the corrections to the network, the amplitude tables
  // only when asked for; every value 0.
  void reset_corrections(int station_count, int year_count, bool amplitude) {
    level_correction.reset(dim(station_count), dim(year_count), dim(12));
    level_jump.reset(dim(station_count), dim(kBreakSlots));
    break_keep.reset(dim(station_count), dim(kBreakSlots));
    break_score.reset(dim(station_count), dim(kBreakSlots));
    if (!amplitude) return;
    amplitude_correction.reset(dim(station_count), dim(year_count), dim(12));
    amplitude_jump.reset(dim(station_count), dim(kBreakSlots));
  }
};

// The first stage of a temperature pipeline, from the input stage's series to
// the first merged working lists: prehom1, relati3 of each candidate against
// its leave-one-out slice as soon as the slice is made (one slice lives at a
// time), anova_mode 2, homogfo and the first merge, with its start
// entries. Without seasonal tables the level-only forms of the minimum
// temperature: prehom1u, relati3u (elements 1..13) and homogfu.
// final_filled_series becomes prehom_filled_series; `correction` receives the
// homogenised periods, the working lists and the mode, `net` what the later
// stages read of the pre-homogenisation.
void detection_stage(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
                     const IntVector& period_start, const IntVector& period_end,
                     const StationYearTable& monthly_series, const StationYearTable& first_filled_series,
                     StationYearTable& final_filled_series, StationYearTable& anova_input_series,
                     MonthFlags& month_flags, const SeasonalTables* seasonal, const Tuning& tuning,
                     const RealVector& significance_table, const StationNames& station_names, int year_offset,
                     int outlier_filtering, const int* output_items, NetworkCorrection& correction,
                     PrehomogenisedNetwork& net);

// From the input stage's series to the end of the final correction loop:
// prehom1, relati3 and homogfo, the first merge, the first correction,
// seconde, the second merge, intpt3 and the final loop of anova1 and anova2
// with kivesz. first_filled_series becomes level_corrected_series,
// final_filled_series prehom_filled_series.
void temperature_pipeline(int station_count, int year_count, std::string_view network_name,
                          IntVector& station_quality, const IntVector& period_start, const IntVector& period_end,
                          const StationYearTable& monthly_series, StationYearTable& first_filled_series,
                          StationYearTable& final_filled_series, StationYearTable& anova_input_series,
                          StationYearTable& homogenised_series, MonthFlags& month_flags,
                          const SeasonalTables& seasonal, const Tuning& tuning, const RealVector& significance_table,
                          const StationNames& station_names, int year_offset, int outlier_filtering,
                          const int* output_items, NetworkCorrection& correction);

// Which temperature a run homogenises: the mean or maximum temperature, with
// its seasonal element, or the minimum temperature, in its level alone.
enum class TemperatureElement { mean_or_maximum, minimum };

// What the main program of a temperature program holds after its dialogue:
// year_offset and the significance table (read from "attab.dat" before any
// array is made), the seasonal tables of the mean and maximum temperature,
// and the monthly arrays that pass between the stages, sized to the network.
// Storage 2 holds first_filled_series and, from the first monthly correction
// on, level_corrected_series (the minimum temperature's homogenised_series);
// storage 3 final_filled_series and, from the pre-homogenisation on,
// prehom_filled_series. The fifth storage, homogenised_series of the mean and
// maximum temperature, is not made for the minimum temperature.
struct TemperatureRun {
  explicit TemperatureRun(const DialogueAnswers& answers,
                          TemperatureElement element = TemperatureElement::mean_or_maximum);

  // The raw anomaly files, when output item 8 is chosen; then
  // temperature_pipeline, from the input stage's series to the end of the
  // final correction loop (mean and maximum temperature).
  void homogenise();
  // The raw anomaly files from storage 2, when output item 8 is chosen.
  void raw_anomaly_files();
  // The homogenised anomaly files, when output item 8 is chosen.
  void homogenised_anomaly_files();
  // The seasonal tables, or null for the minimum temperature (the level-only
  // forms of the routines).
  const SeasonalTables* seasonal_tables() const {
    return element == TemperatureElement::mean_or_maximum ? &seasonal : nullptr;
  }

  const DialogueAnswers& answers;
  const TemperatureElement element;
  const Tuning& tuning;  // kTemperatureTuning, or kMinimumTemperatureTuning
  const int year_offset;
  const SeasonalTables seasonal;  // zero and never read for the minimum temperature
  const RealVector significance_table;
  StationYearTable monthly_series, storage_2, storage_3, anova_input_series, storage_5;
  StationYearTable& homogenised_series;  // storage 5, or storage 2 for the minimum temperature
  StationNames station_names;
  IntVector station_quality, period_start, period_end;
  MonthFlags month_flags;
  RealTable monthly_means;
  NetworkCorrection correction;
};

// --------------------------------------------------- daily adjustment

// Carries the monthly corrections down to the days. With an amplitude
// correction (and the profile and mid-month tables) the seasonal part is
// interpolated between mid-months; without it every day of a month gets the
// month's level correction. A month of flag 7 to 9 is shifted by
// prehom_filled_series minus subtracted_series. The results may be written
// over the days themselves (homogenised_daily_series the same table as
// daily_series, homogenised_filled_daily_series as filled_daily_series).
void dayadj(int station_count, int year_count, const IntVector& period_start, const IntVector& homog_start,
            const IntVector& homog_end, const DailyTable& daily_series, const DailyTable& filled_daily_series,
            const Array<float, 3>& level_correction, const Array<float, 3>* amplitude_correction,
            const MonthFlags& month_flags, const StationYearTable& prehom_filled_series,
            const StationYearTable& subtracted_series, const IntTable& days_in_month,
            const RealVector* seasonal_profile, const MidMonthTables* mid_month, DailyTable& homogenised_daily_series,
            DailyTable& homogenised_filled_daily_series);

// ------------------------------------------------------- final output

// The anomaly files of every station: raw (b, annual value element 13 when
// more than 9 months carry a flag up to 7) or homogenised (f, annual value the
// mean of the months in the homogenised years).
enum class AnomalyKind { raw, homogenised };
void anomaly_files(int station_count, int year_count, std::string_view network_name, AnomalyKind kind,
                   const StationYearTable& series, const MonthFlags& month_flags, const IntVector& homog_start,
                   const IntVector& homog_end, const StationNames& station_names, int year_offset);

// The break list and the chosen result files. Without daily tables (null) the
// monthly programs' form: no u, v and k files. Without amplitude jumps (null)
// every break record carries the level jump alone.
// It changes three of its arguments: homogenised_series receives the monthly
// means in the treated period (values instead of anomalies); month_flags
// becomes the indicator codes (7 becomes 3, an outlier or missing month 4, or
// 5 outside the homogenised period, and codes above 9 lose 10); with
// one-column output, days of homogenised_filled_daily_series below -99.0 in
// the homogenised period become -99.9.
void finalod(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
             const IntVector& period_end, const WorkingBreaks& breaks, const IntVector& homog_start,
             const IntVector& homog_end, const RealTable& level_jump, const RealTable* amplitude_jump,
             StationYearTable& homogenised_series, const DailyTable* homogenised_daily_series,
             DailyTable* homogenised_filled_daily_series, MonthFlags& month_flags, const RealTable& monthly_means,
             const IntTable* days_in_month, const StationNames& station_names, int year_offset,
             const int* output_items, int one_column_output);

// A daily temperature program from its dialogue to its completion line: the
// run's tables, the input stage (prepar1d, or its level-only form prepad1u
// for the minimum temperature), `homogenise` (the raw anomaly files and the
// element's pipeline), the daily adjustment (level-only for the minimum
// temperature; the days of a month of flag 7 to 9 shifted by storage 3 less
// storage 2), the homogenised anomaly files, the final output (finalod, or
// finalodu with the level jumps alone) and the completion line.
void daily_temperature_program(TemperatureElement element, const std::function<void(TemperatureRun&)>& homogenise);

void dailytemp_main();

}  // namespace homog
