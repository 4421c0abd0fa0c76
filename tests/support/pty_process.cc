/*
 * Runs a child on a pseudo-terminal while the parent plays the user at the master end. Both
 * constructors go through start(), which forks: the child sets up its directory, input and signals
 * and then runs its callable, and the parent keeps the master descriptor. What the parent reads is
 * appended to output_, and the waiting methods loop over short reads against a steady-clock
 * deadline. reap() collects the exit status and caches it; running() goes by that cache, so a
 * child that has ended still counts as running until it is reaped.
 */
#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace osplotm::test {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as "wait for ever". Fractions are cut
// off, so 0.9 ms left counts as 0, which the callers treat as time up.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// A signal maps as a shell reports it: SIGKILL (9) gives 137.
int decoded_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// In the child, after the terminal became its own.
void prepare_child(const PtyOptions& options) {
  if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0) {
    std::perror("chdir");
    ::_exit(126);
  }
  if (options.input_from_null) {
    const int null = ::open("/dev/null", O_RDONLY);
    if (null < 0 || ::dup2(null, STDIN_FILENO) < 0) ::_exit(126);
    ::close(null);
  }
  // The test may have set signals aside; the child starts with the defaults.
  sigset_t none;
  // A blocked mask and ignored signals both survive execv, so they have to be undone here.
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) ::signal(signal, SIG_DFL);
}

}  // namespace

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const PtyOptions& options) {
  if (argv.empty()) throw std::invalid_argument("no program to run");
  start(
      [&argv] {
        // Built after the fork, in the child's own copy of memory; the pointers stay good because
        // argv outlives the call.
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        std::perror("execv");
        ::_exit(127);
      },
      options);
}

PtyProcess::PtyProcess(const std::function<int()>& body, const PtyOptions& options) {
  start([&body] { ::_exit(body()); }, options);
}

void PtyProcess::start(const std::function<void()>& in_child, const PtyOptions& options) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  std::fflush(nullptr);  // nothing buffered may be written twice
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    prepare_child(options);
    in_child();
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
}

// A killed child is also waited for, so that it leaves no zombie behind.
PtyProcess::~PtyProcess() {
  if (running()) {
    ::kill(pid_, SIGKILL);
    int raw;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) ::close(master_);
}

void PtyProcess::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot write to the terminal");
    }
    // The terminal may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool PtyProcess::read_some(std::chrono::milliseconds timeout) {
  if (closed_) return false;
  pollfd watch{master_, POLLIN, 0};
  const int ready = ::poll(&watch, 1, static_cast<int>(timeout.count()));
  // True means "not closed", not "something was read": a timeout or an interrupted poll also ends
  // here, so callers must check their own deadline.
  if (ready <= 0) return true;
  char buffer[4096];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got > 0) {
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  closed_ = true;  // EIO: every holder of the terminal's other side is gone
  return false;
}

// In packet mode every read of this side brings a leading byte: 0 before
// the data, else what happened to the output (TIOCPKT_STOP once stopped).
bool PtyProcess::pause_output(std::chrono::milliseconds timeout) {
  int on = 1;
  if (closed_ || ::ioctl(master_, TIOCPKT, &on) != 0) return false;
  send("\x13");
  const auto deadline = Clock::now() + timeout;
  bool stopped = false;
  while (!stopped && remaining_ms(deadline) > 0) {
    pollfd watch{master_, POLLIN, 0};
    if (::poll(&watch, 1, remaining_ms(deadline)) <= 0) continue;
    // One status byte plus up to 4096 bytes of data.
    char buffer[4097];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      closed_ = true;
      break;
    }
    if (buffer[0] == TIOCPKT_DATA) {
      // Output that arrives before the stop is kept, without its leading byte.
      output_.append(buffer + 1, static_cast<std::size_t>(got - 1));
    } else if ((buffer[0] & TIOCPKT_STOP) != 0) {
      stopped = true;
    }
  }
  // Back to plain reads; otherwise read_some() would put the leading bytes into output_.
  int off = 0;
  ::ioctl(master_, TIOCPKT, &off);
  return stopped;
}

bool PtyProcess::read_until(const std::function<bool(const std::string&)>& predicate,
                            std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!predicate(output_)) {
    const int left = remaining_ms(deadline);
    // The predicate gets a last look at the output when time is up or the terminal has closed.
    if (left == 0 || !read_some(std::chrono::milliseconds(left))) return predicate(output_);
  }
  return true;
}

bool PtyProcess::read_until_contains(std::string_view text, std::chrono::milliseconds timeout) {
  return read_until(
      [text](const std::string& output) { return output.find(text) != std::string::npos; },
      timeout);
}

bool PtyProcess::reap(bool block) {
  // waitpid() hands over a child's status only once, so later calls answer from the cache.
  if (status_known_) return true;
  int raw = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  // With WNOHANG a child that still runs gives 0, which ends here as false.
  if (done != pid_) return false;
  status_known_ = true;
  status_ = decoded_status(raw);
  ending_signal_ = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  return true;
}

bool PtyProcess::wait_for_close(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Slices of at most 20 ms; a slice without output returns true and the loop continues until the
  // deadline.
  while (read_some(std::chrono::milliseconds(std::min(20, remaining_ms(deadline))))) {
    if (remaining_ms(deadline) == 0) return closed_;
  }
  return true;
}

bool PtyProcess::wait_for_modes(const std::function<bool(const termios&)>& predicate,
                                std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Reading between looks also keeps the terminal drained, so a child that writes a lot is not
  // held up before it changes the modes.
  while (!predicate(modes())) {
    if (remaining_ms(deadline) == 0) return false;
    // The modes change without output: they are looked at every millisecond.
    if (!read_some(std::chrono::milliseconds(std::min(1, remaining_ms(deadline))))) {
      return predicate(modes());
    }
  }
  return true;
}

bool PtyProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Output is read while waiting, since a child blocked on a full terminal would never exit.
  while (!reap(false)) {
    if (remaining_ms(deadline) == 0) return false;
    if (!read_some(std::chrono::milliseconds(std::min(20, remaining_ms(deadline))))) {
      ::usleep(1000);  // closed: the child is on its way out
    }
  }
  // What the child wrote last is still in the terminal.
  while (!closed_) {
    pollfd watch{master_, POLLIN, 0};
    // A zero timeout takes only what is already there, so another process that quietly holds the
    // terminal open does not delay the return.
    if (::poll(&watch, 1, 0) <= 0) break;
    read_some(std::chrono::milliseconds(0));
  }
  return true;
}

int PtyProcess::wait(std::chrono::milliseconds timeout) {
  if (!wait_for_exit(timeout)) {
    ::kill(pid_, SIGKILL);
    // Blocks until the killed child is collected, which sets status_ for the return below.
    reap(true);
  }
  return status_;
}

termios PtyProcess::modes() const {
  termios modes{};
  ::tcgetattr(master_, &modes);
  return modes;
}

void PtyProcess::resize(int rows, int columns) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("cannot resize");
}

void PtyProcess::kill(int signal) {
  // After reaping, the pid may belong to another process, and a pid_ of -1 would address every
  // process the user may signal.
  if (running()) ::kill(pid_, signal);
}

}  // namespace osplotm::test
