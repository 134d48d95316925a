// The rows of a network computation shared among threads.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "core.h"

namespace homog {

// Runs body(worker, row) once for every row 1..row_count. The rows are handed
// out one at a time in increasing order to at most worker_count threads, the
// calling one among them; worker (0..worker_count - 1) tells a thread its own
// work vectors. A thread that cannot be started leaves its rows to the others.
// The first exception a body throws stops the hand-out; once every thread
// has finished, the exception of the lowest row that threw is thrown again
// here. A fatal or console stop in a body writes its message only then, on
// the calling thread: one message, the one a run of the rows in turn gives.
void parallel_rows(int row_count, int worker_count, const std::function<void(int worker, int row)>& body);

// parallel_rows on at most thread_count threads (and at most one a row),
// each thread with the Work that make_work() gives it.
template <class Work, class MakeWork, class Body>
void parallel_rows_with(int row_count, int thread_count, const MakeWork& make_work, const Body& body) {
  const int workers = std::max(1, std::min(thread_count, row_count));
  std::vector<Work> work;
  work.reserve(static_cast<std::size_t>(workers));
  for (int w = 0; w < workers; ++w) work.push_back(make_work());
  parallel_rows(row_count, workers, [&](int worker, int row) { body(work[static_cast<std::size_t>(worker)], row); });
}

}  // namespace homog
