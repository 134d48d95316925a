// Window segmentation of the secondary detection on plain segment costs.
#include "dailytmin.h"

namespace homog {

void optsgsu(const float* values, int n, int& edge_count, int* edge_positions, float penalty) {
  // Without a profile neither the month offset nor the fit length is read.
  optsgs(values, n, nullptr, 0, edge_count, edge_positions, 0, penalty);
}

}  // namespace homog
