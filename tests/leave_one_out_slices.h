// The whole leave-one-out series of a test, (station, omitted, year, element),
// and its slices: the programs make and use one slice at a time, the tests
// assemble or take apart the whole table.
#pragma once

#include "array.h"
#include "core.h"

namespace homog::test {

// Slice j of the whole table.
inline LeaveOneOutSlice slice_of(const Array<float, 4>& table, int j) {
  LeaveOneOutSlice slice(dim(table.lo(0), table.hi(0)), dim(table.lo(2), table.hi(2)), dim(table.lo(3), table.hi(3)));
  for (int g = table.lo(0); g <= table.hi(0); ++g)
    for (int y = table.lo(2); y <= table.hi(2); ++y)
      for (int e = table.lo(3); e <= table.hi(3); ++e) slice(g, y, e) = table(g, j, y, e);
  return slice;
}

// Puts the slice as slice j of the whole table.
inline void put_slice(Array<float, 4>& table, int j, const LeaveOneOutSlice& slice) {
  for (int g = table.lo(0); g <= table.hi(0); ++g)
    for (int y = table.lo(2); y <= table.hi(2); ++y)
      for (int e = table.lo(3); e <= table.hi(3); ++e) table(g, j, y, e) = slice(g, y, e);
}

}  // namespace homog::test
