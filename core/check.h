// Internal consistency checks: conditions that no input can produce.
#pragma once

namespace homog {

[[noreturn]] void check_failure(const char* condition, const char* file, int line);

}  // namespace homog

// Always evaluated, in every build type; a failure aborts with the condition.
#define HOMOG_CHECK(condition) \
  ((condition) ? (void)0 : ::homog::check_failure(#condition, __FILE__, __LINE__))
