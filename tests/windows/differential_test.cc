// The Windows program beside the Linux one: every run of the end-to-end
// tables, made by the Linux osplotm and by osplotm.exe under Wine, each in
// a fresh copy of the run's tree with standard output into a file. The exit
// status, standard output and every file of the tree must be byte for byte
// the same, OSPLOTM.ERR but for its time and date.
//
// Wine keeps a C: of its own for Windows' files and gives the host's "/"
// the drive Z:, so the Windows run's configuration writes an absolute name's
// drive as Z: where the Linux run's writes C:; nothing else differs.
//
// Run by the windows test preset (see CMakeLists.txt), which says where the
// Windows program, the Wine runner and the prefix are:
// OSPLOTM_WINDOWS_BINARY, OSPLOTM_WINE_RUN, OSPLOTM_WINEPREFIX.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "failing_runs.h"
#include "file_tree.h"
#include "scratch_dir.h"
#include "successful_runs.h"

namespace osplotm::testing {
namespace {

namespace fs = std::filesystem;

struct Scenario {
  std::string name;
  FileTree setup;
  const char* read_only = nullptr;
  friend void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
};

std::vector<Scenario> every_scenario() {
  std::vector<Scenario> scenarios;
  for (const auto& run : successful::runs()) {
    scenarios.push_back({std::string("Successful") + run.name, run.setup});
  }
  for (const auto& run : failing::runs()) {
    scenarios.push_back({std::string("Failing") + run.name, run.setup, run.read_only});
  }
  return scenarios;
}

// The same configuration for the Windows run: a line that starts with the
// drive C: starts with Z: instead.
std::string for_windows(const std::string& configuration) {
  static const std::regex drive_c(R"((^|\r\n?)[Cc]:)");
  return std::regex_replace(configuration, drive_c, "$1Z:");
}

std::string required_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set: run through the windows preset");
  }
  return value;
}

struct Started {
  pid_t child;
  fs::path output;
};

// Starts `program` in `directory`, without a controlling terminal, standard
// input /dev/null, standard output into a file beside the directory.
Started start(const std::vector<std::string>& program, const fs::path& directory) {
  const fs::path output = directory.parent_path() / (directory.filename().string() + ".stdout");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    const int input = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = ::open("/dev/null", O_WRONLY);
    if (input < 0 || out < 0 || errors < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : program)
      arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  return {child, output};
}

struct Finished {
  int status = -1;
  std::string output;
};

Finished finish(const Started& started) {
  int wait_status = 0;
  while (::waitpid(started.child, &wait_status, 0) < 0) {
  }
  Finished finished;
  finished.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  finished.output = read_file(started.output);
  fs::remove(started.output);
  return finished;
}

// The log with its time and date lines masked: the one thing the clock of
// each run decides.
std::string without_time_and_date(const std::string& log) {
  static const std::regex stamp(R"(Time: \d\d:\d\d:\d\d    Date: \d\d-\d\d-\d{4})");
  return std::regex_replace(log, stamp, "Time: hh:mm:ss    Date: mm-dd-yyyy");
}

class HostsAgree : public ::testing::TestWithParam<Scenario> {
 protected:
  ScratchDir scratch_;
};

TEST_P(HostsAgree, StatusOutputAndEveryFileAreTheSame) {
  const Scenario& scenario = GetParam();
  const std::string windows_binary = required_environment("OSPLOTM_WINDOWS_BINARY");
  const std::string wine_run = required_environment("OSPLOTM_WINE_RUN");
  required_environment("OSPLOTM_WINEPREFIX");

  const fs::path linux_tree = scratch_ / "linux";
  const fs::path windows_tree = scratch_ / "windows";
  FileTree windows_setup = scenario.setup;
  if (windows_setup.contains("OSPLOTM.CFG")) {
    windows_setup["OSPLOTM.CFG"] = for_windows(windows_setup["OSPLOTM.CFG"]);
  }
  fs::create_directories(linux_tree);
  fs::create_directories(windows_tree);
  write_tree(linux_tree, scenario.setup);
  write_tree(windows_tree, windows_setup);
  if (scenario.read_only) {
    make_read_only(linux_tree / scenario.read_only);
    make_read_only(windows_tree / scenario.read_only);
  }

  // Both at once: each may pay the 5-second wait.
  const Started linux_started = start({OSPLOTM_BINARY}, linux_tree);
  const Started windows_started = start({wine_run, windows_binary}, windows_tree);
  const Finished on_linux = finish(linux_started);
  const Finished on_windows = finish(windows_started);

  EXPECT_EQ(on_windows.status, on_linux.status);
  EXPECT_EQ(on_windows.output, on_linux.output);
  FileTree linux_files = read_tree(linux_tree);
  FileTree windows_files = read_tree(windows_tree);
  for (FileTree* files : {&linux_files, &windows_files}) {
    if (files->contains("OSPLOTM.ERR")) {
      (*files)["OSPLOTM.ERR"] = without_time_and_date(files->at("OSPLOTM.ERR"));
    }
  }
  if (windows_files.contains("OSPLOTM.CFG") && linux_files.contains("OSPLOTM.CFG")) {
    EXPECT_EQ(windows_files["OSPLOTM.CFG"], windows_setup["OSPLOTM.CFG"]);
    windows_files["OSPLOTM.CFG"] = linux_files["OSPLOTM.CFG"];
  }
  EXPECT_EQ(windows_files, linux_files);
}

INSTANTIATE_TEST_SUITE_P(EndToEndTable, HostsAgree, ::testing::ValuesIn(every_scenario()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace osplotm::testing
