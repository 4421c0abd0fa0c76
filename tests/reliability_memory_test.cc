// Memory running out in the middle of a whole run: the run still ends with
// its report and status 255, the files written so far closed with their
// lines. The report itself must not need memory that is not there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "display_file_model.h"
#include "file_tree.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/manual_clock.h"
#include "run/run.h"
#include "scratch_dir.h"

namespace osplotm::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_is_ours = false;  // the sanitizer reserves it
#else
constexpr bool address_space_is_ours = true;
#endif

// Takes every byte of memory the process may still have (the child that does
// this ends soon after).
void exhaust_memory() {
  std::size_t pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64 << 20);
  const rlimit address_space{limit, limit};
  if (pages == 0 || ::setrlimit(RLIMIT_AS, &address_space) != 0) ::_exit(253);
  void* chain = nullptr;
  for (const std::size_t size : {std::size_t{1} << 20, std::size_t{4096}, sizeof(void*) * 2}) {
    while (void* block = ::operator new(size, std::nothrow)) {
      *static_cast<void**>(block) = chain;
      chain = block;
    }
  }
}

// The host's file system, until the second output file is opened: then no
// memory is left.
class MemoryRunsOut final : public platform::FileSystem {
 public:
  explicit MemoryRunsOut(platform::FileSystem& inner) : inner_(inner) {}
  platform::HostError working_directory(std::string& path) override {
    return inner_.working_directory(path);
  }
  platform::HostError list_directory(const std::string& directory,
                                     std::vector<std::string>& names) override {
    return inner_.list_directory(directory, names);
  }
  platform::HostError status(const std::string& path, platform::EntryStatus& status) override {
    if (path.ends_with("OSPLOT2.BBS")) exhaust_memory();

    return inner_.status(path, status);
  }
  platform::HostError open(const std::string& path, platform::OpenMode mode, int& handle) override {
    return inner_.open(path, mode, handle);
  }
  platform::HostError file_status(int handle, platform::EntryStatus& status) override {
    return inner_.file_status(handle, status);
  }
  platform::HostError read(int handle, char* into, std::size_t count, std::size_t& got) override {
    return inner_.read(handle, into, count, got);
  }
  platform::HostError write(int handle, const char* bytes, std::size_t count,
                            std::size_t& taken) override {
    return inner_.write(handle, bytes, count, taken);
  }
  platform::HostError seek(int handle, std::int64_t position) override {
    return inner_.seek(handle, position);
  }
  platform::HostError close(int handle) override { return inner_.close(handle); }
  platform::HostError remove(const std::string& path) override { return inner_.remove(path); }

 private:
  platform::FileSystem& inner_;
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
  EXPECT_NE(output.find("\r\nOut of memory in module OSPLOTM  at address "), std::string::npos)
      << output.substr(output.size() > 100 ? output.size() - 100 : 0);
  EXPECT_EQ(directory.read("OUT/OSPLOT1.BBS"), expected_split(source).files.at(0));
  EXPECT_EQ(directory.read("GRAPHS.BBS"), source);
}

}  // namespace
}  // namespace osplotm::testing
