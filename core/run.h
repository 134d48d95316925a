// How a run opens its files, reports, and ends.
//
// Every way a run ends goes through `end_run`, which throws `RunEnd`; the
// program entry (`run_program`) catches it and returns its status, so open
// files are flushed and closed while the stack unwinds, and a test or a fuzz
// target can run a whole stage in-process and look at what it left.
#pragma once

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "file_stream.h"
#include "records.h"

namespace homog {

// Exit statuses: 0 only after a homogenisation program's completion line (or
// the end of the screening run); every other end is 1.
inline constexpr int kStatusCompleted = 0;
inline constexpr int kStatusFailed = 1;

struct RunEnd {
  int status;
};

[[noreturn]] void end_run(int status);

// Runs a program body and returns the exit status of the way it ended. Any
// other exception (memory exhausted, a system error) ends the run with its
// message in "Error message.txt" and status 1, and so does one that cannot
// reach the body's caller (thrown in a worker thread): never an abort.
int run_program(const std::function<void()>& body);

// The entry of a program binary: the process made ready for the run (see
// sys::prepare_process), the working directory taken for this run alone, then
// run_program. A directory that another run holds ends the run at once with
// status 1 and the free-format record of kDirectoryInUse (" The working
// directory is in use by another run") on standard error, before it opens a
// file or writes a prompt.
int program_entry(const std::function<void()>& body);
inline constexpr std::string_view kDirectoryInUse = "The working directory is in use by another run";

// ---------------------------------------------------------------------- files

enum class OpenMode { read, write, append };

// Every file of the system is opened here, by a plain name in the working
// directory, and nothing waits on an open. An input file that does not exist
// or cannot be opened is not created: reading it gives end of file, as an
// empty file would. One that is there but is no regular file (a directory, a
// FIFO, a device) is unreadable: it fails at its first read. An output file
// is rewritten; a name that is there but no regular file takes no write.
InputFile open_input(std::string_view name);
OutputFile open_output(std::string_view name);
OutputFile open_append(std::string_view name);

// Test hook: called with the name and mode of every open.
using OpenObserver = std::function<void(std::string_view name, OpenMode mode)>;
void set_open_observer(OpenObserver observer);

// ------------------------------------------------------------------- messages

inline constexpr std::string_view kErrorMessageFile = "Error message.txt";
inline constexpr std::string_view kControlMessageFile = "Control message.txt";

// Rewrites "Error message.txt" with the one free-format record and ends the run.
// When that file cannot be written the record goes to standard error instead.
[[noreturn]] void fatal_stop(const Record& record);

// Appends an empty record and then the records to "Control message.txt".
// A record given as a format and items is written fixed-width. When the file
// cannot be written the run ends (status 1) with a message naming it, on
// standard error and in "Error message.txt".
struct MessageRecord {
  const RecordFormat* format = nullptr;  // null: free-format
  Record record;
};
void control_message(std::initializer_list<MessageRecord> records);
void control_message(const MessageRecord* records, int count);

// Appends the completion line of a homogenisation run to "Control message.txt".
void completion_message(std::string_view network_name);

// Writes one free-format record to standard output and ends the run.
[[noreturn]] void console_stop(const Record& record);

// Writes one free-format record to standard error and ends the run (status
// 1), touching no file: for an end met before the run may use its directory.
[[noreturn]] void standard_error_stop(const Record& record);

// A stop met while the thread holds a DeferredStops: thrown in place of the
// message and the end, with a copy of the record, so that the caller can pick
// the stop that a run of the same work in turn would have met first.
class DeferredStop {
 public:
  enum class Kind { fatal, console };
  DeferredStop(Kind kind, const Record& record);
  // Writes the message and ends the run, as fatal_stop or console_stop would
  // on this thread (so it is deferred again inside another DeferredStops).
  [[noreturn]] void carry_out() const;

 private:
  Kind kind_;
  std::vector<Item> items_;
  std::vector<std::string> texts_;  // the text items' own copies
};

// While one lives, fatal_stop and console_stop on this thread throw a
// DeferredStop instead of writing.
class DeferredStops {
 public:
  DeferredStops();
  ~DeferredStops();
  DeferredStops(const DeferredStops&) = delete;
  DeferredStops& operator=(const DeferredStops&) = delete;

 private:
  bool previous_;
};

// The file name of a station file: network name, the station number as two
// digits, the letter (may be empty) and ".txt".
std::string station_file_name(std::string_view network_name, int station, std::string_view letter);

}  // namespace homog
