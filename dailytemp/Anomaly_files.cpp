// The raw (b) and homogenised (f) anomaly files.
#include "dailytemp.h"
#include "result_files.h"
#include "run.h"

namespace homog {

void anomaly_files(int station_count, int year_count, std::string_view network_name, AnomalyKind kind,
                   const StationYearTable& series, const MonthFlags& month_flags, const IntVector& homog_start,
                   const IntVector& homog_end, const StationNames& station_names, int year_offset) {
  static const RecordFormat format("(I4,F9.2,2X,12F7.1)");
  const char* letter = kind == AnomalyKind::raw ? "b" : "f";
  for (int s = 1; s <= station_count; ++s) {
    OutputFile out = open_output(station_file_name(network_name, s, letter));
    bool ok = write_name_record(out, station_names(s));
    for (int i = 1; i <= year_count && ok; ++i) {
      float annual = kMissing;
      if (kind == AnomalyKind::raw) {
        // Element 13 when more than 9 months of the year carry a flag up to 7.
        int usable = 0;
        for (int m = 1; m <= 12; ++m) usable += month_flags(s, i, m) <= kFlagOutlierRun;
        if (usable > 9) annual = series(s, i, 13);
      } else if (i >= homog_start(s) && i <= homog_end(s)) {
        float sum = 0.0f;
        for (int m = 1; m <= 12; ++m) sum += series(s, i, m);
        annual = sum / 12.0f;
      }
      Record r;
      r << year_offset + i << annual;
      for (int m = 1; m <= 12; ++m) r << series(s, i, m);
      ok = write_record(out, format, r);
    }
    check_result_write(ok, s);
    close_result_file(out, s);
  }
}

}  // namespace homog
