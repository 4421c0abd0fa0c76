// Every way the host ends a run, on a real pseudo-terminal that is the
// run's controlling terminal: a file-size limit, every signal whose default
// action ends a process, a pager that holds the terminal, and an end signal
// at each point where the run waits. Each leaves the terminal's modes as
// found, the cursor shown and auto-wrap on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cases/display_file_model.h"
#include "cases/texts.h"
#include "common/run_time_error.h"
#include "console/console.h"
#include "errors/error_numbers.h"
#include "failure/run_guard.h"
#include "failure/run_guard_seam.h"
#include "run/run.h"
#include "support/file_tree.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"
#include "support/under_emulator.h"
#include "support/vterm_screen.h"

namespace osplotm::test {
namespace {

using namespace std::chrono_literals;

bool same_modes(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_lflag != b.c_lflag) return false;
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// The signals the starter below lets through to the program: every one
// whose default action ends a process (but the faults, which the sanitizer
// may take), the real-time ones included.
std::vector<int> signals_for_the_program() {
  std::vector<int> all = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGABRT,  SIGTRAP,
                          SIGSYS,  SIGXCPU, SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM,
                          SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMAX};
  return all;
}

// How the program ended, as the process that started it on the terminal
// saw it.
struct Ending {
  bool reported = false;
  int signal = 0;           // the signal that ended it; 0 when it exited
  int status = -1;          // its exit status when it exited
  bool modes_kept = false;  // the terminal's modes as before it
  std::string program;      // what the program sent the terminal
};

// Plays the caller on the terminal: starts the program (in the same process
// group, with `before_exec` run in its child first), waits for it, then
// writes "[ended S N modes kept|changed]" (S "signal" or "exit"). Its pid
// goes to `pid_file` when one is named.
int starter(const std::vector<std::string>& argv, const std::function<void()>& before_exec,
            const std::filesystem::path& pid_file) {
  for (const int signal : signals_for_the_program()) ::signal(signal, SIG_IGN);
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios before{};
  if (tty < 0 || ::tcgetattr(tty, &before) != 0) return 120;
  const pid_t child = ::fork();
  if (child == 0) {
    for (const int signal : signals_for_the_program()) ::signal(signal, SIG_DFL);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (before_exec) before_exec();
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (!pid_file.empty()) {  // whole when it appears
    const std::filesystem::path partial = pid_file.string() + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (file == nullptr) return 122;
    std::fprintf(file, "%d\n", static_cast<int>(child));
    std::fclose(file);
    std::filesystem::rename(partial, pid_file);
  }
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0) {
  }
  termios after{};
  ::tcgetattr(tty, &after);
  const std::string report = std::string("[ended ") + (WIFSIGNALED(raw) ? "signal " : "exit ") +
                             std::to_string(WIFSIGNALED(raw) ? WTERMSIG(raw) : WEXITSTATUS(raw)) +
                             " modes " + (same_modes(before, after) ? "kept" : "changed") + "]";
  if (::write(STDOUT_FILENO, report.data(), report.size()) < 0) return 121;
  return 0;
}

Ending ending_of(PtyProcess& caller) {
  Ending ending;
  const auto reported = [](const std::string& output) {
    const std::size_t at = output.rfind("[ended ");
    return at != std::string::npos && output.find(']', at) != std::string::npos;
  };
  if (!caller.read_until(reported, 30s) || caller.wait(5s) != 0) return ending;
  const std::string& output = caller.output();
  const std::size_t at = output.rfind("[ended ");
  if (at == std::string::npos) return ending;
  ending.program = output.substr(0, at);
  char how[8] = {};
  int number = -1;
  char modes[16] = {};
  if (std::sscanf(output.c_str() + at, "[ended %7s %d modes %15[a-z]]", how, &number, modes) != 3) {
    return ending;
  }
  ending.reported = true;
  if (std::string(how) == "signal") {
    ending.signal = number;
  } else {
    ending.status = number;
  }
  ending.modes_kept = std::string(modes) == "kept";
  return ending;
}

// The cursor shown and auto-wrap on again at the end of what the program
// sent.
void expect_screen_handed_back(const std::string& program) {
  VTermScreen screen;
  screen.feed(program);
  EXPECT_TRUE(screen.cursor_visible()) << "the cursor stays hidden";
  const std::size_t off = program.rfind("\x1b[?7l");
  if (off != std::string::npos) {
    EXPECT_NE(program.find("\x1b[?7h", off), std::string::npos) << "auto-wrap stays off";
  }
}

bool wait_for(const std::filesystem::path& file) {
  for (int i = 0; i < 4000 && !std::filesystem::exists(file); ++i) ::usleep(5000);
  return std::filesystem::exists(file);
}

// --- A file-size limit -------------------------------------------------

struct FileSizeCase {
  const char* name;
  std::string source;
};

std::string short_lines_screen() {
  std::string screen = "@CLS@Short lines\r\n";
  for (int line = 1; line <= 3000; ++line) screen += "line " + std::to_string(line) + "\r\n";
  return screen + "@PAUSE@\r\n";
}

constexpr rlim_t size_limit = 8192;
const std::string small_screen = "@CLS@Small\r\nfits\r\n@PAUSE@\r\n";

class FileSizeLimitTest : public ::testing::TestWithParam<FileSizeCase> {};

// A file that may grow no further is a full disk: the run-time error
// "Disk full", status 255, every file a start of its screen (those before
// whole), the terminal as found.
TEST_P(FileSizeLimitTest, IsADiskFullWithEveryByteKept) {
  ScratchDir scratch;
  const std::string source = GetParam().source;
  write_tree(scratch.path(),
             {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", source}, {"OUT/", ""}});
  PtyProcess caller(
      [] {
        return starter({OSPLOTM_BINARY},
                       [] {
                         const rlimit limit{size_limit, size_limit};
                         ::setrlimit(RLIMIT_FSIZE, &limit);
                       },
                       {});
      },
      {scratch.path(), true});
  const Ending ending = ending_of(caller);
  ASSERT_TRUE(ending.reported) << caller.output();
  EXPECT_EQ(ending.signal, 0) << "ended by " << sigabbrev_np(ending.signal);
  EXPECT_EQ(ending.status, 255);
  EXPECT_TRUE(ending.modes_kept);
  EXPECT_TRUE(screen_shows(ending.program, texts::disk_full + " in module OSPLOTM"))
      << ending.program;
  expect_screen_handed_back(ending.program);

  const ExpectedSplit split = expected_split(source);
  EXPECT_EQ(read_file(scratch / "OUT" / "OSPLOT1.BBS"), split.files[0]);
  const std::string cut = read_file(scratch / "OUT" / "OSPLOT2.BBS");
  EXPECT_EQ(cut.size(), size_limit) << "every byte the limit lets in is kept";
  EXPECT_EQ(split.files[1].compare(0, cut.size(), cut), 0) << "no start of its screen";
  EXPECT_FALSE(std::filesystem::exists(scratch / "OUT" / "OSPLOT3.BBS"));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FileSizeLimitTest,
    ::testing::Values(FileSizeCase{"ShortLines",
                                   small_screen + short_lines_screen() + small_screen},
                      FileSizeCase{"ALongLine", small_screen + "@CLS@" + std::string(20000, 'L') +
                                                    "\r\n@PAUSE@\r\n" + small_screen}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Every signal that ends a process ----------------------------------

// Those that end the process at once, the terminal put back but no file
// closed: SIGQUIT (Ctrl-\\) and the faults.
bool ends_at_once(int signal) {
  return signal == SIGQUIT || signal == SIGABRT || signal == SIGTRAP || signal == SIGSYS;
}

std::string signal_name(int signal) {
  if (signal == SIGRTMIN) return "RTMIN";
  if (signal == SIGRTMAX) return "RTMAX";
  return sigabbrev_np(signal);
}

struct SignalCase {
  int signal;
  bool output_redirected;  // standard output a file, else the terminal
  friend void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << signal_name(c.signal) << (c.output_redirected ? " redirected" : " on the terminal");
  }
};

std::vector<SignalCase> signal_cases() {
  std::vector<SignalCase> cases;
  for (const bool redirected : {false, true}) {
    for (const int signal : signals_for_the_program()) cases.push_back({signal, redirected});
  }
  return cases;
}

// Long screens: the copy lasts well past the fourth file, when the signal
// comes.
constexpr int lines_a_screen = 2000;

class EndingSignalTest : public ::testing::TestWithParam<SignalCase> {};

// Sent during the copy: the terminal is given back, then the process ends
// by the signal itself, as a calling script sees. An end signal first
// closes the files on whole lines: each file is a start of its screen
// ending in CR LF.
TEST_P(EndingSignalTest, HandsTheTerminalBackAndEndsByTheSignal) {
  const int signal = GetParam().signal;
  // qemu-user keeps host real-time signals for itself and has none left to
  // carry the program's highest one.
  if (under_qemu_user && signal == SIGRTMAX) GTEST_SKIP() << "qemu-user cannot deliver SIGRTMAX";
  ScratchDir scratch;
  ScratchDir outside;
  const std::string source = many_screens(lines_a_screen);
  write_tree(scratch.path(),
             {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", source}, {"OUT/", ""}});
  const std::filesystem::path output = outside / "STDOUT.TXT";
  std::function<void()> redirect;
  if (GetParam().output_redirected) {
    redirect = [&output] {
      const int file = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) ::_exit(126);
    };
  }
  PtyProcess caller([&] { return starter({OSPLOTM_BINARY}, redirect, {}); },
                    {scratch.path(), false});
  ASSERT_TRUE(wait_for(scratch / "OUT" / "OSPLOT4.BBS")) << "the copy never reached its 4th file";
  ::kill(-caller.pid(), signal);
  const Ending ending = ending_of(caller);
  ASSERT_TRUE(ending.reported) << caller.output();
  EXPECT_EQ(ending.signal, signal) << "exited with " << ending.status;
  EXPECT_TRUE(ending.modes_kept);
  expect_screen_handed_back(ending.program);
  if (ends_at_once(signal)) return;
  const ExpectedSplit split = expected_split(source);
  std::size_t written = 0;
  while (scratch.exists("OUT/OSPLOT" + std::to_string(written + 1) + ".BBS")) ++written;
  ASSERT_GE(written, 4u);
  ASSERT_LT(written, split.files.size()) << "the signal came after the copy";
  for (std::size_t n = 1; n <= written; ++n) {
    const std::string name = "OUT/OSPLOT" + std::to_string(n) + ".BBS";
    const std::string got = read_file(scratch / name);
    const std::string& wanted = split.files[n - 1];
    if (n < written) {
      EXPECT_EQ(got, wanted) << name;
    } else {
      EXPECT_EQ(wanted.compare(0, got.size(), got), 0) << name << " is no start of its screen";
      EXPECT_TRUE(got.empty() || got.ends_with("\r\n")) << name << " ends inside a line";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::ValuesIn(signal_cases()),
                         [](const auto& info) {
                           return signal_name(info.param.signal) +
                                  (info.param.output_redirected ? "Redirected" : "OnTheTerminal");
                         });

// --- A signal ignored at the start --------------------------------------

class IgnoredSignalTest : public ::testing::TestWithParam<int> {};

// As `nohup osplotm`, or a script's background job for SIGINT: a signal
// the run was started with ignored stays ignored. Sent twice during the
// copy, it changes nothing: the run makes every file, a key ends its wait,
// and it ends with 0.
TEST_P(IgnoredSignalTest, StaysIgnoredAndTheRunEndsWithZero) {
  const int signal = GetParam();
  ScratchDir scratch;
  ScratchDir outside;
  const std::string source = many_screens(200);
  write_tree(scratch.path(),
             {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", source}, {"OUT/", ""}});
  const std::filesystem::path pid_file = outside / "pid";
  PtyProcess caller(
      [&] {
        return starter(
            {OSPLOTM_BINARY}, [signal] { ::signal(signal, SIG_IGN); }, pid_file);
      },
      {scratch.path(), false});
  ASSERT_TRUE(wait_for(pid_file));
  const pid_t program = std::atoi(read_file(pid_file).c_str());
  ASSERT_GT(program, 0);
  ASSERT_TRUE(wait_for(scratch / "OUT" / "OSPLOT2.BBS")) << "the copy never reached its 2nd file";
  ::kill(program, signal);
  ::kill(program, signal);  // a second one neither
  ASSERT_TRUE(caller.read_until(
      [](const std::string& output) {
        return screen_shows(output, "Successful") || output.find("[ended ") != std::string::npos;
      },
      60s))
      << "the run never reached its end";
  const auto never = [](const std::string&) { return false; };
  for (int i = 0; i < 200 && caller.output().find("[ended ") == std::string::npos; ++i) {
    caller.send("k");
    caller.read_until(never, 50ms);
  }
  const Ending ending = ending_of(caller);
  ASSERT_TRUE(ending.reported) << caller.output();
  EXPECT_EQ(ending.signal, 0) << "ended by " << signal_name(ending.signal);
  EXPECT_EQ(ending.status, 0);
  EXPECT_TRUE(ending.modes_kept);
  const ExpectedSplit split = expected_split(source);
  EXPECT_EQ(read_file(scratch / "OUT" / "OSPLOT99.BBS"), split.files[98]);
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignalTest,
                         ::testing::Values(SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGQUIT),
                         [](const auto& info) { return signal_name(info.param); });

// --- A paused terminal -------------------------------------------------

class PausedTerminalTest : public ::testing::TestWithParam<int> {};

// Ctrl-S during the copy, then an end signal: the end's bytes do not wait
// for a Ctrl-Q that never comes. The run ends by the signal, the terminal
// going on again with the reset: the cursor shown, auto-wrap on, the modes
// as found, every file on whole lines.
TEST_P(PausedTerminalTest, DoesNotHoldTheEndOfTheRun) {
  const int signal = GetParam();
  ScratchDir scratch;
  const std::string source = many_screens(lines_a_screen);
  write_tree(scratch.path(),
             {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", source}, {"OUT/", ""}});
  PtyProcess caller([] { return starter({OSPLOTM_BINARY}, nullptr, {}); }, {scratch.path(), false});
  ASSERT_TRUE(wait_for(scratch / "OUT" / "OSPLOT4.BBS")) << "the copy never reached its 4th file";
  ASSERT_TRUE(caller.pause_output()) << "the terminal's output did not stop";
  ::kill(-caller.pid(), signal);
  const Ending ending = ending_of(caller);
  ASSERT_TRUE(ending.reported) << "the end waited for the terminal";
  EXPECT_EQ(ending.signal, signal) << "exited with " << ending.status;
  EXPECT_TRUE(ending.modes_kept);
  expect_screen_handed_back(ending.program);
  const std::string end = "\x1b[?25h\x1b[0m";
  EXPECT_TRUE(ending.program.ends_with(end)) << "the reset did not come last";
  for (const auto& [name, bytes] : read_tree(scratch.path())) {
    if (name.starts_with("OUT/OSPLOT")) {
      EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << name << " ends inside a line";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, PausedTerminalTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGUSR1),
                         [](const auto& info) { return signal_name(info.param); });

// A script that runs the program and then goes on: Ctrl-C typed during the
// copy stops the script too, for the program ended by SIGINT (bash goes on
// after a child that merely exited with 130).
TEST(CallingScriptTest, StopsAtCtrlCAsForAnyOtherProgram) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash on this host";
  ScratchDir scratch;
  write_tree(
      scratch.path(),
      {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", many_screens(98)}, {"OUT/", ""}});
  PtyProcess script({"/bin/bash", "-c", std::string(OSPLOTM_BINARY) + "; echo after-osplotm"},
                    {scratch.path(), false});
  ASSERT_TRUE(wait_for(scratch / "OUT" / "OSPLOT3.BBS")) << "the copy never reached its third file";
  script.send("\x03");
  script.wait(20s);
  EXPECT_EQ(script.output().find("after-osplotm"), std::string::npos) << "the script went on";
  EXPECT_EQ(script.ending_signal(), SIGINT) << "the script was not stopped by the interrupt";
}

// --- A pager holding the terminal --------------------------------------

// Plays `osplotm | less`: sets modes of its own on the terminal, runs the
// program with standard output into a pipe it drains, reads the keys typed
// at the terminal, and says "[wait]" once the program's four beeps have come
// through the pipe. Afterwards it writes "[pager status S modes kept|changed
// keys K in-time yes|no]": the run's status, whether its own modes stayed
// throughout, the keys it got (up to the three the test types), and whether
// the run ended within its wait and a margin (else it is killed).
int pager() {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios own{};
  if (tty < 0 || ::tcgetattr(tty, &own) != 0) return 120;
  own.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  own.c_cc[VMIN] = 1;
  own.c_cc[VTIME] = 1;
  if (::tcsetattr(tty, TCSANOW, &own) != 0 || ::tcgetattr(tty, &own) != 0) return 121;
  int through[2];
  if (::pipe(through) != 0) return 122;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(through[1], STDOUT_FILENO);
    ::close(through[0]);
    ::close(through[1]);
    ::execl(OSPLOTM_BINARY, OSPLOTM_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(through[1]);
  bool kept = true;
  bool pipe_open = true;
  int bells = 0;
  std::string keys;
  // The wait lasts 5 s; a run still there 20 s after it began outlived it.
  const auto margin = 20s;
  auto deadline = std::chrono::steady_clock::now() + 60s;
  bool in_time = true;
  while (pipe_open || keys.size() < 3) {
    if (std::chrono::steady_clock::now() > deadline) {
      in_time = !pipe_open;
      break;
    }
    pollfd watch[2] = {{tty, POLLIN, 0},
                       {through[0], static_cast<short>(pipe_open ? POLLIN : 0), 0}};
    ::poll(watch, 2, 50);
    termios now{};
    ::tcgetattr(tty, &now);
    if (!same_modes(now, own)) kept = false;
    char buffer[4096];
    if ((watch[0].revents & POLLIN) != 0) {
      const ssize_t got = ::read(tty, buffer, sizeof buffer);
      if (got > 0) keys.append(buffer, static_cast<std::size_t>(got));
    }
    if (pipe_open && (watch[1].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t got = ::read(through[0], buffer, sizeof buffer);
      if (got <= 0) {
        pipe_open = false;
        deadline = std::chrono::steady_clock::now() + 10s;  // for the keys
      }
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] == '\a' && ++bells == 4) {
          if (::write(STDOUT_FILENO, "[wait]", 6) < 0) return 123;
          deadline = std::chrono::steady_clock::now() + margin;
        }
      }
    }
  }
  if (pipe_open) ::kill(child, SIGKILL);
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0) {
  }
  termios now{};
  ::tcgetattr(tty, &now);
  if (!same_modes(now, own)) kept = false;
  const std::string report =
      "[pager status " + std::to_string(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1) + " modes " +
      (kept ? "kept" : "changed") + " keys " + keys + " in-time " + (in_time ? "yes" : "no") + "]";
  if (::write(STDOUT_FILENO, report.data(), report.size()) < 0) return 124;
  return 0;
}

// With standard output not the terminal the run never changes the
// terminal's modes and never reads it: the pager's modes stay, the keys
// typed during the final wait reach the pager, and the wait is the five
// seconds, not a key.
TEST(PagerTest, KeepsItsModesAndGetsTheKeysWhileTheRunEndsAfterItsWait) {
  ScratchDir scratch;
  write_tree(scratch.path(), {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
                              {"GRAPHS.BBS", small_screen + small_screen},
                              {"OUT/", ""}});
  PtyProcess terminal(pager, {scratch.path(), false});
  ASSERT_TRUE(terminal.read_until_contains("[wait]", 30s)) << terminal.output();
  terminal.send("abc");
  ASSERT_TRUE(terminal.read_until_contains("in-time", 60s)) << terminal.output();
  EXPECT_EQ(terminal.wait(5s), 0);
  const std::string& output = terminal.output();
  const std::string report = output.substr(output.rfind("[pager "));
  EXPECT_EQ(report, "[pager status 0 modes kept keys abc in-time yes]");
  EXPECT_EQ(read_file(scratch / "OUT" / "OSPLOT2.BBS"), "@CLS@Small\r\nfits\r\n@PAUSE@\r\n");
}

// --- An end signal at each waiting point -------------------------------

// The whole run in this process (through `run`), then the terminal looked
// at: 97 when it could not be read, 99 when its modes are not as found,
// else the run's status.
int checking_the_terminal(const std::function<int()>& run) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  termios before{};
  if (tty < 0 || ::tcgetattr(tty, &before) != 0) return 97;
  const int status = run();
  termios after{};
  ::tcgetattr(tty, &after);
  return same_modes(before, after) ? status : 99;
}

// A run-time error with an end signal on its way before the report: as a
// signal that comes while the report is being written.
void signal_before_a_report() {
  clear_screen();
  place_cursor(5, 5, 0);
  put_text("working");
  ::raise(SIGTERM);
  raise_error(error::path_not_found, Where::current());
}

// The window between the terminal taken and the run's first look: as wide
// as the test wants.
void signal_at_start_up() {
  ::raise(SIGTERM);
}

// A signal that came before the report ends the run by it instead of
// waiting at the prompt for a key that never comes.
TEST(WaitingPointTest, BeforeARunTimeErrorsReport) {
  PtyProcess run(
      [] { return checking_the_terminal([] { return guarded_run(signal_before_a_report); }); });
  EXPECT_EQ(run.wait(20s), 128 + SIGTERM);
  EXPECT_EQ(run.ending_signal(), 0) << "the run did not end itself";
  expect_screen_handed_back(run.output());
}

// The handlers are in place before the terminal is touched: a signal in
// that window ends the run, the terminal put back.
TEST(WaitingPointTest, AtStartUp) {
  ScratchDir scratch;
  PtyProcess run(
      [] {
        set_start_up_hook(signal_at_start_up);
        return checking_the_terminal(run_program);
      },
      {scratch.path(), false});
  EXPECT_EQ(run.wait(20s), 128 + SIGTERM);
  EXPECT_EQ(run.ending_signal(), 0) << "the signal's default action took the process";
  expect_screen_handed_back(run.output());
  EXPECT_FALSE(scratch.exists("OSPLOTM.ERR")) << "the run went on";
}

// The built program, met by SIGTERM at the prompt after its report, and
// while the open of an output that is a FIFO waits for a reader.
struct WaitingPoint {
  const char* name;
  FileTree setup;
  const char* fifo;  // made in the run's directory, or nullptr
  // Whether the run waits there now (pid: the program's).
  std::function<bool(pid_t, const std::string& output)> waits;
  int signal;
};

std::string wait_channel(pid_t pid) {
  return read_file("/proc/" + std::to_string(pid) + "/wchan");
}

class WaitingPointProgramTest : public ::testing::TestWithParam<WaitingPoint> {};

TEST_P(WaitingPointProgramTest, EndsByTheSignalWithNoKeyNeeded) {
  const WaitingPoint& point = GetParam();
  ScratchDir scratch;
  ScratchDir outside;
  write_tree(scratch.path(), point.setup);
  if (point.fifo != nullptr) {
    ASSERT_EQ(::mkfifo((scratch / point.fifo).c_str(), 0600), 0);
  }
  const std::filesystem::path pid_file = outside / "pid";
  PtyProcess caller([&] { return starter({OSPLOTM_BINARY}, nullptr, pid_file); },
                    {scratch.path(), false});
  ASSERT_TRUE(wait_for(pid_file));
  const pid_t program = std::atoi(read_file(pid_file).c_str());
  ASSERT_GT(program, 0);
  bool waits = false;
  const auto never = [](const std::string&) { return false; };
  for (int i = 0; i < 1000 && !waits; ++i) {
    caller.read_until(never, 20ms);
    waits = point.waits(program, caller.output());
  }
  ASSERT_TRUE(waits) << "the run never waited there";
  ::kill(program, point.signal);
  const Ending ending = ending_of(caller);
  ASSERT_TRUE(ending.reported) << caller.output();
  EXPECT_EQ(ending.signal, point.signal) << "exited with " << ending.status;
  EXPECT_TRUE(ending.modes_kept);
  expect_screen_handed_back(ending.program);
}

const FileTree failing_at_the_end = {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\nGRAPHS.BBS\r\n"},
                                     {"GRAPHS.BBS", small_screen}};

INSTANTIATE_TEST_SUITE_P(
    Points, WaitingPointProgramTest,
    ::testing::Values(
        WaitingPoint{"AtTheReportsPrompt", failing_at_the_end, nullptr,
                     [](pid_t, const std::string& output) {
                       return screen_shows(output, texts::return_prompt);
                     },
                     SIGTERM},
        WaitingPoint{"AtTheReportsPromptCtrlC", failing_at_the_end, nullptr,
                     [](pid_t, const std::string& output) {
                       return screen_shows(output, texts::return_prompt);
                     },
                     SIGINT},
        WaitingPoint{
            "WhileTheOpenOfAFifoWaits",
            {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", small_screen}, {"OUT/", ""}},
            "OUT/OSPLOT1.BBS",
            [](pid_t program, const std::string&) {
              return wait_channel(program) == "wait_for_partner";
            },
            SIGTERM},
        WaitingPoint{
            "WhileTheOpenOfAFifoWaitsHangUp",
            {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", small_screen}, {"OUT/", ""}},
            "OUT/OSPLOT1.BBS",
            [](pid_t program, const std::string&) {
              return wait_channel(program) == "wait_for_partner";
            },
            SIGHUP}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::test
