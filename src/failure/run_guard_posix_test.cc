// The top of the run in a child on a real pseudo-terminal: a run-time error
// from a test program, the key prompt, redirected streams, end signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "cases/texts.h"
#include "common/process_end.h"
#include "console/console.h"
#include "console/console_output.h"
#include "failure/diagnostic.h"
#include "failure/fatal_error.h"
#include "failure/run_guard.h"
#include "files/failure_detail.h"
#include "files/text_channel.h"
#include "platform/keyboard.h"
#include "posix/posix_terminal_calls.h"
#include "state/program_state.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"
#include "support/standard_error_on_terminal.h"
#include "support/vterm_screen.h"

namespace osplotm {
namespace {

using namespace std::chrono_literals;
using test::PtyOptions;
using test::PtyProcess;
using test::ScratchDir;
using test::split_at_standard_error;
using test::standard_error_below;
using test::VTermScreen;

constexpr Where raise_site = Where::current();
const std::string& prompt = test::texts::return_prompt;

// Runs body through guarded_run; afterwards the terminal must have its
// modes back and no byte of a key left over, else the status says which.
int run_checked(void (*body)()) {
  // A child of the test process: it starts as a new process of the
  // program would, with nothing of the tests that ran before it.
  set_start_state();
  console() = Console{};
  take_kept_lines();
  failure_detail() = FailureDetail{};
  set_origin("");
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios before{};
  ::tcgetattr(tty, &before);
  const int status = guarded_run(body);
  termios after{};
  ::tcgetattr(tty, &after);
  int left = 0;
  ::ioctl(tty, FIONREAD, &left);
  if (after.c_lflag != before.c_lflag) return 99;
  if (left != 0) return 98;
  return status;
}

// Leaves channel 2 open on purpose: the two lines reach OUT.TXT whole only if the end of the run
// closes it. The cursor stays in row 10, from which the tests count the rows of the report.
void draw_and_write(void) {
  open_output("OUT.TXT", 2);
  write_line(2, "one");
  write_line(2, "two");
  set_colour(7, 0);
  clear_screen();
  set_colour(14, 1);
  place_cursor(10, 30, 0);
  put_text("work");
}

void file_not_found_after_work() {
  draw_and_write();
  raise_error(error::file_not_found, raise_site);
}

// Tells the test to type, and raises the error once the key is there.
void file_not_found_after_a_key() {
  draw_and_write();
  // Goes straight to the descriptor, past the console, so the test sees it whatever the console
  // has shown so far. The loop after it only asks whether a key waits and does not take it, so the
  // key is still pending when the error is raised.
  if (::write(STDOUT_FILENO, "TYPE NOW", 8) < 0) return;
  while (platform::keyboard().waiting() == 0) ::usleep(1000);
  raise_error(error::file_not_found, raise_site);
}

void input_past_end_redirected() {
  set_colour(7, 0);
  clear_screen();
  // The position leaves no trace in redirected output: the test expects plain "abc" there, without
  // blanks or escape sequences.
  place_cursor(3, 3, 0);
  put_text("abc");
  open_output("OUT.TXT", 1);
  // No close follows; the test finds the line in the file because the guard closes the channels.
  write_line(1, "kept");
  raise_error(error::input_past_end, raise_site);
}

void work_until_a_signal() {
  open_output("LINES.TXT", 2);
  set_colour(7, 0);
  clear_screen();
  // Has no end of its own: a signal must be noticed in one of the calls below, between whole lines
  // of the file.
  for (int line = 0;; ++line) {
    write_line(2, "line " + std::to_string(line));
    place_cursor(5, 1, 0);
    put_text("line " + std::to_string(line));
  }
}

void wait_without_end() {
  set_colour(7, 0);
  clear_screen();
  place_cursor(7, 7, 0);
  put_text("waiting");
  wait_seconds(0);  // only a key ends it
  // Reached only if the wait ends without a signal; its status 0 then fails the test.
  end_process(0);
}

void ends_with_status_3() {
  place_cursor(2, 2, 0);
  put_text("fine");
  end_process(3);
}

// The error comes while the cursor stands low in the chart, at row 22.
void file_not_found_low_on_the_screen() {
  set_colour(7, 0);
  clear_screen();
  for (int row = 1; row <= 22; ++row) {
    place_cursor(row, 1, 0);
    put_text("row " + std::to_string(row));
  }
  // The report goes on the row below the cursor, so from row 22 it lands beyond the 20 rows of the
  // short terminal.
  place_cursor(22, 10, 0);
  raise_error(error::file_not_found, raise_site);
}

// A write to a page that may only be read: a real SIGSEGV.
void fault_after_drawing() {
  set_colour(7, 0);
  clear_screen();
  place_cursor(3, 3, 0);
  put_text("before the fault");
  // Forces the drawing out now, since the next step kills the process and the test looks for this
  // text ahead of the restoring sequences.
  console().show_now();
  void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Without the page the body returns and the run ends with 0, which the test does not accept. The
  // write below goes through volatile so that the compiler must keep it.
  if (page == MAP_FAILED) return;
  *static_cast<volatile char*>(page) = 1;
}

std::string report_line() {
  return fatal_error_report(error::file_not_found, raise_site);
}

// Looks for the prompt on the screen that the output so far makes, and keeps reading until it is
// there.
bool shows_prompt(PtyProcess& child) {
  return child.read_until(
      [](const std::string& output) { return test::screen_shows(output, prompt); });
}

class RunGuardTest : public ::testing::Test {
 protected:
  // The second field says whether standard input is redirected; false leaves it on the terminal,
  // which the prompt needs.
  PtyOptions in_scratch() const { return PtyOptions{scratch.path(), false}; }

  // The screen as a terminal shows the child's output.
  static void show(const std::string& output, VTermScreen& screen) { screen.feed(output); }

  ScratchDir scratch;
};

TEST_F(RunGuardTest, RunTimeErrorOnTheTerminalReportsPromptsAndEndsWith255) {
  PtyProcess child([] { return run_checked(file_not_found_after_work); }, in_scratch());
  ASSERT_TRUE(shows_prompt(child)) << child.output();
  EXPECT_FALSE(child.wait_for_exit(300ms)) << "the prompt waits for a key";
  child.send("\x1b[A");                                // one arrow key, three bytes
  if (!child.wait_for_exit(3s)) child.send("\x1b[A");  // came during the pause: emptied
  EXPECT_EQ(child.wait(), 255);
  const test::TerminalOutput output = split_at_standard_error(child.output());
  VTermScreen screen;
  show(output.screen, screen);
  EXPECT_EQ(screen.row_text(10).substr(29, 4), "work");
  EXPECT_EQ(screen.foreground(10, 30), 14);
  EXPECT_EQ(screen.background(10, 30), 1);
  EXPECT_EQ(screen.row_text(11).substr(0, report_line().size()), report_line());
  EXPECT_EQ(screen.row_text(13).substr(0, prompt.size()), prompt);
  EXPECT_EQ(screen.cursor_row(), 14);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(scratch.read("OUT.TXT"), "one\r\ntwo\r\n");
  // After the key, below the prompt: the diagnostic line.
  EXPECT_TRUE(output.standard_error.starts_with(test::texts::diagnostic_start +
                                                test::texts::file_not_found))
      << output.standard_error;
  EXPECT_TRUE(standard_error_below(child.output()));
}

TEST_F(RunGuardTest, AKeyTypedBeforeThePromptDoesNotAnswerIt) {
  PtyProcess child([] { return run_checked(file_not_found_after_a_key); }, in_scratch());
  ASSERT_TRUE(child.read_until_contains("TYPE NOW")) << child.output();
  // Sent while the body is still polling, before the error is raised, so the prompt has to discard
  // it.
  child.send("q");
  ASSERT_TRUE(shows_prompt(child)) << child.output();
  EXPECT_FALSE(child.wait_for_exit(500ms)) << "the early key answered the prompt";
  child.send("r");
  if (!child.wait_for_exit(3s)) child.send("r");
  EXPECT_EQ(child.wait(), 255);
  EXPECT_EQ(child.output().find('q'), std::string::npos) << "keys are not echoed";
}

TEST_F(RunGuardTest, RedirectedOutputGetsTheReportAsBytesAndNoPrompt) {
  PtyProcess child(
      [] {
        const int file = ::open("STDOUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) return 97;
        return run_checked(input_past_end_redirected);
      },
      in_scratch());
  EXPECT_EQ(child.wait(5s), 255);
  EXPECT_EQ(scratch.read("STDOUT.TXT"),
            "abc\r\n" + fatal_error_report(error::input_past_end, raise_site) + "\r\n");
  EXPECT_EQ(scratch.read("OUT.TXT"), "kept\r\n");
  const test::TerminalOutput output = split_at_standard_error(child.output());
  EXPECT_EQ(output.screen, "") << "nothing of the screen reaches the terminal";
  EXPECT_TRUE(output.standard_error.starts_with(test::texts::diagnostic_start +
                                                test::texts::input_past_end))
      << output.standard_error;
  EXPECT_TRUE(test::plain_standard_error_lines(output.standard_error));
}

TEST_F(RunGuardTest, RedirectedInputShowsTheReportWithoutPrompt) {
  PtyProcess child([] { return run_checked(file_not_found_after_work); },
                   PtyOptions{scratch.path(), true});
  EXPECT_EQ(child.wait(5s), 255);
  const test::TerminalOutput output = split_at_standard_error(child.output());
  VTermScreen screen;
  show(output.screen, screen);
  EXPECT_EQ(screen.row_text(11).substr(0, report_line().size()), report_line());
  EXPECT_EQ(child.output().find(prompt), std::string::npos);
  EXPECT_EQ(screen.cursor_row(), 12);
  EXPECT_TRUE(output.standard_error.starts_with(test::texts::diagnostic_start +
                                                test::texts::file_not_found))
      << output.standard_error;
  EXPECT_TRUE(standard_error_below(child.output()));
}

class SignalTest : public RunGuardTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, EndSignalClosesTheFilesRestoresTheTerminalAndGives128PlusIt) {
  PtyProcess child([] { return run_checked(work_until_a_signal); }, in_scratch());
  // Waits until the body is drawing, so the signal falls into the work and not into the set-up.
  ASSERT_TRUE(child.read_until_contains("line ")) << child.output();
  child.kill(GetParam());
  EXPECT_EQ(child.wait(), 128 + GetParam());
  const std::string& out = child.output();
  const std::string end = "\x1b[?25h\x1b[0m";
  ASSERT_GE(out.size(), end.size());
  EXPECT_EQ(out.substr(out.size() - end.size()), end) << "cursor shown, then SGR 0 last";
  // Also fails if the cursor was never hidden, since rfind then gives npos, the largest value.
  EXPECT_LT(out.rfind("\x1b[?25l"), out.rfind("\x1b[?25h"));
  const std::string lines = scratch.read("LINES.TXT");
  ASSERT_FALSE(lines.empty());
  std::string expected;
  for (int line = 0; expected.size() < lines.size(); ++line) {
    expected += "line " + std::to_string(line) + "\r\n";
  }
  EXPECT_EQ(lines, expected) << "whole lines, none lost, in order";
}

TEST_P(SignalTest, EndSignalEndsAWaitWithoutTimeLimit) {
  PtyProcess child([] { return run_checked(wait_without_end); }, in_scratch());
  // The signal must come during the wait, and the text on the screen is the sign that the drawing
  // before it is done.
  ASSERT_TRUE(child.read_until([](const std::string& output) {
    return test::screen_shows(output, "waiting");
  })) << "the screen is shown before the wait";
  child.kill(GetParam());
  EXPECT_EQ(child.wait(), 128 + GetParam());
}

// The expected statuses are 143, 130 and 129.
INSTANTIATE_TEST_SUITE_P(EndSignals, SignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// The shell's prompt comes on a fresh line below what was drawn, not after
// "fine" where the model's cursor stands.
TEST_F(RunGuardTest, EndProcessGivesItsStatusAndFinishesTheScreen) {
  PtyProcess child([] { return run_checked(ends_with_status_3); }, in_scratch());
  EXPECT_EQ(child.wait(), 3);
  VTermScreen screen;
  show(child.output(), screen);
  // "fine" starts in column 2, offset 1.
  EXPECT_EQ(screen.row_text(2).substr(1, 4), "fine");
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// On a terminal of 20 rows the top-left part of the screen shows, but the
// report and its prompt, written below row 20, come into sight: the rows
// down to the prompt are shown. The diagnostic line comes below the prompt.
TEST_F(RunGuardTest, OnAShortTerminalTheReportAndThePromptStayInSight) {
  PtyOptions options = in_scratch();
  options.rows = 20;
  PtyProcess child([] { return run_checked(file_not_found_low_on_the_screen); }, options);
  const auto prompt_shown = [](const std::string& output) {
    VTermScreen screen(20, 80);
    screen.feed(output);
    for (int row = 1; row <= 20; ++row) {
      if (screen.row_text(row).starts_with(prompt)) return true;
    }
    return false;
  };
  ASSERT_TRUE(child.read_until(prompt_shown, 5s)) << "the prompt is out of sight";
  for (int attempt = 0; attempt < 50 && !child.wait_for_exit(100ms); ++attempt) child.send("k");
  EXPECT_EQ(child.wait(), 255);
  const test::TerminalOutput output = split_at_standard_error(child.output());
  VTermScreen screen(20, 80);
  screen.feed(output.screen);
  bool report_shown = false;
  for (int row = 1; row <= 20; ++row) {
    report_shown = report_shown || screen.row_text(row).starts_with(report_line());
  }
  EXPECT_TRUE(report_shown);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.row_text(screen.cursor_row()), std::string(80, ' ')) << "on a fresh line";
  EXPECT_TRUE(screen.scrollback().empty()) << "nothing wrapped or scrolled";
  // Then the diagnostic line, the terminal scrolling to make room for it.
  EXPECT_TRUE(output.standard_error.starts_with(test::texts::diagnostic_start +
                                                test::texts::file_not_found))
      << output.standard_error;
  EXPECT_TRUE(standard_error_below(child.output(), 20, 80));
}

// The terminal is put back before the fault takes its course: the default
// action (or, built with the address sanitizer, the sanitizer's report).
TEST_F(RunGuardTest, ARealFaultHandsTheTerminalBackAndStillEndsTheProcess) {
  PtyProcess child(
      [] {
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
        termios before{};
        ::tcgetattr(tty, &before);
        // The fault kills the process that runs the guard, so that one is a child of its own and
        // this process lives on to compare the terminal's modes.
        const pid_t run = ::fork();
        if (run == 0) {
          // Keeps the deliberate crash from leaving a core file.
          const rlimit no_core{0, 0};
          ::setrlimit(RLIMIT_CORE, &no_core);
          ::_exit(guarded_run(fault_after_drawing));
        }
        int raw = 0;
        // Tried again when a signal interrupts the wait.
        while (::waitpid(run, &raw, 0) < 0) {
        }
        termios after{};
        ::tcgetattr(tty, &after);
        if (after.c_lflag != before.c_lflag) return 99;
        return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
      },
      in_scratch());
  const int status = child.wait();
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer handles the fault itself and picks the exit status, so only 99 and 0 are ruled
  // out.
  EXPECT_NE(status, 99) << "the terminal's modes were not put back";
  EXPECT_NE(status, 0);
#else
  EXPECT_EQ(status, 128 + SIGSEGV);
#endif
  const std::string& output = child.output();
  const std::size_t drawn = output.find("before the fault");
  ASSERT_NE(drawn, std::string::npos);
  // The search starts at the drawn text, so a sequence sent before the fault does not count.
  EXPECT_NE(output.find("\x1b[?25h\x1b[0m", drawn), std::string::npos)
      << "cursor shown and colours reset after the fault";
}

// --- Faults of the terminal ---------------------------------------------

// The calls on the terminal, made to fail in the child: the write of this
// number (counted from 1), every reading of the modes once armed, the
// first settings of them.
int failing_write = 0;
int writes_made = 0;
bool reading_modes_fails = false;
int settings_to_fail = 0;

ssize_t write_with_fault(int fd, const void* bytes, std::size_t count) {
  if (++writes_made == failing_write) {
    errno = EIO;
    return -1;
  }
  return ::write(fd, bytes, count);
}

int get_modes_with_fault(int fd, termios* modes) {
  if (reading_modes_fails) {
    errno = EIO;
    return -1;
  }
  return ::tcgetattr(fd, modes);
}

int set_modes_with_fault(int fd, int when, const termios* modes) {
  if (settings_to_fail > 0) {
    --settings_to_fail;
    errno = EIO;
    return -1;
  }
  return ::tcsetattr(fd, when, modes);
}

void use_faulty_terminal_calls() {
  platform::terminal_calls() = {write_with_fault, get_modes_with_fault, set_modes_with_fault};
}

// Draws (the first write, which hides the cursor and turns auto-wrap off),
// draws again (the second write), then ends.
void draw_twice_and_end() {
  set_colour(7, 0);
  clear_screen();
  place_cursor(3, 3, 0);
  put_text("first");
  console().output()->refresh(console());
  place_cursor(4, 3, 0);
  put_text("second");
  console().output()->refresh(console());
  end_process(0);
}

// Ends with the modes unreadable from then on.
void end_with_modes_unreadable() {
  place_cursor(2, 2, 0);
  put_text("fine");
  reading_modes_fails = true;
  end_process(0);
}

// The cursor shown and auto-wrap on again after the last time they were
// taken away.
void expect_reset_last(const std::string& output) {
  VTermScreen screen;
  screen.feed(output);
  EXPECT_TRUE(screen.cursor_visible()) << "the cursor stays hidden";
  const std::size_t off = output.rfind("\x1b[?7l");
  ASSERT_NE(off, std::string::npos);
  EXPECT_NE(output.find("\x1b[?7h", off), std::string::npos) << "auto-wrap stays off";
}

// A write that fails loses its bytes, not the later ones: the end's reset
// still comes.
TEST_F(RunGuardTest, AFailedWriteToTheTerminalDoesNotStopTheEndsReset) {
  PtyProcess child(
      [] {
        use_faulty_terminal_calls();
        failing_write = 2;
        return run_checked(draw_twice_and_end);
      },
      in_scratch());
  EXPECT_EQ(child.wait(), 0);
  EXPECT_NE(child.output().find("first"), std::string::npos);
  EXPECT_EQ(child.output().find("second"), std::string::npos) << "the failed write got through";
  expect_reset_last(child.output());
}

// Modes that cannot be read at the end are put back all the same: the
// terminal echoes and edits lines again.
TEST_F(RunGuardTest, ModesUnreadableAtTheEndAreStillPutBack) {
  PtyProcess child(
      [] {
        use_faulty_terminal_calls();
        return run_checked(end_with_modes_unreadable);
      },
      in_scratch());
  EXPECT_EQ(child.wait(), 0) << "status 99: the modes were left changed";
  expect_reset_last(child.output());
}

// A terminal that refuses the run's modes would give keys only after an
// Enter: the run has no keyboard then, and its report asks for no key.
TEST_F(RunGuardTest, ModesRefusedAtTheStartMeanNoPromptWaitsForEnter) {
  PtyProcess child(
      [] {
        use_faulty_terminal_calls();
        settings_to_fail = 1;
        return run_checked(file_not_found_after_work);
      },
      in_scratch());
  child.send("k");  // a key without Enter
  EXPECT_EQ(child.wait(), 255);
  EXPECT_EQ(child.output().find(prompt), std::string::npos) << "a prompt that waits for Enter";
  const test::TerminalOutput output = split_at_standard_error(child.output());
  VTermScreen screen;
  show(output.screen, screen);
  EXPECT_EQ(screen.row_text(11).substr(0, report_line().size()), report_line());
  EXPECT_TRUE(screen.cursor_visible());
}

}  // namespace
}  // namespace osplotm
