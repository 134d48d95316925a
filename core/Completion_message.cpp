// The completion line of a homogenisation run.
#include "run.h"

namespace homog {

void completion_message(std::string_view network_name) {
  control_message({{nullptr, Record() << network_name << " homogenisation has been completed."}});
}

}  // namespace homog
