// Whether a text is a network name that the programs take as it stands.
//
// In: the name. A name has 5 characters, the first and the fifth not blank
// (so that a shorter answer, padded with blanks, is refused), and none of
// "/", "\" or NUL, which would open files outside the working directory or
// under another name.
#include "dialogue.h"

namespace homog {

bool valid_network_name(std::string_view name) {
  return name.size() == 5 && name[0] != ' ' && name[4] != ' ' &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace homog
