// The program started with standard input, output and error closed (as a
// daemon or a scheduler may start it): the files it opens take the lowest
// free descriptor numbers, and none of them may become the screen's output.
// The display files and the log hold exactly what they should, and the
// configuration and the source stay as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "cases/display_file_model.h"
#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

// The exit status of the program run in `directory` with descriptors 0, 1
// and 2 closed; -1 when it did not exit.
int run_with_closed_streams(const std::filesystem::path& directory) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::close(descriptor);
    ::execl(OSPLOTM_BINARY, OSPLOTM_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Four screens of three hundred lines, the last two without their pause
// line, so that the run ends with "File already open" rather than in the
// 5-second wait. The screen's bytes for them are far more than the console
// gathers before it writes.
std::string long_source() {
  std::string source;
  for (int screen = 1; screen <= 4; ++screen) {
    source += "@CLS@ screen " + std::to_string(screen) + "\r\n";
    for (int line = 1; line <= 300; ++line) source += "line " + std::to_string(line) + "\r\n";
    if (screen <= 2) source += "@PAUSE@\r\n";
  }
  return source;
}

TEST(ClosedStandardStreams, TheScreenNeverWritesIntoTheDisplayFiles) {
  ScratchDir directory;
  const std::string source = long_source();
  const FileTree setup = {
      {"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", source}, {"OUT/", ""}};
  write_tree(directory.path(), setup);

  EXPECT_EQ(run_with_closed_streams(directory.path()), 255);

  FileTree expected = setup;
  const ExpectedSplit split = expected_split(source);
  ASSERT_TRUE(split.fails);
  for (std::size_t n = 1; n <= split.files.size(); ++n) {
    expected["OUT/OSPLOT" + std::to_string(n) + ".BBS"] = split.files[n - 1];
  }
  const FileTree files = read_tree(directory.path());
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(files.contains(name)) << name;
    EXPECT_TRUE(files.at(name) == bytes)
        << name << " holds " << files.at(name).size() << " bytes, not " << bytes.size();
  }
  EXPECT_EQ(files.size(), expected.size());
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(bytes.find(texts::banner), std::string::npos) << "the panel went into " << name;
    EXPECT_EQ(bytes.find(texts::file_already_open + " in module"), std::string::npos)
        << "the report went into " << name;
  }
}

TEST(ClosedStandardStreams, TheLogHoldsTheEntryAlone) {
  ScratchDir directory;

  EXPECT_EQ(run_with_closed_streams(directory.path()), 1);

  const FileTree files = read_tree(directory.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string& log = files.begin()->second;
  EXPECT_EQ(files.begin()->first, "OSPLOTM.ERR");
  // Separator, message, "Time: HH:MM:SS    Date: MM-DD-YYYY", log_separator.
  const std::string start = log_separator + texts::no_configuration + "\r\nTime: ";
  EXPECT_TRUE(log.starts_with(start)) << log;
  EXPECT_TRUE(log.ends_with("\r\n" + log_separator)) << log;
  EXPECT_EQ(log.size(), start.size() + 30 + log_separator.size()) << log;
}

}  // namespace
}  // namespace osplotm::test
