#include "posix/posix_signals.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/signals.h"

namespace osplotm::platform {

namespace {

// The signals that ask the process to end (the terminal's Ctrl-C and hang-up,
// another program, a timer, a CPU-time limit): each ends the run as SIGINT
// does, the files closed on whole lines. Besides them, the real-time ones
// from SIGRTMIN to SIGRTMAX (their numbers are known only at run time).
constexpr auto end_signals = std::to_array<int>({
    SIGINT,
    SIGTERM,
    SIGHUP,
    SIGUSR1,
    SIGUSR2,
    SIGALRM,
    SIGXCPU,
    SIGVTALRM,
    SIGPROF,
    // Linux: SIGPOLL and SIGPWR (and SIGSTKFLT below) are not on BSD or macOS.
    SIGPOLL,
    SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
});
constexpr std::array<int, 3> stop_signals = {SIGTSTP, SIGTTIN, SIGTTOU};
// The signals that end the process at once (with a core dump where those
// are enabled): SIGQUIT, which Ctrl-\ sends to leave now, and the faults.
// The terminal is put back, then the signal ends the process as it would
// have.
constexpr auto immediate_signals = std::to_array<int>({
    SIGQUIT,
    SIGABRT,
    SIGSEGV,
    SIGBUS,
    SIGFPE,
    SIGILL,
    SIGTRAP,
    SIGSYS,
});
// Of those, the faults that happen again when the handler returns to them.
constexpr std::array<int, 4> fault_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Ignored for the run: a closed output pipe shows as a failed write rather
// than a lost run, and a file that may grow no further as a full disk
// (EFBIG) rather than a cut file.
constexpr std::array<int, 2> ignored_signals = {SIGPIPE, SIGXFSZ};

// What each signal the run handles had before, by signal number, and which
// of them the run changed.
struct SavedActions {
  std::array<struct sigaction, NSIG> found;
  std::array<bool, NSIG> changed{};
  bool saved = false;
};
SavedActions saved;

void add_end_signals(sigset_t& set) {
  for (const int signal : end_signals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
}

// Puts `action` in place of what the signal has.
void replace_action(int signal, const struct sigaction& action) {
  // A signal still the run's (one kept ignored past the release) keeps what
  // it had before that as the action to put back.
  sigaction(signal, &action, saved.changed[signal] ? nullptr : &saved.found[signal]);
  saved.changed[signal] = true;
}

bool is_ignored_for_the_run(int signal) {
  return std::find(ignored_signals.begin(), ignored_signals.end(), signal) != ignored_signals.end();
}

// The same, unless the signal is ignored: what the caller ignores (SIGHUP
// under nohup, SIGINT and SIGQUIT for a script's background job, the stop
// signals of a shell without job control) stays ignored. Looked at first,
// so that no such signal meets the run's handler meanwhile.
void take_unless_ignored(int signal, const struct sigaction& action) {
  struct sigaction found {};
  if (sigaction(signal, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) return;
  replace_action(signal, action);
}

// How long the emergency exit waits for standard output to take its bytes.
constexpr int reset_write_wait_ms = 1000;

alignas(16) char crash_stack[64 * 1024];

// What a stop or an emergency exit puts back, set before the handlers can run.
// The bytes are kept twice: a handler reads the slot `active` names while
// the other one is written.
struct TerminalState {
  int terminal = -1;
  termios found{};
  termios run{};
  volatile std::sig_atomic_t given_back = 0;  // the found modes are on it now
  struct Bytes {
    char bytes[reset_sequence_capacity] = {};
    std::size_t count = 0;
  };
  Bytes slots[2];
  volatile std::sig_atomic_t active = 0;
};
TerminalState held;

// Everything below runs in handlers: only calls that are safe there.

// Standard output that takes nothing for a moment (a terminal paused by
// Ctrl-S, a reader that stopped) does not get the bytes.
void write_reset_sequence() {
  const TerminalState::Bytes& kept = held.slots[held.active];
  if (kept.count > 0) {
    pollfd watch{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&watch, 1, reset_write_wait_ms) == 1 && (watch.revents & POLLOUT) != 0) {
      const ssize_t ignored = ::write(STDOUT_FILENO, kept.bytes, kept.count);
      (void)ignored;
    }
  }
}

// Another program on the same terminal (a pager reading it too) may have
// set modes of its own since: those are left alone.
bool terminal_has_run_modes() {
  termios now{};
  return held.terminal >= 0 && ::tcgetattr(held.terminal, &now) == 0 &&
         same_terminal_modes(now, held.run);
}

// The process ends now: a terminal paused by Ctrl-S is started again for
// the reset.
void emergency_restore() {
  if (terminal_has_run_modes()) ::tcsetattr(held.terminal, TCSANOW, &held.found);
  if (held.slots[held.active].count > 0) restart_terminal_output(STDOUT_FILENO);
  write_reset_sequence();
}

bool in_foreground() {
  return held.terminal >= 0 && ::tcgetpgrp(held.terminal) == ::getpgrp();
}

// Only from the foreground: a background job that set modes would spoil
// those of the shell that has the terminal now.
void give_terminal_back() {
  if (in_foreground() && held.given_back == 0 && terminal_has_run_modes()) {
    ::tcsetattr(held.terminal, TCSANOW, &held.found);
    held.given_back = 1;
  }
  write_reset_sequence();
}

// Continued in the background the terminal stays as the shell has it; a
// later stop or continue in the foreground takes it.
void take_terminal_again() {
  if (in_foreground() && held.given_back != 0) {
    ::tcsetattr(held.terminal, TCSANOW, &held.run);
    held.given_back = 0;
  }
  detail::continued_count.fetch_add(1);
  detail::repaint_wanted = 1;
}

// No SA_RESTART: a blocking read, write or poll returns, and its caller
// looks at the signal.
extern "C" void record_end_signal(int signal) {
  if (detail::caught_end_signal == 0) {
    detail::caught_end_signal = signal;
  } else {
    emergency_restore();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
  }
}

bool is_fault(int signal) {
  for (const int fault : fault_signals) {
    if (fault == signal) return true;
  }
  return false;
}

// The terminal is put back, then the action found at the start (the
// default, which may dump core) takes the signal: sent again when it was
// sent, while a fault happens again when the handler returns to it.
extern "C" void end_after_signal(int signal, siginfo_t* info, void*) {
  emergency_restore();
  if (signal > 0 && signal < NSIG) sigaction(signal, &saved.found[signal], nullptr);
  const bool fault = is_fault(signal) && info != nullptr && info->si_code > 0;
  if (!fault) raise(signal);
}

extern "C" void stop_for_job_control(int signal);

struct sigaction job_control_action(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int stop : stop_signals) sigaddset(&action.sa_mask, stop);
  sigaddset(&action.sa_mask, SIGCONT);
  return action;
}

// The signal is sent again with its default action and let through: the
// process stops here and goes on here. (In an orphaned process group, which
// no shell could continue, the system drops the stop and it goes on at once.)
extern "C" void stop_for_job_control(int signal) {
  const int saved_errno = errno;
  give_terminal_back();
  struct sigaction stop_now {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(signal, &stop_now, nullptr);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  const struct sigaction again = job_control_action(stop_for_job_control);
  sigaction(signal, &again, nullptr);
  take_terminal_again();
  errno = saved_errno;
}

// Also after a SIGSTOP, which no handler sees: the screen may have changed.
extern "C" void note_continue(int) {
  const int saved_errno = errno;
  take_terminal_again();
  errno = saved_errno;
}

// A resized window: the screen is painted again, whole and at the new size,
// at the next refresh.
extern "C" void note_resize(int) {
  detail::repaint_wanted = 1;
}

void catch_immediate_signals() {
  // A crash from a stack overflow needs a stack of its own for its handler.
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t own{};
    own.ss_sp = crash_stack;
    own.ss_size = sizeof crash_stack;
    sigaltstack(&own, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = end_after_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  add_end_signals(action.sa_mask);
  for (const int signal : immediate_signals) take_unless_ignored(signal, action);
}

}  // namespace

void catch_end_signals() {
  detail::caught_end_signal = 0;
  detail::repaint_wanted = 0;
  detail::continued_count = 0;
  struct sigaction action {};
  action.sa_handler = record_end_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal : end_signals) take_unless_ignored(signal, action);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) take_unless_ignored(signal, action);
  const struct sigaction stop = job_control_action(stop_for_job_control);
  for (const int signal : stop_signals) take_unless_ignored(signal, stop);
  replace_action(SIGCONT, job_control_action(note_continue));
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : ignored_signals) replace_action(signal, ignore);
  // Restarted: a resize must not cut short what the run is doing.
  struct sigaction resize {};
  resize.sa_handler = note_resize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  replace_action(SIGWINCH, resize);
  catch_immediate_signals();
  saved.saved = true;
}

void release_end_signals() {
  if (!saved.saved) return;
  for (int signal = 1; signal < NSIG; ++signal) {
    // A closed pipe and a file-size limit stay failed writes to the end of
    // the process: the lines for standard error are written after this.
    if (!saved.changed[signal] || is_ignored_for_the_run(signal)) continue;
    sigaction(signal, &saved.found[signal], nullptr);
    saved.changed[signal] = false;
  }
  saved.saved = false;
  detail::caught_end_signal = 0;
  detail::repaint_wanted = 0;
  held.terminal = -1;
  held.slots[held.active].count = 0;
}

void keep_terminal_modes(int terminal, const termios& found, const termios& run) {
  held.found = found;
  held.run = run;
  held.given_back = 0;
  held.terminal = terminal;
}

void forget_terminal_modes() {
  held.terminal = -1;
}

void keep_reset_sequence(std::string_view bytes) {
  const int next = 1 - held.active;
  TerminalState::Bytes& slot = held.slots[next];
  slot.count = 0;
  if (bytes.size() > sizeof slot.bytes) return;
  std::memcpy(slot.bytes, bytes.data(), bytes.size());
  slot.count = bytes.size();
  held.active = next;
}

// The end signals are held off while the flag is looked at and let in
// only inside the poll: one that comes just before the poll ends it too.
int poll_unless_end_signal(pollfd* watched, nfds_t count, int milliseconds) {
  sigset_t ends;
  sigemptyset(&ends);
  add_end_signals(ends);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ends, &before);
  int ready = -1;
  if (caught_signal() != 0) {
    errno = EINTR;
  } else {
    timespec limit{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // Linux (and the newer BSDs): ppoll; a macOS port needs pselect.
    ready = ::ppoll(watched, count, milliseconds < 0 ? nullptr : &limit, &before);
  }
  const int poll_errno = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = poll_errno;
  return ready;
}

void end_by_signal(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

// Linux: TCOON starts only an output that TCOOFF stopped, so a stop comes
// first; then the output goes on however it was paused.
void restart_terminal_output(int terminal) {
  if (::tcgetpgrp(terminal) != ::getpgrp()) return;
  ::tcflow(terminal, TCOOFF);
  ::tcflow(terminal, TCOON);
}

bool same_terminal_modes(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

}  // namespace osplotm::platform
