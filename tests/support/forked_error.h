// The run-time error of an operation run in a forked child, for conditions
// that would spoil the test process (a lowered limit, a removed working
// directory). POSIX hosts only.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include "support/channel_test_support.h"

namespace osplotm::test {

// The number of the run-time error that `operation` raises in the child
// (0 when none); -1 when the child ended some other way.
template <typename Operation>
int error_in_child(Operation&& operation) {
  const pid_t child = ::fork();
  if (child == 0) {
    int number = 0;
    try {
      number = error_of(operation);
    } catch (...) {
      ::_exit(254);
    }
    ::_exit(number);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  const int code = WEXITSTATUS(status);
  return code == 254 ? -1 : code;
}

}  // namespace osplotm::test
