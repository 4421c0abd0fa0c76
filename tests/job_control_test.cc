// Job control on a pseudo-terminal, with the test playing both the user and
// a small shell: Ctrl-Z stops the run with the terminal as the run found it
// (echo and line editing back, the cursor shown, the colours reset); `fg`
// takes it again and the panel comes back whole, painted over whatever the
// terminal showed; the wait goes on and a key ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "cases/texts.h"
#include "console/console.h"
#include "failure/run_guard.h"
#include "platform/keyboard.h"
#include "support/file_tree.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"
#include "support/vterm_screen.h"

namespace osplotm::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view suspend_key = "\x1a";  // Ctrl-Z
// What the shell says (each "\n" reaches the test as CR LF).
constexpr std::string_view stopped_intact = "[stopped; terminal as found]";
constexpr std::string_view stopped_changed = "[stopped; terminal left changed]";
constexpr std::string_view prompt = "\n$ ";
constexpr std::string_view continuing = "[continuing]";

void say(std::string_view text) {
  if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) ::_exit(120);
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag;
}

// As a shell with job control does it: the job runs in a process group of
// its own in the foreground. When it stops, the shell takes the terminal,
// tells whether its modes are as before the job, reads a command line and
// on "fg" gives the terminal back to the job and continues it. Returns the
// job's exit status (128 + the signal that killed it; 90 for another line).
int shell_running(const std::function<void()>& job) {
  ::signal(SIGTTOU, SIG_IGN);
  ::signal(SIGTTIN, SIG_IGN);
  ::signal(SIGTSTP, SIG_IGN);
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios shell_modes{};
  if (tty < 0 || ::tcgetattr(tty, &shell_modes) != 0) return 97;
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(tty, ::getpgrp());
    ::close(tty);
    for (const int signal : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(signal, SIG_DFL);
    job();
    ::_exit(96);
  }
  ::setpgid(child, child);
  ::tcsetpgrp(tty, child);
  for (;;) {
    int status = 0;
    if (::waitpid(child, &status, WUNTRACED) < 0) continue;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    ::tcsetpgrp(tty, ::getpgrp());
    termios now{};
    ::tcgetattr(tty, &now);
    say("\n");
    say(same_modes(now, shell_modes) ? stopped_intact : stopped_changed);
    say(prompt);
    std::string line;
    char byte;
    while (!line.ends_with('\n') && ::read(tty, &byte, 1) == 1) line += byte;
    if (!line.ends_with("fg\n")) return 90;
    say(continuing);
    say("\n");
    ::tcsetpgrp(tty, child);
    ::kill(-child, SIGCONT);
  }
}

// The cells of two screens, glyph and colours, row by row; empty when equal.
std::string cell_differences(const VTermScreen& wanted, const VTermScreen& got) {
  std::string differences;
  for (int row = 1; row <= VTermScreen::rows; ++row) {
    for (int column = 1; column <= VTermScreen::columns; ++column) {
      if (wanted.glyph(row, column) != got.glyph(row, column) ||
          wanted.foreground(row, column) != got.foreground(row, column) ||
          wanted.background(row, column) != got.background(row, column) ||
          wanted.blink(row, column) != got.blink(row, column)) {
        differences += "row " + std::to_string(row) + " column " + std::to_string(column) + " '" +
                       wanted.glyph_utf8(row, column) + "' shown as '" +
                       got.glyph_utf8(row, column) + "'\n";
        if (differences.size() > 400) return differences;
      }
    }
  }
  return differences;
}

// How a terminal that was blank when `bytes` began differs from `wanted`.
std::string fresh_screen_differences(const VTermScreen& wanted, std::string_view bytes) {
  VTermScreen fresh;
  fresh.feed(bytes);
  return cell_differences(wanted, fresh);
}

std::size_t bells_in(std::string_view output) {
  return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\a'));
}

TEST(JobControl, CtrlZDuringTheWaitGivesTheTerminalBackAndFgBringsThePanelBackWhole) {
  ScratchDir directory;
  write_tree(directory.path(), {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
                                {"GRAPHS.BBS", "@CLS@one\r\n@PAUSE@\r\n@CLS@two\r\n@PAUSE@\r\n"},
                                {"OUT/", ""}});
  PtyProcess shell(
      [] { return shell_running([] { ::execl(OSPLOTM_BINARY, OSPLOTM_BINARY, nullptr); }); },
      PtyOptions{directory.path(), false});

  // The four beeps of success come just before the wait.
  ASSERT_TRUE(shell.read_until([](const std::string& out) { return bells_in(out) >= 4; }))
      << shell.output();
  ASSERT_TRUE(shell.wait_for_modes(interrupt_is_a_key, 20s)) << "the wait has begun";
  shell.send(suspend_key);
  ASSERT_TRUE(shell.read_until_contains("\r\n$ ")) << shell.output();
  const std::string& output = shell.output();
  ASSERT_NE(output.find(stopped_intact), std::string::npos)
      << "echo and line editing were not given back";
  const std::string before_stop = output.substr(0, output.find(stopped_intact) - 2);
  const std::string_view given_back = "\x1b[?25h\x1b[0m";
  EXPECT_TRUE(before_stop.ends_with(given_back)) << "cursor shown and colours reset, last";
  VTermScreen panel;
  panel.feed(before_stop);
  EXPECT_TRUE(panel.cursor_visible());
  EXPECT_TRUE(screen_shows(before_stop, texts::success_message)) << "the panel of a finished run";

  // The shell reads the command, so the keys of "fg" never reach the run.
  shell.send("fg\r");
  ASSERT_TRUE(shell.read_until_contains(std::string(continuing) + "\r\n")) << shell.output();
  const std::size_t resumed = shell.output().find(continuing) + continuing.size() + 2;
  // Painted during the wait, before any key: the whole panel on a terminal
  // that shows nothing of it.
  EXPECT_TRUE(shell.read_until(
      [&](const std::string& out) {
        return fresh_screen_differences(panel, out.substr(resumed)).empty();
      },
      5s))
      << fresh_screen_differences(panel, shell.output().substr(resumed));
  {
    VTermScreen fresh;
    fresh.feed(shell.output().substr(resumed));
    EXPECT_FALSE(fresh.cursor_visible()) << "the cursor hidden again";
  }

  shell.send("x");
  EXPECT_EQ(shell.wait(), 0);
  VTermScreen end;
  end.feed(shell.output());
  EXPECT_EQ(cell_differences(panel, end), "");
  EXPECT_TRUE(end.cursor_visible());
}

// Keys typed ahead during the wait are not its keys; when the job stops the
// shell reads them as part of its command line. After `fg` the wait must
// still end on the next key (and not wait for more keys than are left).
void wait_with_keys_typed_ahead() {
  set_colour(14, 1);
  clear_screen();
  place_cursor(5, 5, 0);
  put_text("type ahead");
  console().show_now();
  while (platform::keyboard().waiting() < 2) ::usleep(2000);
  place_cursor(6, 5, 0);
  put_text("waiting");
  wait_seconds(0);  // only a key ends it
  place_cursor(7, 5, 0);
  put_text("ended");
  console().show_now();
}

TEST(JobControl, TheWaitAfterFgEndsOnTheNextKeyWhenTheShellReadTheKeysTypedAhead) {
  PtyProcess shell(
      [] { return shell_running([] { ::_exit(guarded_run(wait_with_keys_typed_ahead)); }); });
  ASSERT_TRUE(shell.read_until([](const std::string& out) {
    return screen_shows(out, "type ahead");
  })) << shell.output();
  shell.send("ab");
  ASSERT_TRUE(shell.read_until([](const std::string& out) { return screen_shows(out, "waiting"); }))
      << shell.output();
  shell.send(suspend_key);
  ASSERT_TRUE(shell.read_until_contains("\r\n$ ")) << shell.output();
  EXPECT_NE(shell.output().find(stopped_intact), std::string::npos);
  shell.send("fg\r");
  ASSERT_TRUE(shell.read_until_contains(std::string(continuing) + "\r\n")) << shell.output();
  const std::size_t resumed = shell.output().find(continuing) + continuing.size() + 2;
  ASSERT_TRUE(shell.read_until(
      [&](const std::string& out) { return screen_shows(out.substr(resumed), "waiting"); }, 5s))
      << "repainted after fg";
  EXPECT_FALSE(screen_shows(shell.output(), "ended")) << "the wait went on after fg";
  shell.send("k");
  EXPECT_TRUE(
      shell.read_until([](const std::string& out) { return screen_shows(out, "ended"); }, 5s))
      << "one key ends the wait after fg";
  EXPECT_EQ(shell.wait(5s), 0);
}

// A run whose process group no shell could continue (here the session's
// leader) is not stopped by SIGTSTP: the system drops the stop. The run
// goes on with the terminal taken again and the screen painted again.
void stop_without_a_shell() {
  set_colour(14, 1);
  clear_screen();
  place_cursor(3, 3, 0);
  put_text("before the stop");
  console().show_now();
  ::raise(SIGTSTP);
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios now{};
  ::tcgetattr(tty, &now);
  place_cursor(4, 3, 0);
  put_text((now.c_lflag & (ECHO | ICANON)) == 0 ? "taken again" : "left cooked");
  console().show_now();
}

TEST(JobControl, AStopNoShellCouldContinueIsDroppedAndTheRunGoesOnWithTheTerminalTaken) {
  PtyProcess program([] { return guarded_run(stop_without_a_shell); });
  EXPECT_EQ(program.wait(), 0);
  const std::string& output = program.output();
  EXPECT_TRUE(screen_shows(output, "taken again")) << output;
  const std::size_t given_back = output.find("\x1b[?25h\x1b[0m");
  ASSERT_NE(given_back, std::string::npos) << "the stop gave the terminal back first";
  EXPECT_TRUE(screen_shows(output.substr(given_back), "before the stop")) << "painted again";
}

}  // namespace
}  // namespace osplotm::test
