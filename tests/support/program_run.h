// Running the built program in a directory of its own, without a terminal:
// no controlling terminal, standard input /dev/null, standard output into a
// file. A run that splits sits through its 5-second wait here, with no key
// to end it: only the tests whose subject that is run one (elsewhere
// run_ending_the_wait, support/terminal_run.h, ends it by a key).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace osplotm::test {

struct ProgramRun {
  int status = -1;     // the exit status, or -1 when a signal ended it
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
};

// Where the program's standard output goes: a file (read back into
// ProgramRun::output), a device that is always full, or nowhere (closed).
enum class OutputTo { file, full_device, closed };

// Who runs it: the test's own user, or (from root, as setpriv --reuid=65534
// --regid=65534 --clear-groups does) the user nobody of no group but its own.
enum class RunAs { this_user, nobody };
inline constexpr uid_t nobody_id = 65534;

// The program runs with `arguments` after its name (none by default), as
// `run_as`; `in_child`, when given, runs in the child just before the
// program starts (to lower a limit, say).
inline ProgramRun run_without_terminal(const std::filesystem::path& directory,
                                       const std::vector<std::string>& arguments = {},
                                       OutputTo output_to = OutputTo::file,
                                       void (*in_child)() = nullptr,
                                       RunAs run_as = RunAs::this_user) {
  const std::filesystem::path output_path =
      directory.parent_path() / (directory.filename().string() + ".stdout");
  const std::filesystem::path errors_path =
      directory.parent_path() / (directory.filename().string() + ".stderr");
  std::vector<char*> argv{const_cast<char*>(OSPLOTM_BINARY)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    const int input = ::open("/dev/null", O_RDONLY);
    const int output = output_to == OutputTo::full_device
                           ? ::open("/dev/full", O_WRONLY)
                           : ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (run_as == RunAs::nobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobody_id) != 0 || ::setuid(nobody_id) != 0)) {
      ::_exit(126);
    }
    if (input < 0 || output < 0 || errors < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    if (output_to == OutputTo::closed) ::close(STDOUT_FILENO);
    if (in_child != nullptr) in_child();
    ::execv(OSPLOTM_BINARY, argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  while (::waitpid(child, &wait_status, 0) < 0) {
  }
  ProgramRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  if (output_to == OutputTo::file) run.output = read_file(output_path);
  run.errors = read_file(errors_path);
  std::filesystem::remove(output_path);
  std::filesystem::remove(errors_path);
  return run;
}

}  // namespace osplotm::test
