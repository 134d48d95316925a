// relatin's outputs, with sentinels that show what was not written.
#pragma once

#include <vector>

#include "network.h"

namespace homog::test {

struct FoundSections {
  IntVector first{dim(kMaxSections)};
  IntVector last{dim(kMaxSections)};
  RealVector weight{dim(kMaxSections)};
  IntTable members;  // (section, station)
  int count = -7;
  int early = -7;

  explicit FoundSections(int n) : members(dim(kMaxSections), dim(n)) {
    first.fill(-7);
    last.fill(-7);
    weight.fill(-7.0f);
    members.fill(-7);
  }
  std::vector<int> members_of(int k, int n) const {
    std::vector<int> out;
    for (int j = 1; j <= n; ++j)
      if (members(k, j) == 1) out.push_back(j);
    return out;
  }
};

}  // namespace homog::test
