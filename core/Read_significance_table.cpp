// The significance table "attab.dat".
#include "run.h"
#include "tables.h"

namespace homog {

void read_significance_table(RealVector& significance_table) {
  significance_table.reset(dim(200));
  InputFile file = open_input("attab.dat");
  FreeReader reader(file);
  for (int i = 1; i <= 200; ++i) {
    std::string line;
    const FreeReader::Status status = reader.read_line(line);
    if (status == FreeReader::Status::end_of_file) fatal_stop(Record() << " Unexpected EOF in reading attab.dat");
    float value = 0.0f;
    if (status == FreeReader::Status::unreadable || !parse_fixed_real(fixed_field(line, 1, 7), 3, value))
      fatal_stop(Record() << " Error when attab.dat is read");
    significance_table(i) = value;
  }
}

}  // namespace homog
