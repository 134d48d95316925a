// The final correction loop of the temperature pipelines: the correction pass
// with its significance test runs until no break fails, with some of the
// failing breaks removed before each repetition.
#include "core.h"

namespace homog {

// Every repetition removes at least one break, so the loop ends after at most
// as many repetitions as the network has breaks.
void final_correction_loop(int& anova_mode, int failed_mode, const CorrectionPass& correction_pass,
                           const std::function<void()>& remove_failing_breaks) {
  anova_mode = kAnovaEvaluation;
  for (;;) {
    correction_pass(anova_mode);
    if (anova_mode != failed_mode) return;
    remove_failing_breaks();
    anova_mode = kAnovaFailed;  // the mode of a re-run after a removal
  }
}

}  // namespace homog
