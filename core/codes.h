// The codes that travel in the data: month flags, the modes of the monthly
// ANOVA passes and of the outlier filtering, break priorities and the
// output-item slots of the temperature programs.
#pragma once

namespace homog {

// Month flags, one per station, year and month. The order carries meaning:
// up to kFlagUsed a month whose value serves the difference correlations and
// the neighbour estimates, up to kFlagShortTerm one that serves the
// correlations of monthly values; from kFlagOutlierRun to kFlagMissing a month
// whose value the gap filling replaces.
inline constexpr int kFlagValid = 1;          // valid inside the applicable period
inline constexpr int kFlagAccepted = 2;       // accepted by a check
inline constexpr int kFlagUsed = 3;           // used by a monthly ANOVA
inline constexpr int kFlagFilledInside = 4;   // filled inside the homogenised period
inline constexpr int kFlagFilledOutside = 5;  // filled outside the homogenised period
inline constexpr int kFlagShortTerm = 6;      // month of a short-term inhomogeneity
inline constexpr int kFlagOutlierRun = 7;     // month of a short outlier run
inline constexpr int kFlagOutlier = 8;        // outlier
inline constexpr int kFlagMissing = 9;        // missing
inline constexpr int kFlagValidOutside = 10;  // valid outside the applicable period
inline constexpr int kFlagWalked = 11;        // year before the period, walked by the backward extension

// anova_mode: set by the main program before a pass, changed by the pass that
// finds a failing break.
inline constexpr int kAnovaFirstPass = 2;    // first correction, no significance test
inline constexpr int kAnovaEvaluation = 3;   // every break tested
inline constexpr int kAnovaFailed = 4;       // a break failed the joint level and amplitude test;
                                             // also the mode of every re-run after a removal
inline constexpr int kAnovaLevelFailed = 5;  // a break failed the level-only test

// outlier_mode of the outlier filtering: where the 4-deviation test measures
// from. The input stage measures from zero, the pre-homogenisation from the
// section mean.
inline constexpr int kOutliersFromZero = 1;
inline constexpr int kOutliersFromMean = 2;

// Break priorities of the merges: of a close pair the smaller number stays,
// and the network reduction removes the largest number first.
inline constexpr int kPrioritySecondary = 0;      // secondary detection
inline constexpr int kPriorityMainDetection = 1;  // main detection
inline constexpr int kPriorityShortTermEdge = 2;  // edge of a short-term inhomogeneity

// Slots of output_items in the temperature programs (1 write, 0 not, -1 not
// answered); the break list is always written.
inline constexpr int kItemCorrelations = 1;       // correlation listing, r1.dat
inline constexpr int kItemUnfilled = 2;           // s: homogenised months, no gap filling
inline constexpr int kItemFilled = 3;             // t: gaps filled in the homogenised period
inline constexpr int kItemFilledTreated = 4;      // h: gaps filled in the whole treated period
inline constexpr int kItemDaily = 5;              // u: homogenised days, no interpolation
inline constexpr int kItemDailyInterpolated = 6;  // v: homogenised days, missing days interpolated
inline constexpr int kItemIndicators = 7;         // i: the month flags
inline constexpr int kItemAnomalies = 8;          // b and f: raw and homogenised anomalies
inline constexpr int kItemSlots = 8;              // slots 1..8 of output_items in every program

}  // namespace homog
