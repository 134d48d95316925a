// The correlation listing of a network.
#include <ostream>

#include "prehom.h"
#include "run.h"

namespace homog {

std::string correlation_listing_file_name(std::string_view network_name) {
  return std::string(network_name) + "r1.dat";
}

// Writes one block per station i: an empty line, a header with its period, then row i of the
// table, including the entry of i with itself.
void correlation_listing(std::ostream& out, int station_count, const IntVector& period_start,
                         const IntVector& period_end, const RealTable& difference_corr,
                         const StationNames& station_names, int year_offset, const CorrelationListingLayout& layout) {
  const RecordFormat header(layout.header_format);
  const RecordFormat line(layout.correlation_format);
  for (int i = 1; i <= station_count; ++i) {
    int first = period_start(i) + year_offset;
    int last = period_end(i) + year_offset;
    // The offset cancels in this test, so a period of a single year also counts as none: 5 to 5
    // with offset 1900 gives 1905 and 1905, printed as 0 and 0.
    if (layout.no_period_as_zero && last <= first) first = last = 0;  // a station without a period
    out << '\n';
    bool ok = write_record(out, header, Record() << i << first << "-" << last << name_text(station_names(i)));
    for (int j = 1; j <= station_count && ok; ++j)
      ok = write_record(out, line, Record() << j << difference_corr(i, j) << name_text(station_names(j)));
    // Flushing after each block brings out buffered write errors while i still names the station
    // concerned.
    if (ok) out.flush();
    if (!ok || !out) fatal_stop(Record() << " I/O error in writing the correlations, series: " << i);
  }
}

}  // namespace homog
