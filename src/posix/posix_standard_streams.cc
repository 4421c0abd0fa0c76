#include "posix/posix_standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/signals.h"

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

// Whether nothing is held back any more.
bool PosixStandardStreams::send_held_back_without_waiting() {
  if (held_back_.empty()) return true;
  if (terminal_without_waiting_ == -1) {
    const char* name = ::ttyname(STDOUT_FILENO);
    terminal_without_waiting_ =
        name == nullptr ? -2 : ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (terminal_without_waiting_ < 0) terminal_without_waiting_ = -2;
  }
  if (terminal_without_waiting_ < 0 || output_failed_) {
    write_output({});  // all of it, waiting
    return true;
  }
  std::size_t sent = 0;
  while (sent < held_back_.size()) {
    const ssize_t written =
        ::write(terminal_without_waiting_, held_back_.data() + sent, held_back_.size() - sent);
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
// of the run writes again, the rest first, and the last screen is whole.
// The bytes a write without waiting kept go first the same way.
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
  while (!bytes.empty() && !output_failed_) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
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
    } else {
      output_failed_ = true;
    }
  }
}

}  // namespace osplotm::platform
