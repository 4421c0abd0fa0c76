// osplotm --check: the run short of writing. Its steps are the run's, each
// open checked by the open's own rules and the host's answer for this user,
// and the copy loop the split's; nothing is written, created or removed,
// and no panel is drawn. The plan goes to standard output.
#pragma once

#include <string>

namespace osplotm {

// The plan, the warnings and the diagnostic a run would end with, as the
// check prints them, and last the outcome line; the exit status is its
// class: 0 a run would succeed with no warning, 1 it would succeed with
// warnings, 2 it would fail (the outcome line says with which status).
struct CheckResult {
  int status = 0;
  std::string text;
};
CheckResult check_run();

// The warnings about the source the run just split, from what the split
// recorded, kept for standard error.
void tell_split_warnings();

}  // namespace osplotm
