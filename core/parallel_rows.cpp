// Rows handed out to a team of threads.
#include "parallel_rows.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace homog {

void parallel_rows(int row_count, int worker_count, const std::function<void(int worker, int row)>& body) {
  std::atomic<int> next_row{1};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&](int worker) {
    try {
      for (int row = next_row++; row <= row_count && !failed.load(); row = next_row++) body(worker, row);
    } catch (...) {
      std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      failed.store(true);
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
  if (failure) std::rethrow_exception(failure);
}

}  // namespace homog
