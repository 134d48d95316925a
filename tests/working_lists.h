// Entries of the working break lists of a test network.
#pragma once

#include <ostream>
#include <vector>

#include "network.h"

namespace homog::test {

struct ListEntry {
  int position;
  float size = 1.0f;
  int priority = 1;
  int section = 1;
  bool operator==(const ListEntry&) const = default;
};

inline void PrintTo(const ListEntry& e, std::ostream* os) {
  *os << "{" << e.position << ", " << e.size << ", p" << e.priority << ", g" << e.section << "}";
}

// Slots 1..break_count of station s.
inline std::vector<ListEntry> entries(const WorkingBreaks& breaks, int s) {
  std::vector<ListEntry> out;
  for (int k = 1; k <= breaks.break_count(s); ++k)
    out.push_back({breaks.break_position(s, k), breaks.break_size(s, k), breaks.break_priority(s, k),
                   breaks.break_section(s, k)});
  return out;
}

}  // namespace homog::test
