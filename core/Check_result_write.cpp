// The write error of a station's results.
#include "result_files.h"
#include "run.h"

namespace homog {

void check_result_write(bool ok, int station) {
  if (!ok) fatal_stop(Record() << " I/O error in writing the results, series: " << station);
}

}  // namespace homog
