// Memory running out in the middle of a whole run: the run still ends with
// its report and status 255, the files written so far closed with their
// lines. The report itself must not need memory that is not there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cases/display_file_model.h"
#include "cases/texts.h"
#include "doubles/forwarding_file_system.h"
#include "doubles/manual_clock.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "run/run.h"
#include "support/file_tree.h"
#include "support/memory_exhaustion.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

// The host's file system, until the second output file is opened: then no
// memory is left.
class MemoryRunsOut final : public platform::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  platform::HostError status(const std::string& path, platform::EntryStatus& status) override {
    if (path.ends_with("OSPLOT2.BBS")) exhaust_memory();
    return inner().status(path, status);
  }
};

TEST(MemoryRunningOut, StillEndsWithTheReportAndKeepsTheFiles) {
  if (!address_space_is_ours) GTEST_SKIP() << "cannot limit the address space here";
  ScratchDir directory;
  ScratchDir outside;
  const std::string source = "@CLS@ one\r\nline\r\n@PAUSE@\r\n@CLS@ two\r\nline\r\n@PAUSE@\r\n";
  write_tree(directory.path(),
             {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", source}, {"OUT/", ""}});
  const std::filesystem::path output_path = outside / "stdout";

  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int input = ::open("/dev/null", O_RDONLY);
    const int output = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || output < 0 || ::chdir(directory.path().c_str()) != 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    platform::ManualClock clock(60'000);
    platform::set_clock(&clock);
    MemoryRunsOut files(platform::file_system());
    platform::set_file_system(&files);
    ::_exit(run_program());
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 255);
  const std::string output = read_file(output_path);
  EXPECT_NE(output.find("\r\n" + texts::out_of_memory + texts::in_module_at_address),
            std::string::npos)
      << output.substr(output.size() > 100 ? output.size() - 100 : 0);
  EXPECT_EQ(directory.read("OUT/OSPLOT1.BBS"), expected_split(source).files.at(0));
  EXPECT_EQ(directory.read("GRAPHS.BBS"), source);
}

}  // namespace
}  // namespace osplotm::test
