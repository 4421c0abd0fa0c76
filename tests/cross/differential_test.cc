// A Linux cross build's program beside the build machine's: every run of
// the end-to-end tables, made by this build's osplotm and by the cross
// build's under qemu-user, each in a fresh copy of the run's tree with
// standard input /dev/null and standard output and standard error into
// files. The exit status, standard output, standard error and every file
// of the tree must be byte for byte the same, once each tree's own path
// (the host's spelling and the DOS one) is written as one name, and
// OSPLOTM.ERR but for its time and date.
//
// Run by the cross build's tests (see CMakeLists.txt), which say how to
// start its program: OSPLOTM_CROSS_BINARY, a script that runs it in the
// emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "cases/failing_runs.h"
#include "cases/successful_runs.h"
#include "support/file_tree.h"
#include "support/log_stamp.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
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

std::string cross_binary() {
  const char* value = std::getenv("OSPLOTM_CROSS_BINARY");
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error("OSPLOTM_CROSS_BINARY is not set: run through a cross build's tests");
  }
  return value;
}

// What a run leaves: its status, its two streams and its tree, each with
// the tree's path written "TREE".
struct Finished {
  int status = -1;
  std::string output;
  std::string errors;
  FileTree files;
};

struct Started {
  pid_t child;
  fs::path tree;
};

Started start(const std::string& program, const fs::path& tree) {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    const int input = ::open("/dev/null", O_RDONLY);
    const int out = ::open((tree.string() + ".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors =
        ::open((tree.string() + ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || out < 0 || errors < 0 || ::chdir(tree.c_str()) != 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return {child, tree};
}

// The tree's path as the host spells it ("/tmp/x/HERE") and as a diagnostic
// spells it, in DOS form on drive C: ("C:\TMP\X\HERE").
std::string with_tree_named(std::string text, const fs::path& tree) {
  std::string dos = "C:";
  for (const auto& part : tree.relative_path()) {
    dos += '\\';
    for (const char c : part.string())
      dos += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (const std::string& path : {tree.string(), dos}) {
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) {
      text.replace(at, path.size(), "TREE");
    }
  }
  return text;
}

Finished finish(const Started& started) {
  int wait_status = 0;
  while (::waitpid(started.child, &wait_status, 0) < 0) {
  }
  Finished finished;
  finished.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  const fs::path output = started.tree.string() + ".stdout";
  const fs::path errors = started.tree.string() + ".stderr";
  finished.output = with_tree_named(read_file(output), started.tree);
  finished.errors = with_tree_named(read_file(errors), started.tree);
  fs::remove(output);
  fs::remove(errors);
  for (auto& [name, bytes] : read_tree(started.tree)) {
    bytes = with_tree_named(bytes, started.tree);
    finished.files[name] = name == "OSPLOTM.ERR" ? without_time_and_date(bytes) : bytes;
  }
  return finished;
}

class MachinesAgree : public ::testing::TestWithParam<Scenario> {
 protected:
  ScratchDir scratch_;
};

TEST_P(MachinesAgree, StatusStreamsAndEveryFileAreTheSame) {
  const Scenario& scenario = GetParam();
  const std::string cross = cross_binary();
  const fs::path here_tree = scratch_ / "HERE";
  const fs::path cross_tree = scratch_ / "CROSS";
  for (const fs::path& tree : {here_tree, cross_tree}) {
    fs::create_directories(tree);
    write_tree(tree, scenario.setup);
    if (scenario.read_only) make_read_only(tree / scenario.read_only);
  }

  // Both at once: each may pay the 5-second wait.
  const Started here_started = start(OSPLOTM_BINARY, here_tree);
  const Started cross_started = start(cross, cross_tree);
  const Finished here = finish(here_started);
  const Finished there = finish(cross_started);

  EXPECT_EQ(there.status, here.status);
  EXPECT_EQ(there.output, here.output);
  EXPECT_EQ(there.errors, here.errors);
  EXPECT_EQ(there.files, here.files);
  EXPECT_NE(here.status, 127) << "the program did not start";
}

INSTANTIATE_TEST_SUITE_P(EndToEndTable, MachinesAgree, ::testing::ValuesIn(every_scenario()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace osplotm::test
