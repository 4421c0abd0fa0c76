// The whole run (run_program, as main calls it) in a forked child, in a run
// directory of its own, with no terminal: standard input /dev/null,
// standard output and standard error into files. The child's file system is
// the host's behind a FaultyFileSystem, so a test can make the N-th call of
// a kind fail, and behind a ledger that notes, per host file, the bytes the
// host took. The child's clock stands at midnight, 1 January 2000, and
// jumps ahead at every reading, so the 5-second wait of a successful run
// costs no time.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>

#include "doubles/faulty_file_system.h"
#include "doubles/forwarding_file_system.h"
#include "doubles/manual_clock.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "run/run.h"
#include "support/scratch_dir.h"

namespace osplotm::test {

// Passes every call on; notes the bytes each write to a host file got in.
class WriteLedger final : public platform::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  std::map<std::string, std::size_t> taken;  // host path -> bytes taken

  platform::HostError open(const std::string& path, platform::OpenMode mode, int& handle) override {
    const platform::HostError failure = inner().open(path, mode, handle);
    if (failure == 0) paths_[handle] = path;
    return failure;
  }
  platform::HostError write(int handle, const char* bytes, std::size_t count,
                            std::size_t& got_in) override {
    const platform::HostError failure = inner().write(handle, bytes, count, got_in);
    taken[paths_[handle]] += got_in;
    return failure;
  }
  platform::HostError write_gathered(int handle, std::span<const char> first,
                                     std::span<const char> second, std::size_t& got_in) override {
    const platform::HostError failure = inner().write_gathered(handle, first, second, got_in);
    taken[paths_[handle]] += got_in;
    return failure;
  }
  platform::HostError close(int handle) override {
    paths_.erase(handle);
    return inner().close(handle);
  }

 private:
  std::map<int, std::string> paths_;
};

struct ChildRun {
  int status = -1;     // the exit status; -1 when the child did not exit
  std::string output;  // its standard output
  std::string errors;  // its standard error
  bool fault_met = false;
  std::array<int, platform::file_system_calls> calls{};  // by FileSystemCall
  std::map<std::string, std::size_t> taken;              // host path -> bytes the host took
};

using FaultArrangement = std::function<void(platform::FaultyFileSystem&)>;

inline ChildRun run_program_in_child(const std::filesystem::path& directory,
                                     const FaultArrangement& arrange) {
  ScratchDir outside;  // for the child's standard output, away from its files
  const std::filesystem::path output_path = outside / "stdout";
  const std::filesystem::path report_path = outside / "report";
  const std::filesystem::path errors_path = outside / "stderr";
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();  // no controlling terminal: no keyboard
    const int input = ::open("/dev/null", O_RDONLY);
    const int output = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || output < 0 || errors < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    platform::ManualClock clock(60'000);
    platform::set_clock(&clock);
    platform::FaultyFileSystem faulty(platform::file_system());
    WriteLedger ledger(faulty);
    arrange(faulty);
    platform::set_file_system(&ledger);
    const int status = run_program();
    platform::set_file_system(nullptr);

    // What the parent cannot see from outside: the fault, the calls, the
    // bytes the host took.
    std::FILE* report = std::fopen(report_path.c_str(), "w");
    if (report == nullptr) ::_exit(125);
    std::fprintf(report, "%d\n", faulty.fault_met() ? 1 : 0);
    for (std::size_t call = 0; call < platform::file_system_calls; ++call) {
      std::fprintf(report, "%d\n", faulty.calls(static_cast<platform::FileSystemCall>(call)));
    }
    for (const auto& [path, bytes] : ledger.taken)
      std::fprintf(report, "%zu %s\n", bytes, path.c_str());
    std::fclose(report);
    ::_exit(status);
  }
  int wait_status = 0;
  while (::waitpid(child, &wait_status, 0) < 0) {
  }
  ChildRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  run.output = read_file(output_path);
  run.errors = read_file(errors_path);
  if (std::filesystem::exists(report_path)) {
    std::istringstream report(read_file(report_path));
    report >> run.fault_met;
    for (int& count : run.calls) report >> count;
    std::size_t bytes = 0;
    std::string path;
    while (report >> bytes && std::getline(report >> std::ws, path)) {
      run.taken[std::filesystem::weakly_canonical(path).string()] = bytes;
    }
  }
  return run;
}

}  // namespace osplotm::test
