// The last line of osplotm --check, as the tests expect it: the outcome of
// the run it stands for.
#pragma once

#include <string>

namespace osplotm::test {

// A run that would fail with `status` (1 or 255): the line starts so, and
// names what fails in brackets after it.
inline std::string check_failure_outcome(int status) {
  return "outcome: a run would fail with status " + std::to_string(status) + " (";
}

}  // namespace osplotm::test
