// The end signals during the copy pass of a real run, on a pseudo-terminal:
// the run ends with 128 + the signal; every output file holds the start of
// its screen in whole lines, the files before it complete; the source and
// the configuration are unchanged; the terminal is left as it was found
// (its modes, nothing of a key left behind), the cursor shown and the
// colours reset.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cases/display_file_model.h"
#include "console/console.h"
#include "console/console_output.h"
#include "failure/run_guard.h"
#include "run/run.h"
#include "support/file_tree.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"
#include "support/vterm_screen.h"

namespace osplotm::test {
namespace {

// The whole run as main runs it; the status 97 to 99 when it left the
// terminal otherwise than it found it.
int run_checking_the_terminal() {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios before{};
  if (tty < 0 || ::tcgetattr(tty, &before) != 0) return 97;
  const int status = run_program();
  termios after{};
  ::tcgetattr(tty, &after);
  int left = 0;
  ::ioctl(tty, FIONREAD, &left);
  if (after.c_lflag != before.c_lflag || after.c_iflag != before.c_iflag ||
      after.c_oflag != before.c_oflag) {
    return 99;
  }
  if ((after.c_lflag & (ECHO | ICANON)) != (ECHO | ICANON)) return 99;
  if (left != 0) return 98;
  return status;
}

class SignalDuringTheCopy : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringTheCopy, EndsWith128PlusTheSignalAndLosesNoWrittenLine) {
  ScratchDir directory;
  const std::string source = many_screens(98, "@CLS@@0E@Screen ");
  const FileTree setup = {
      {"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", source}, {"OUT/", ""}};
  write_tree(directory.path(), setup);

  PtyProcess program(run_checking_the_terminal, PtyOptions{directory.path(), false});
  // The screen shows only some of the names (it is refreshed at most 60
  // times a second), so the files themselves tell how far the copy is.
  const auto third_file = directory / "OUT" / "OSPLOT3.BBS";
  ASSERT_TRUE(program.read_until([&](const std::string&) {
    return std::filesystem::exists(third_file);
  })) << "the copy pass makes its third file";
  program.kill(GetParam());
  EXPECT_EQ(program.wait(), 128 + GetParam());

  // The terminal: the cursor shown and the colours reset, last.
  const std::string& output = program.output();
  const std::string end = "\x1b[?25h\x1b[0m";
  ASSERT_GE(output.size(), end.size());
  EXPECT_EQ(output.substr(output.size() - end.size()), end);
  VTermScreen screen;
  screen.feed(output);
  EXPECT_TRUE(screen.cursor_visible());

  // The files: those before the last complete, the last a start of its
  // screen in whole lines; nothing else changed.
  FileTree files = read_tree(directory.path());
  const ExpectedSplit split = expected_split(source);
  std::size_t written = 0;
  while (files.contains("OUT/OSPLOT" + std::to_string(written + 1) + ".BBS")) ++written;
  ASSERT_GE(written, 3u);
  for (std::size_t n = 1; n <= written; ++n) {
    const std::string name = "OUT/OSPLOT" + std::to_string(n) + ".BBS";
    const std::string& got = files[name];
    const std::string& wanted = split.files[n - 1];
    if (n < written) {
      EXPECT_EQ(got, wanted) << name;
    } else {
      EXPECT_EQ(wanted.compare(0, got.size(), got), 0) << name << " is no start of its screen";
      EXPECT_TRUE(got.empty() || got.ends_with("\r\n")) << name << " ends inside a line";
    }
    files.erase(name);
  }
  FileTree unchanged = setup;
  EXPECT_EQ(files, unchanged);
}

// A run that draws, hides the cursor, and then gets an end signal twice
// before any console operation could look for the first, as when Ctrl-C is
// typed twice during a long stretch without drawing (the counting pass of a
// large source) or a signal is sent twice.
void two_signals_before_the_first_is_seen() {
  set_colour(14, 1);
  clear_screen();
  place_cursor(10, 10, 0);
  put_text("working");
  console().output()->refresh(console());
  ::raise(SIGINT);
  ::raise(SIGINT);
  for (;;) put_text("x");  // only reached if the second signal did not end the run
}

// The run in a grandchild, so that the child can look at the terminal after
// it has gone, however it went: 128 + the signal that ended it, 128 + 64 +
// the signal that killed it; 99 when the terminal's modes were not put back.
int run_and_look_at_the_terminal_afterwards() {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios before{};
  if (tty < 0 || ::tcgetattr(tty, &before) != 0) return 97;
  const pid_t run = ::fork();
  if (run == 0) ::_exit(guarded_run(two_signals_before_the_first_is_seen));
  int status = 0;
  while (::waitpid(run, &status, 0) < 0) {
  }
  termios after{};
  ::tcgetattr(tty, &after);
  if (after.c_lflag != before.c_lflag || after.c_iflag != before.c_iflag) return 99;
  if (WIFSIGNALED(status)) return 128 + 64 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 96;
}

// The second signal ends the run at once, without closing the channels;
// even so the terminal's modes, the cursor and the colours are put back.
TEST(SecondEndSignal, EndsTheRunAtOnceAndStillRestoresTheTerminal) {
  PtyProcess program(run_and_look_at_the_terminal_afterwards);
  const int status = program.wait();
  EXPECT_NE(status, 99) << "the terminal's modes were left changed";
  EXPECT_EQ(status, 128 + 64 + SIGINT);

  const std::string& output = program.output();
  const std::string end = "\x1b[?25h\x1b[0m";
  ASSERT_GE(output.size(), end.size());
  EXPECT_EQ(output.substr(output.size() - end.size()), end) << "cursor shown, colours reset";
  VTermScreen screen;
  screen.feed(output);
  EXPECT_TRUE(screen.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(EndSignals, SignalDuringTheCopy,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const auto& info) {
                           return std::string(info.param == SIGINT    ? "SIGINT"
                                              : info.param == SIGTERM ? "SIGTERM"
                                                                      : "SIGHUP");
                         });

}  // namespace
}  // namespace osplotm::test
