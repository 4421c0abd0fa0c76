// The run on terminals of other sizes, resized while it runs, and how it
// hands the terminal back: the cursor on a fresh line below the picture for
// the shell's prompt, the modes as found (or as a pager sharing the
// terminal set them since), nothing of Ctrl-D or Ctrl-C left for the shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "cases/display_file_model.h"
#include "cases/expected_panel.h"
#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/terminal_run.h"
#include "support/vterm_screen.h"

namespace osplotm::test {
namespace {

using namespace std::chrono_literals;

const FileTree three_screen_run = {
    {"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", three_screens}, {"OUT/", ""}};

// Waits until the copy pass has made its second file.
// Whether the run got to its second output file within ten seconds.
bool wait_for_second_file(const ScratchDir& scratch) {
  for (int i = 0; i < 2000 && !std::filesystem::exists(scratch / "OUT" / "OSPLOT2.BBS"); ++i) {
    ::usleep(5000);
  }
  return std::filesystem::exists(scratch / "OUT" / "OSPLOT2.BBS");
}

// A run whose copy lasts long enough to be met while it goes on.
void write_long_copy(const ScratchDir& scratch) {
  write_tree(
      scratch.path(),
      {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", many_screens(60)}, {"OUT/", ""}});
}

// Whether the terminal's cursor stands in column 1 with nothing shown on
// its row or below it: a fresh line below the picture.
::testing::AssertionResult on_a_fresh_line(const VTermScreen& screen) {
  if (screen.cursor_column() != 1) {
    return ::testing::AssertionFailure() << "cursor in column " << screen.cursor_column();
  }
  for (int row = screen.cursor_row(); row <= screen.height(); ++row) {
    for (int column = 1; column <= screen.width(); ++column) {
      if (screen.glyph(row, column) != U' ' || screen.background(row, column) > 0) {
        return ::testing::AssertionFailure()
               << "row " << row << " column " << column << " shows something below the cursor";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

bool bells_came(const std::string& output) {
  return bells_in(output) >= 4;
}

// Sends `key` once the final wait has begun, again every 100 ms until the
// program has ended.
void end_the_wait_with(PtyProcess& program, std::string_view key) {
  ASSERT_TRUE(program.read_until(bells_came, 20s)) << "the final wait never came";
  ::usleep(5000);
  const auto never = [](const std::string&) { return false; };
  for (int attempt = 0; attempt < 100 && !has_ended(program.pid()); ++attempt) {
    program.send(key);
    program.read_until(never, 100ms);
  }
}

struct SizeCase {
  int rows;
  int columns;
};

class OtherSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Every cell the terminal has shows the 80 x 25 picture's cell of the same
// place; nothing wrapped or scrolled.
TEST_P(OtherSizeTest, ShowsEveryVisibleCellOfThePictureInPlace) {
  const SizeCase size = GetParam();
  ScratchDir scratch;
  write_tree(scratch.path(), three_screen_run);
  const TerminalRun run = run_on_terminal(scratch.path(), true, size.rows, size.columns);
  ASSERT_TRUE(run.reached_wait);
  EXPECT_EQ(run.status, 0);
  const Console expected = completed(panel_after_splitting(three_screens));

  VTermScreen during_wait(size.rows, size.columns);
  during_wait.feed(run.until_wait);
  EXPECT_TRUE(screens_match(expected, during_wait, CursorCheck::ignore));
  EXPECT_TRUE(during_wait.scrollback().empty()) << "the terminal scrolled";

  VTermScreen at_end(size.rows, size.columns);
  at_end.feed(run.output);
  EXPECT_TRUE(on_a_fresh_line(at_end));
  EXPECT_TRUE(at_end.cursor_visible());
  if (size.rows > 22) {
    EXPECT_TRUE(screens_match(expected, at_end, CursorCheck::ignore));
    EXPECT_EQ(at_end.cursor_row(), 23);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OtherSizeTest,
                         ::testing::Values(SizeCase{24, 80}, SizeCase{25, 79}, SizeCase{20, 60},
                                           SizeCase{40, 132}),
                         [](const auto& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

// The user's earlier lines are still in the scrollback after the run.
TEST(EarlierLinesTest, StayInTheScrollback) {
  ScratchDir scratch;
  write_tree(scratch.path(), three_screen_run);
  PtyProcess program(
      [] {
        const std::string earlier = "$ ls\r\nGRAPHS.BBS  OSPLOTM.CFG  OUT\r\n$ osplotm\r\n";
        if (::write(STDOUT_FILENO, earlier.data(), earlier.size()) < 0) return 126;
        ::execl(OSPLOTM_BINARY, OSPLOTM_BINARY, static_cast<char*>(nullptr));
        return 127;
      },
      {scratch.path(), true});
  end_the_wait_with(program, "x");
  EXPECT_EQ(program.wait(), 0);
  VTermScreen screen;
  screen.feed(program.output());
  EXPECT_EQ(screen.scrollback(),
            (std::vector<std::string>{"$ ls", "GRAPHS.BBS  OSPLOTM.CFG  OUT", "$ osplotm"}));
  EXPECT_TRUE(
      screens_match(completed(panel_after_splitting(three_screens)), screen, CursorCheck::ignore));
}

// Resized during the final wait, the run paints the whole screen again at
// the new size, before any key: a blank terminal of that size fed only
// what came after the resize shows the picture's cells.
TEST(ResizeTest, PaintsTheWholeScreenAgainAtTheNewSize) {
  ScratchDir scratch;
  write_tree(scratch.path(), three_screen_run);
  PtyProcess program({OSPLOTM_BINARY}, {scratch.path(), true});
  ASSERT_TRUE(program.read_until(bells_came, 20s));
  ASSERT_TRUE(program.wait_for_modes(interrupt_is_a_key, 20s)) << "the wait has begun";
  const std::size_t before_resize = program.output().size();
  program.resize(20, 70);
  const Console expected = completed(panel_after_splitting(three_screens));
  const auto repainted = [&](const std::string& output) {
    VTermScreen fresh(20, 70);
    fresh.feed(std::string_view(output).substr(before_resize));
    return screen_differences(expected, fresh, CursorCheck::ignore).empty();
  };
  EXPECT_TRUE(program.read_until(repainted, 3s)) << "no whole repaint after the resize";
  program.send("x");
  EXPECT_EQ(program.wait(), 0);
}

// Signals the test sends to the whole process group: the small shell lets
// them pass to the program.
constexpr int ends_for_the_program[] = {SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// What the small shell below tells after the program ended.
struct Afterwards {
  int status = -1;          // exit status, or 128 + the signal
  bool by_signal = false;   // a signal ended the program (else it exited)
  bool modes_kept = false;  // the terminal's modes as expected
  std::string left;         // the bytes left unread on the terminal
  bool put_back = false;    // whether the terminal takes keys back (TIOCSTI)
};

// Plays a shell on the terminal: runs the program in the same process
// group, waits for it and then writes "[status S by exit|signal modes
// kept|changed put-back yes|no left XX..]" where the cursor stands, as a shell's prompt comes. The
// modes expected afterwards are those before the run, or those that `while_running` (a pager
// sharing the terminal) sets.
int small_shell(const std::function<std::optional<termios>(int tty)>& while_running = nullptr) {
  for (const int signal : ends_for_the_program) ::signal(signal, SIG_IGN);
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios expected{};
  if (tty < 0 || ::tcgetattr(tty, &expected) != 0) return 120;
  const pid_t child = ::fork();
  if (child == 0) {
    for (const int signal : ends_for_the_program) ::signal(signal, SIG_DFL);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::execl(OSPLOTM_BINARY, OSPLOTM_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (while_running) {
    if (const std::optional<termios> set = while_running(tty)) expected = *set;
  }
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0) {
  }
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  termios after{};
  ::tcgetattr(tty, &after);
  const bool kept = after.c_lflag == expected.c_lflag && after.c_iflag == expected.c_iflag &&
                    after.c_oflag == expected.c_oflag && after.c_cc[VMIN] == expected.c_cc[VMIN];
  std::string left;
  int count = 0;
  ::ioctl(tty, FIONREAD, &count);
  termios reading = after;
  reading.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  reading.c_cc[VMIN] = 0;
  reading.c_cc[VTIME] = 0;
  ::tcsetattr(tty, TCSANOW, &reading);
  for (unsigned char byte; count > 0 && ::read(tty, &byte, 1) == 1; --count) {
    constexpr char hex[] = "0123456789ABCDEF";
    left += hex[byte >> 4];
    left += hex[byte & 15];
  }
  ::tcsetattr(tty, TCSANOW, &after);
  // Whether a key can be put back into this terminal's input, as the
  // program would find it (a byte to put is asked for only when allowed).
  const bool put_back = ::ioctl(tty, TIOCSTI, nullptr) != 0 && errno == EFAULT;
  const std::string report = "[status " + std::to_string(status) + " by " +
                             (WIFSIGNALED(raw) ? "signal" : "exit") + " modes " +
                             (kept ? "kept" : "changed") + " put-back " +
                             (put_back ? "yes" : "no") + " left " + left + "]";
  if (::write(STDOUT_FILENO, report.data(), report.size()) < 0) return 121;
  return 0;
}

// Reads the shell's report off the output; the output before it is the
// program's own.
Afterwards afterwards_of(PtyProcess& shell, std::string* program_output = nullptr) {
  Afterwards after;
  if (!shell.read_until_contains("]", 20s) || shell.wait(5s) != 0) return after;
  const std::string& output = shell.output();
  const std::size_t at = output.rfind("[status ");
  if (at == std::string::npos) return after;
  if (program_output != nullptr) *program_output = output.substr(0, at);
  char by[8] = {};
  char modes[16] = {};
  char put_back[8] = {};
  char left[256] = {};
  if (std::sscanf(output.c_str() + at,
                  "[status %d by %7s modes %15s put-back %7s left %255[0-9A-F]]", &after.status, by,
                  modes, put_back, left) < 4) {
    return after;
  }
  after.by_signal = std::string(by) == "signal";
  after.modes_kept = std::string(modes) == "kept";
  after.put_back = std::string(put_back) == "yes";
  after.left = left;
  return after;
}

// The shell's report, its prompt, lands on a row below the picture.
void expect_prompt_below_the_picture(const std::string& full_output, const std::string& program) {
  VTermScreen before_prompt;
  before_prompt.feed(program);
  EXPECT_TRUE(on_a_fresh_line(before_prompt));
  EXPECT_TRUE(before_prompt.cursor_visible());
  VTermScreen with_prompt;
  with_prompt.feed(full_output);
  EXPECT_EQ(with_prompt.row_text(with_prompt.cursor_row()).find("[status "), 0u)
      << "the prompt starts in column 1 of its own row";
}

struct FinalWaitKey {
  const char* name;
  std::string typed_ahead;  // typed during the copy, before the wait
  std::string key;
  std::string left;  // hex
  // Where the system lets no key be put back: a lone key is taken all the
  // same (it may be Ctrl-D), more keys are left as they are.
  std::string left_without_put_back;
};

class FinalWaitKeyTest : public ::testing::TestWithParam<FinalWaitKey> {};

// Ctrl-D and Ctrl-C end the wait like any key, with status 0, and are not
// left for the shell (which would end, or drop its line); any other key
// stays, as do keys typed before.
TEST_P(FinalWaitKeyTest, EndsTheWaitWithStatus0AndLeavesOnlyOtherKeys) {
  const FinalWaitKey& c = GetParam();
  ScratchDir scratch;
  write_tree(scratch.path(), three_screen_run);
  if (!c.typed_ahead.empty()) scratch.write("GRAPHS.BBS", many_screens(60));
  PtyProcess shell([] { return small_shell(); }, {scratch.path(), false});
  if (!c.typed_ahead.empty()) {
    wait_for_second_file(scratch);
    ASSERT_FALSE(bells_came(shell.output())) << "the copy was over before the keys came";
    shell.send(c.typed_ahead);
  }
  ASSERT_TRUE(shell.read_until(bells_came, 20s));
  // Ctrl-C typed before the wait would still be an interrupt.
  ASSERT_TRUE(shell.wait_for_modes(interrupt_is_a_key, 20s)) << "the wait has begun";
  shell.send(c.key);
  std::string program;
  const Afterwards after = afterwards_of(shell, &program);
  EXPECT_EQ(after.status, 0);
  EXPECT_TRUE(after.modes_kept);
  EXPECT_EQ(after.left, after.put_back ? c.left : c.left_without_put_back);
  expect_prompt_below_the_picture(shell.output(), program);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FinalWaitKeyTest,
    ::testing::Values(FinalWaitKey{"CtrlD", "", "\x04", "", ""},
                      FinalWaitKey{"CtrlC", "", "\x03", "", ""},
                      FinalWaitKey{"AnyOtherKey", "", "x", "78", ""},
                      FinalWaitKey{"CtrlDAfterKeysTypedAhead", "ab", "\x04", "6162", "616204"},
                      FinalWaitKey{"ArrowKey", "", "\x1b[A", "1B5B41", "1B5B41"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyDuringTheCopy {
  const char* name;
  std::string key;
  int status;
};

class KeyDuringTheCopyTest : public ::testing::TestWithParam<KeyDuringTheCopy> {};

// During the copy Ctrl-C stays an interrupt and Ctrl-\ a quit; either way
// the modes come back, the prompt comes below the picture, and the process
// ends by the signal, as the shell sees.
TEST_P(KeyDuringTheCopyTest, EndsTheRunAndHandsTheTerminalBack) {
  ScratchDir scratch;
  write_long_copy(scratch);
  PtyProcess shell([] { return small_shell(); }, {scratch.path(), false});
  ASSERT_TRUE(wait_for_second_file(scratch)) << "the copy never reached its second file";
  shell.send(GetParam().key);
  std::string program;
  const Afterwards after = afterwards_of(shell, &program);
  EXPECT_EQ(after.status, GetParam().status);
  EXPECT_TRUE(after.by_signal) << "the process exited instead of ending by the signal";
  EXPECT_TRUE(after.modes_kept) << "echo and line editing back";
  EXPECT_EQ(after.left, "");
  expect_prompt_below_the_picture(shell.output(), program);
  EXPECT_FALSE(std::filesystem::exists(scratch / "OUT" / "OSPLOT99.BBS")) << "the copy went on";
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDuringTheCopyTest,
                         ::testing::Values(KeyDuringTheCopy{"CtrlC", "\x03", 128 + SIGINT},
                                           KeyDuringTheCopy{"CtrlBackslash", "\x1c",
                                                            128 + SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

class CrashSignalTest : public ::testing::TestWithParam<int> {};

// Sent during the copy, a signal that ends the process at once still
// leaves the terminal as found, then ends the process by its default
// action.
TEST_P(CrashSignalTest, EndsByItsDefaultActionWithTheTerminalHandedBack) {
  ScratchDir scratch;
  write_long_copy(scratch);
  PtyProcess shell([] { return small_shell(); }, {scratch.path(), false});
  ASSERT_TRUE(wait_for_second_file(scratch)) << "the copy never reached its second file";
  ::kill(-shell.pid(), GetParam());
  std::string program;
  const Afterwards after = afterwards_of(shell, &program);
  // Built with the address sanitizer, its own handler takes the faults.
#if defined(__SANITIZE_ADDRESS__)
  const bool sanitizer_takes_it =
      GetParam() == SIGSEGV || GetParam() == SIGBUS || GetParam() == SIGFPE;
#else
  const bool sanitizer_takes_it = false;
#endif
  EXPECT_TRUE(after.modes_kept);
  if (sanitizer_takes_it) {
    EXPECT_NE(after.status, 0);  // and its report follows on the terminal
  } else {
    EXPECT_EQ(after.status, 128 + GetParam());
    expect_prompt_below_the_picture(shell.output(), program);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignalTest,
                         ::testing::Values(SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A pager that reads the same terminal (osplotm | less) sets its own modes
// while the run goes on; when the run ends they stay as the pager set them.
TEST(SharedTerminalTest, APagersModesStayWhenTheRunEnds) {
  ScratchDir scratch;
  write_tree(scratch.path(), three_screen_run);
  PtyProcess shell(
      [] {
        return small_shell([](int tty) -> std::optional<termios> {
          termios now{};
          for (int i = 0; i < 2000; ++i) {  // until the run has taken the terminal
            ::tcgetattr(tty, &now);
            if ((now.c_lflag & ECHO) == 0) break;
            ::usleep(1000);
          }
          termios pager = now;
          pager.c_lflag &= static_cast<tcflag_t>(~(ISIG | ICANON | ECHO));
          pager.c_cc[VMIN] = 3;
          ::tcsetattr(tty, TCSANOW, &pager);
          ::tcgetattr(tty, &pager);
          return pager;
        });
      },
      {scratch.path(), false});
  end_the_wait_with(shell, "x");
  const Afterwards after = afterwards_of(shell);
  EXPECT_EQ(after.status, 0);
  EXPECT_TRUE(after.modes_kept) << "the run put its own modes back over the pager's";
}

// A run-time error's report, after its key, and the failure notice end
// with the prompt's row below the picture too.
TEST(FreshLineTest, AfterTheFailureNoticeAndAfterAReport) {
  {
    ScratchDir empty;
    PtyProcess shell([] { return small_shell(); }, {empty.path(), false});
    std::string program;
    const Afterwards after = afterwards_of(shell, &program);
    EXPECT_EQ(after.status, 1);
    EXPECT_TRUE(after.modes_kept);
    expect_prompt_below_the_picture(shell.output(), program);
  }
  {
    ScratchDir scratch;
    write_tree(scratch.path(), {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\nGRAPHS.BBS\r\n"},
                                {"GRAPHS.BBS", three_screens}});
    PtyProcess shell([] { return small_shell(); }, {scratch.path(), false});
    ASSERT_TRUE(shell.read_until(
        [](const std::string& out) { return screen_shows(out, texts::return_prompt); }));
    const auto never = [](const std::string&) { return false; };
    for (int attempt = 0; attempt < 50 && shell.output().find("[status") == std::string::npos;
         ++attempt) {
      shell.send("x");
      shell.read_until(never, 100ms);
    }
    std::string program;
    const Afterwards after = afterwards_of(shell, &program);
    EXPECT_EQ(after.status, 255);
    EXPECT_TRUE(after.modes_kept);
    expect_prompt_below_the_picture(shell.output(), program);
  }
}

}  // namespace
}  // namespace osplotm::test
