// Rows handed out to a team of threads.
#include "parallel_rows.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "run.h"

namespace homog {

void parallel_rows(int row_count, int worker_count, const std::function<void(int worker, int row)>& body) {
  // A row that stops the run stops the hand-out; the rows before it have all
  // been handed out and run to their end. The stop of the lowest row is the
  // one that a run of the rows in turn meets, so its message is the only one
  // written, whatever the thread count.
  std::atomic<int> next_row{1};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  int failure_row = 0;
  std::mutex failure_mutex;
  auto work = [&](int worker) {
    const DeferredStops deferred;
    for (int row = next_row++; row <= row_count && !failed.load(); row = next_row++) {
      try {
        body(worker, row);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure || row < failure_row) {
          failure = std::current_exception();
          failure_row = row;
        }
        failed.store(true);
        return;
      }
    }
  };
  std::vector<std::thread> threads;
  const int helpers = worker_count < row_count ? worker_count - 1 : row_count - 1;
  if (helpers > 0) threads.reserve(static_cast<std::size_t>(helpers));
  for (int w = 1; w <= helpers; ++w) {
    try {
      threads.emplace_back(work, w);
    } catch (const std::system_error&) {
      break;
    }
  }
  work(0);
  for (std::thread& t : threads) t.join();
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const DeferredStop& stop) {
    stop.carry_out();
  }
}

}  // namespace homog
