// Run ends, file opening and the two message files.
#include "run.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <utility>

#include "check.h"

namespace homog {

void check_failure(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "internal check failed: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

void end_run(int status) { throw RunEnd{status}; }

int run_program(const std::function<void()>& body) {
  try {
    body();
  } catch (const RunEnd& end) {
    std::cout.flush();
    return end.status;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "not enough memory for this network\n");
    return kStatusFailed;
  }
  std::cout.flush();
  return kStatusCompleted;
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

std::ifstream open_input(std::string_view name) {
  observe(name, OpenMode::read);
  return std::ifstream(std::string(name), std::ios::in | std::ios::binary);
}

std::ofstream open_output(std::string_view name) {
  observe(name, OpenMode::write);
  return std::ofstream(std::string(name), std::ios::out | std::ios::trunc | std::ios::binary);
}

std::ofstream open_append(std::string_view name) {
  observe(name, OpenMode::append);
  return std::ofstream(std::string(name), std::ios::out | std::ios::app | std::ios::binary);
}

void fatal_stop(const Record& record) {
  {
    std::ofstream out = open_output(kErrorMessageFile);
    write_free(out, record);
  }
  end_run(kStatusFailed);
}

void control_message(const MessageRecord* records, int count) {
  std::ofstream out = open_append(kControlMessageFile);
  out << '\n';
  for (int i = 0; i < count; ++i) {
    if (records[i].format)
      write_record(out, *records[i].format, records[i].record);
    else
      write_free(out, records[i].record);
  }
}

void control_message(std::initializer_list<MessageRecord> records) {
  control_message(records.begin(), static_cast<int>(records.size()));
}

void console_stop(const Record& record) {
  write_free(std::cout, record);
  std::cout.flush();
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
