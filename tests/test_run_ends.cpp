// How a run ends: the status and the message of every kind of end, in-process.
// The same ends through the program binary are in test_dailytemp_e2e.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

#include "parallel_rows.h"
#include "prehom.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using test::read_file;

void completes() {}
void stops() { fatal_stop(Record() << " A fatal message, series: " << 7); }
void runs_out_of_memory() { throw std::bad_alloc(); }
void cannot_start_a_thread() {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread start");
}
void throws_something_else() { throw 42; }

TEST(RunProgram, EveryEndHasItsStatusAndMessage) {
  struct Case {
    const char* name;
    void (*body)();
    int status;
    const char* message;  // how "Error message.txt" starts; null: no such file
  };
  const Case cases[] = {
      {"completed", completes, kStatusCompleted, nullptr},
      {"fatal stop", stops, kStatusFailed, "  A fatal message, series:  7\n"},
      {"memory exhausted", runs_out_of_memory, kStatusFailed, "  Not enough memory for this network\n"},
      {"system error", cannot_start_a_thread, kStatusFailed,
       "  The run stopped on an unexpected error: thread start"},
      {"anything else", throws_something_else, kStatusFailed, "  The run stopped on an unexpected error\n"},
  };
  const std::terminate_handler before = std::get_terminate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_program(c.body), c.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::get_terminate(), before);  // the run's own handler is gone again
    if (!c.message) {
      EXPECT_FALSE(test::file_exists("Error message.txt"));
      continue;
    }
    const std::string text = read_file("Error message.txt");
    EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  }
}

void worker_runs_out_of_memory() {
  std::thread worker([] { throw std::bad_alloc(); });
  worker.join();
}

TEST(RunProgram, ExceptionInAWorkerThreadEndsTheRunWithStatusOne) {
  // It cannot reach run_program's handlers: without the run's terminate
  // handler the program would abort with no word.
  test::ScratchDir dir;
  EXPECT_EXIT(run_program(worker_runs_out_of_memory), testing::ExitedWithCode(kStatusFailed), "");
  EXPECT_EQ(read_file("Error message.txt"), "  Not enough memory for this network\n");
}

// Rows shared among threads that stop the run: whatever the thread count and
// the order in which the rows finish, the one message written is that of the
// lowest stopping row, as in a run of the rows in turn, and the rows before it
// have all run.
TEST(ParallelRows, OnlyTheLowestStoppingRowSpeaks) {
  const int kRows = 40;
  for (bool console : {false, true})
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::string(console ? "console" : "fatal") + " stop, threads " + std::to_string(threads));
      test::ScratchDir dir;
      std::vector<std::atomic<int>> ran(kRows + 1);
      testing::internal::CaptureStdout();
      const int status = run_program([&] {
        parallel_rows(kRows, threads, [&](int, int row) {
          ran[row] = 1;
          if (row < 7) {
            // The rows before the stop finish late, after later rows stopped.
            std::this_thread::sleep_for(std::chrono::milliseconds(threads > 1 ? 20 : 0));
            return;
          }
          if (row % 3 == 1) {
            // A text of the row's own, gone when the row has stopped.
            const std::string own = "row" + std::to_string(row);
            const Record record = Record() << " Stopped in " << own << ": " << row;
            if (console) console_stop(record);
            fatal_stop(record);
          }
        });
      });
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(status, kStatusFailed);
      for (int row = 1; row <= 7; ++row) EXPECT_EQ(ran[row].load(), 1) << row;
      const std::string message = "  Stopped in row7:  7\n";
      if (console) {
        EXPECT_EQ(out, message);
        EXPECT_FALSE(test::file_exists("Error message.txt"));
      } else {
        EXPECT_EQ(out, "");
        EXPECT_EQ(read_file("Error message.txt"), message);
      }
    }
}

TEST(ControlMessages, AWarningThatCannotBeWrittenEndsTheRun) {
  test::ScratchDir dir;
  std::filesystem::create_directory("Control message.txt");
  IntVector covered_start(dim(1)), covered_end(dim(1));
  StationNames names(dim(1));
  testing::internal::CaptureStderr();
  EXPECT_EQ(test::run_until_end([&] { too_few_data_warning(1, covered_start, covered_end, names, 1900); }),
            kStatusFailed);
  const std::string message = "  I/O error in writing Control message.txt\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
  EXPECT_EQ(read_file("Error message.txt"), message);
  EXPECT_TRUE(std::filesystem::is_empty("Control message.txt"));
}

}  // namespace
}  // namespace homog
