// The applicable-period search of a station series.
#include <algorithm>

#include "period_search.h"
#include "run.h"

namespace homog {

namespace {

int valid_in_year(const MonthFlags& flags, int s, int y) {
  int v = 0;
  for (int m = 1; m <= 12; ++m) v += flags(s, y, m) == kFlagValidOutside;
  return v;
}

}  // namespace

void applicable_period(int s, int year_count, const MonthFlags& month_flags, const Tuning& t,
                       const StationName& station_name, const PeriodWarning& warning,
                       IntVector& station_quality, IntVector& period_start, IntVector& period_end,
                       const std::function<void(int first, int last)>& on_accept) {
  const int span = t.min_period_span;
  auto v = [&](int y) { return valid_in_year(month_flags, s, y); };

  int N = 0;  // first and last year index holding a valid month
  int M = 0;
  for (int y = 1; y <= year_count; ++y) {
    if (v(y) > 0) {
      if (N == 0) N = y;
      M = y;
    }
  }

  bool accepted = false;
  // Waiting candidates, last in first out; the search holds at most one.
  int stack_first[8];
  int stack_last[8];
  int depth = 0;
  auto pop = [&]() {
    if (depth == 0) return false;
    --depth;
    N = stack_first[depth];
    M = stack_last[depth];
    return true;
  };

  enum class Step { front_trim, back_trim, coverage, fail, done };
  Step step = (N == 0 || M - N < span) ? Step::done : Step::front_trim;
  while (step != Step::done) {
    switch (step) {
      case Step::front_trim: {
        // The first k + 1 years (k = 0..19) must hold at least 3k + 4 valid months.
        for (bool again = true; again;) {
          again = false;
          int c = 0;
          for (int y = N; y <= std::min(N + 19, M); ++y) {
            c += v(y);
            if (c < 3 * (y - N) + 4) {
              ++N;
              again = true;
              break;
            }
          }
        }
        step = M - N < span ? Step::fail : Step::back_trim;
        break;
      }
      case Step::back_trim: {
        for (bool again = true; again;) {
          again = false;
          int c = 0;
          for (int y = M; y >= std::max(N, M - 19); --y) {
            c += v(y);
            if (c < 3 * (M - y) + 4) {
              --M;
              again = true;
              break;
            }
          }
        }
        step = M - N < span ? Step::fail : Step::coverage;
        break;
      }
      case Step::coverage: {
        int total = 0;
        int per_month[13] = {};
        for (int y = N; y <= M; ++y)
          for (int m = 1; m <= 12; ++m)
            if (month_flags(s, y, m) == kFlagValidOutside) {
              ++total;
              ++per_month[m];
            }
        const int least = *std::min_element(per_month + 1, per_month + 13);
        if (total < t.total_count_min || least < t.month_count_min) {
          step = Step::fail;
          break;
        }
        // Long gap: the latest 30 years holding at most 59 valid months split
        // the candidate; the earlier part waits, sharing 8 years with the later.
        if (M - N >= 30) {
          int o = M - 29;
          while (o >= N) {
            int c = 0;
            for (int y = o; y <= o + 29; ++y) c += v(y);
            if (c <= 59) break;
            --o;
          }
          if (o >= N) {
            HOMOG_CHECK(depth < 8);
            stack_first[depth] = N;
            stack_last[depth] = o + 18;
            ++depth;
            N = o + 11;
            step = Step::front_trim;
            break;
          }
        }
        // Accept. A second acceptable candidate only raises the warning.
        if (accepted) {
          control_message({{nullptr, Record() << warning.first_text << warning.second_text << s},
                           {&station_name_format(), Record() << name_text(station_name)}});
          step = Step::done;
          break;
        }
        period_start(s) = N;
        period_end(s) = M;
        int grade = 10;
        if (total < t.total_count_q2 || least < t.month_count_q2)
          grade = 2;
        else if (total < t.total_count_q4 || least < t.month_count_q4)
          grade = 4;
        station_quality(s) = grade;
        accepted = true;
        on_accept(N, M);
        // A popped candidate has passed its front trim already.
        step = pop() ? Step::back_trim : Step::done;
        break;
      }
      case Step::fail:
        step = pop() ? Step::back_trim : Step::done;
        break;
      case Step::done:
        break;
    }
  }
  if (!accepted) {
    station_quality(s) = 0;
    period_start(s) = year_count;
    period_end(s) = 0;
  }
}

}  // namespace homog
