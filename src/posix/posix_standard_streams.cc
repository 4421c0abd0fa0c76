#include "posix/posix_standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/signals.h"
#include "posix/posix_signals.h"
#include "posix/posix_terminal_calls.h"

namespace osplotm::platform {

PosixStandardStreams::PosixStandardStreams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != descriptor) {
      ::dup2(null, descriptor);
      ::close(null);
    }
  }
}

namespace {

// How long the end of a run that a signal ended waits for standard output
// to take more of its bytes before it gives up on the rest.
constexpr int end_write_wait_ms = 2000;

// A terminal that cannot place the cursor (TERM=dumb, as editors' shell
// buffers have it) gets the texts as a redirected output does.
bool terminal_can_place_cursor() {
  const char* type = std::getenv("TERM");
  return type == nullptr || std::string_view(type) != "dumb";
}

}  // namespace

bool PosixStandardStreams::output_is_terminal() {
  return ::isatty(STDOUT_FILENO) == 1 && terminal_can_place_cursor();
}

bool PosixStandardStreams::input_is_terminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

TerminalSize PosixStandardStreams::output_terminal_size() {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

PosixStandardStreams::~PosixStandardStreams() {
  if (terminal_without_waiting_ >= 0) ::close(terminal_without_waiting_);
}

// Linux: TIOCOUTQ (FIONWRITE on BSD and macOS).
// A pseudo-terminal keeps no output queue of its own (TIOCOUTQ gives 0):
// there it is the write that would block, which keeps bytes back.
bool PosixStandardStreams::output_waiting() {
  if (!send_held_back_without_waiting()) return true;
  int queued = 0;
  return ::ioctl(STDOUT_FILENO, TIOCOUTQ, &queued) == 0 && queued > 0;
}

// Both files write to the one terminal, each write whole into its queue
// before the next: the order of the bytes holds.
void PosixStandardStreams::write_output_if_room(std::string_view bytes) {
  held_back_.append(bytes);
  send_held_back_without_waiting();
}

// The terminal standard output is, as a file of its own that never waits;
// negative when there is none.
int PosixStandardStreams::terminal_without_waiting() {
  if (terminal_without_waiting_ == -1) {
    const char* name = ::ttyname(STDOUT_FILENO);
    terminal_without_waiting_ =
        name == nullptr ? -2 : ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (terminal_without_waiting_ < 0) terminal_without_waiting_ = -2;
  }
  return terminal_without_waiting_;
}

// Whether nothing is held back any more.
bool PosixStandardStreams::send_held_back_without_waiting() {
  if (held_back_.empty()) return true;
  if (terminal_without_waiting() < 0 || output_failed_) {
    write_output({});  // all of it, waiting
    return true;
  }
  std::size_t sent = 0;
  while (sent < held_back_.size()) {
    const ssize_t written = terminal_calls().write(
        terminal_without_waiting_, held_back_.data() + sent, held_back_.size() - sent);
    if (written > 0) {
      sent += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR && caught_signal() == 0) {
      continue;
    } else {
      break;  // no room now (EAGAIN), a signal, or a failure the next write meets
    }
  }
  held_back_.erase(0, sent);
  return held_back_.empty();
}

// A write cut short by an end signal gives up and keeps the rest, so that a
// terminal held by XOFF cannot keep the channels from being closed; the end
// of the run writes again, the rest first, and the last screen is whole
// (write_at_the_end). The bytes a write without waiting kept go first the
// same way.
void PosixStandardStreams::write_output(std::string_view bytes) {
  if (!held_back_.empty()) {
    std::string rest = std::move(held_back_);
    held_back_.clear();
    rest.append(bytes);
    write_all(rest);
  } else {
    write_all(bytes);
  }
}

void PosixStandardStreams::write_all(std::string_view bytes) {
  if (caught_signal() != 0) {
    write_at_the_end(bytes);
    return;
  }
  while (!bytes.empty() && !output_failed_) {
    const ssize_t written = terminal_calls().write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EINTR) {
      if (caught_signal() != 0) {
        held_back_.assign(bytes);
        return;
      }
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd watch{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&watch, 1, -1);
    } else if (::isatty(STDOUT_FILENO) == 1) {
      return;  // these bytes are lost; the next write is tried
    } else {
      output_failed_ = true;
    }
  }
}

// Once a signal has ended the run nothing may hold its end: a terminal
// paused by Ctrl-S is started again, and when standard output takes none
// of the bytes for a while (a reader that stopped) the rest is dropped.
// Tried even after a failed write: the end's reset may still get through.
void PosixStandardStreams::write_at_the_end(std::string_view bytes) {
  if (!output_restarted_) {
    restart_terminal_output(STDOUT_FILENO);
    output_restarted_ = true;
  }
  // A terminal without one that never waits, a pipe or a file: each write
  // small enough for the room that poll tells of.
  const int terminal = terminal_without_waiting();
  const int target = terminal >= 0 ? terminal : STDOUT_FILENO;
  const std::size_t most = terminal >= 0 ? bytes.size() : 256;
  using std::chrono::steady_clock;
  auto give_up_at = steady_clock::now() + std::chrono::milliseconds(end_write_wait_ms);
  while (!bytes.empty()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(give_up_at - steady_clock::now());
    if (left.count() <= 0) return;
    pollfd watch{target, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (watch.revents & POLLOUT) == 0) return;
    const ssize_t written =
        terminal_calls().write(target, bytes.data(), std::min(bytes.size(), most));
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      give_up_at = steady_clock::now() + std::chrono::milliseconds(end_write_wait_ms);
    } else if (written == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      return;
    }
  }
}

}  // namespace osplotm::platform
