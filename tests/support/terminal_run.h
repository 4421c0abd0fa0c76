// Running the built program on a pseudo-terminal of its own, as a sysop
// would at the console: the terminal is its screen and its keyboard.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_process.h"
#include "support/scratch_dir.h"

namespace osplotm::test {

struct TerminalRun {
  int status = -1;
  std::string output;      // everything sent to the terminal
  std::string until_wait;  // what it had been sent when the fourth beep came
  std::string errors;      // standard error, when it went into a file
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

// When `end_the_wait`, a key is typed as soon as the four beeps of a
// successful run have come, and again every 100 ms until the program has
// ended: a key typed before the wait began does not count.
inline TerminalRun finish_on_terminal(PtyProcess& program, bool end_the_wait) {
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

// Runs the program in `directory`, standard input /dev/null, the wait
// ended by a key when `end_the_wait`. The terminal has `rows` and
// `columns`.
inline TerminalRun run_on_terminal(const std::filesystem::path& directory, bool end_the_wait,
                                   int rows = 25, int columns = 80) {
  PtyProcess program({OSPLOTM_BINARY}, {directory, true, rows, columns});
  return finish_on_terminal(program, end_the_wait);
}

// A run that would sit through the 5-second wait without a terminal, on one
// whose key ends it: `arguments` after the program's name, standard input
// /dev/null, standard error into a file (TerminalRun::errors) beside
// `directory`.
inline TerminalRun run_ending_the_wait(const std::filesystem::path& directory,
                                       const std::vector<std::string>& arguments = {}) {
  const std::filesystem::path errors_path =
      directory.parent_path() / (directory.filename().string() + ".stderr");
  std::vector<std::string> argv{OSPLOTM_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  PtyProcess program(
      [&] {
        const int errors = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0) return 126;
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        return 127;
      },
      {directory, true});
  TerminalRun run = finish_on_terminal(program, true);
  run.errors = read_file(errors_path);
  std::filesystem::remove(errors_path);
  return run;
}

}  // namespace osplotm::test
