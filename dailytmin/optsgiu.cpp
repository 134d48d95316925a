// Edge refinement of a short-term stretch on plain segment costs.
#include "dailytmin.h"

namespace homog {

void optsgiu(const float* refine_series, int n, int ih_first, int ih_last, int& edge_count, int* edge_positions,
             int ih_search_width) {
  // Without a profile neither the month offset nor the fit length is read.
  optsgi(refine_series, n, ih_first, ih_last, 0, nullptr, edge_count, edge_positions, 0, ih_search_width);
}

}  // namespace homog
