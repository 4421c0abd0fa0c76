// osplotm --check: the configuration and the source read as a run reads
// them, and the plan printed on standard output; nothing is written,
// created or removed, and no panel is drawn.
#pragma once

#include <string>

namespace osplotm {

// The plan, the warnings and the diagnostic a run would end with, as the
// check prints them; the exit status is 0 when a run would succeed with no
// warning, 1 otherwise.
struct CheckResult {
  int status = 0;
  std::string text;
};
CheckResult check_run();

// The warnings about the source the run just split, from what the split
// recorded, kept for standard error.
void tell_split_warnings();

}  // namespace osplotm
