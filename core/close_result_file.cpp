// Closing a result file: what was left in its buffer must reach the disk.
#include "result_files.h"

namespace homog {

void close_result_file(OutputFile& file, int station) {
  file.close();
  check_result_write(!file.fail(), station);
}

}  // namespace homog
