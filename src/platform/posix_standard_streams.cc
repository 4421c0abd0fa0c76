#include "platform/posix_standard_streams.h"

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

// A pseudo-terminal keeps no output queue of its own (TIOCOUTQ gives 0):
// there it is the write that would block.
bool PosixStandardStreams::output_waiting() {
  if (!held_back_.empty()) return true;
  int queued = 0;
  if (::ioctl(STDOUT_FILENO, TIOCOUTQ, &queued) == 0 && queued > 0) return true;
  pollfd watch{STDOUT_FILENO, POLLOUT, 0};
  return ::poll(&watch, 1, 0) == 0;
}

// A write cut short by an end signal gives up and keeps the rest, so that a
// terminal held by XOFF cannot keep the channels from being closed; the end
// of the run writes again, the rest first, and the last screen is whole.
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
