// Run ends, file opening and the two message files.
#include "run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <utility>

#include "check.h"
#include "system_calls.h"

namespace homog {

void check_failure(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "internal check failed: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

void end_run(int status) { throw RunEnd{status}; }

namespace {

// Rewrites "Error message.txt" with the one free-format record; false when the
// file cannot be opened, written or closed (a directory of that name, a
// read-only folder, a full disk).
bool write_error_file(const Record& record) {
  OutputFile out = open_output(kErrorMessageFile);
  if (!out.is_open()) return false;
  const bool written = write_free(out, record);
  out.close();
  return written && !out.fail();
}

void write_standard_error(const Record& record) {
  write_free(std::cerr, record);
  std::cerr.flush();
}

// The message of a failed run: into "Error message.txt" and, when that cannot
// be written or the caller asks for it, to standard error (with a note when
// the file could not be written). Never throws: it also serves when memory has
// run out, and falls back to a plain line then.
void report_failure(const Record& record, bool to_standard_error = false) noexcept {
  try {
    if (to_standard_error) write_standard_error(record);
    if (write_error_file(record)) return;
    if (!to_standard_error) write_standard_error(record);
    write_standard_error(Record() << " The message could not be written to " << kErrorMessageFile);
  } catch (...) {
    std::fputs(" The run failed; its message could not be written\n", stderr);
  }
}

// The message for an exception that no routine of the run expects; `text`
// keeps the exception's own text for the record.
Record unexpected_end_message(const std::exception_ptr& failure, std::string& text) noexcept {
  const Record unexpected = Record() << " The run stopped on an unexpected error";
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return Record() << " Not enough memory for this network";
  } catch (const std::exception& e) {
    try {
      text = e.what();
    } catch (...) {
      return unexpected;
    }
    return Record() << " The run stopped on an unexpected error: " << text;
  } catch (...) {
  }
  return unexpected;
}

// An exception that cannot reach `run_program` (thrown in a worker thread or
// through a function that may not throw) ends the run here, with its message
// and status 1 instead of an abort.
[[noreturn]] void terminate_run() noexcept {
  std::string text;
  report_failure(unexpected_end_message(std::current_exception(), text));
  std::_Exit(kStatusFailed);
}

}  // namespace

int run_program(const std::function<void()>& body) {
  const std::terminate_handler previous = std::set_terminate(terminate_run);
  int status = kStatusCompleted;
  try {
    body();
  } catch (const RunEnd& end) {
    status = end.status;
  } catch (...) {
    std::string text;
    report_failure(unexpected_end_message(std::current_exception(), text));
    status = kStatusFailed;
  }
  std::cout.flush();
  std::set_terminate(previous);
  return status;
}

int program_entry(const std::function<void()>& body) {
  sys::prepare_process();
  if (sys::lock_working_directory() == sys::DirectoryLock::taken) {
    write_standard_error(Record() << kDirectoryInUse);
    return kStatusFailed;
  }
  return run_program(body);
}

namespace {

OpenObserver g_open_observer;

void check_plain_name(std::string_view name) {
  // Names are made from the dialogue's network name and station numbers; the
  // dialogue refuses separators, so a name with one here is a programming error.
  HOMOG_CHECK(!name.empty());
  for (char c : name) HOMOG_CHECK(c != '/' && c != '\\' && c != '\0');
}

void observe(std::string_view name, OpenMode mode) {
  check_plain_name(name);
  if (g_open_observer) g_open_observer(name, mode);
}

}  // namespace

void set_open_observer(OpenObserver observer) { g_open_observer = std::move(observer); }

InputFile open_input(std::string_view name) {
  observe(name, OpenMode::read);
  const sys::OpenedFile file = sys::open_file(std::string(name), sys::Access::read);
  return InputFile(file.descriptor, file.irregular);
}

OutputFile open_output(std::string_view name) {
  observe(name, OpenMode::write);
  return OutputFile(sys::open_file(std::string(name), sys::Access::write).descriptor);
}

OutputFile open_append(std::string_view name) {
  observe(name, OpenMode::append);
  return OutputFile(sys::open_file(std::string(name), sys::Access::append).descriptor);
}

namespace {

thread_local bool t_stops_deferred = false;

}  // namespace

DeferredStops::DeferredStops() : previous_(t_stops_deferred) { t_stops_deferred = true; }
DeferredStops::~DeferredStops() { t_stops_deferred = previous_; }

DeferredStop::DeferredStop(Kind kind, const Record& record) : kind_(kind) {
  texts_.reserve(static_cast<std::size_t>(record.size()));
  for (int i = 0; i < record.size(); ++i) {
    items_.push_back(record[i]);
    texts_.emplace_back(record[i].kind == Item::Kind::text ? record[i].text() : std::string_view());
  }
}

void DeferredStop::carry_out() const {
  Record record;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    switch (items_[i].kind) {
      case Item::Kind::integer: record << items_[i].integer; break;
      case Item::Kind::real: record << items_[i].real; break;
      case Item::Kind::text: record << std::string_view(texts_[i]); break;
    }
  }
  if (kind_ == Kind::console) console_stop(record);
  fatal_stop(record);
}

void fatal_stop(const Record& record) {
  if (t_stops_deferred) throw DeferredStop(DeferredStop::Kind::fatal, record);
  report_failure(record);
  end_run(kStatusFailed);
}

void control_message(const MessageRecord* records, int count) {
  // Warnings and the completion line must not be lost unseen: a run whose
  // control messages cannot be written fails, with the reason on standard
  // error and, where it can be written, in "Error message.txt".
  OutputFile out = open_append(kControlMessageFile);
  bool written = out.is_open() && static_cast<bool>(out << '\n');
  for (int i = 0; i < count && written; ++i)
    written = records[i].format ? write_record(out, *records[i].format, records[i].record)
                                : write_free(out, records[i].record);
  if (out.is_open()) out.close();
  if (written && !out.fail()) return;
  report_failure(Record() << " I/O error in writing " << kControlMessageFile, true);
  end_run(kStatusFailed);
}

void control_message(std::initializer_list<MessageRecord> records) {
  control_message(records.begin(), static_cast<int>(records.size()));
}

void console_stop(const Record& record) {
  if (t_stops_deferred) throw DeferredStop(DeferredStop::Kind::console, record);
  write_free(std::cout, record);
  std::cout.flush();
  end_run(kStatusFailed);
}

void standard_error_stop(const Record& record) {
  write_standard_error(record);
  end_run(kStatusFailed);
}

std::string station_file_name(std::string_view network_name, int station, std::string_view letter) {
  HOMOG_CHECK(station >= 1 && station <= 99);
  std::string name(network_name);
  name += static_cast<char>('0' + station / 10);
  name += static_cast<char>('0' + station % 10);
  name += letter;
  name += ".txt";
  return name;
}

}  // namespace homog
