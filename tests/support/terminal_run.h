// Running the built program on a pseudo-terminal of its own, as a sysop
// would at the console: the terminal is its screen and its keyboard.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "support/pty_process.h"

namespace osplotm::test {

struct TerminalRun {
  int status = -1;
  std::string output;      // everything sent to the terminal
  std::string until_wait;  // what it had been sent when the fourth beep came
  bool reached_wait = false;
};

inline std::size_t bells_in(const std::string& output) {
  return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\a'));
}

// Whether the child has ended, without collecting its status.
inline bool has_ended(pid_t child) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

// Runs the program in `directory`, standard input /dev/null. When
// `end_the_wait`, a key is typed as soon as the four beeps of a successful
// run have come, and again every 100 ms until the program has ended: a key
// typed before the wait began does not count. The terminal has `rows` and
// `columns`.
inline TerminalRun run_on_terminal(const std::filesystem::path& directory, bool end_the_wait,
                                   int rows = 25, int columns = 80) {
  PtyProcess program({OSPLOTM_BINARY}, {directory, true, rows, columns});
  TerminalRun run;
  if (end_the_wait) {
    run.reached_wait = program.read_until(
        [](const std::string& output) { return bells_in(output) >= 4; }, std::chrono::seconds(20));
    run.until_wait = program.output();
    if (run.reached_wait) {
      ::usleep(5000);
      const auto never = [](const std::string&) { return false; };
      for (int attempt = 0; attempt < 100 && !has_ended(program.pid()); ++attempt) {
        program.send("x");
        program.read_until(never, std::chrono::milliseconds(100));
      }
    }
  }
  run.status = program.wait();
  run.output = program.output();
  return run;
}

}  // namespace osplotm::test
