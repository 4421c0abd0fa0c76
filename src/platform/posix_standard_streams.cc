#include "platform/posix_standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace osplotm::platform {

bool PosixStandardStreams::output_is_terminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool PosixStandardStreams::input_is_terminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

// A write cut short by an end signal gives up, so that a terminal held by
// XOFF cannot keep the channels from being closed; the end writes the rest.
std::size_t PosixStandardStreams::write_output(std::string_view bytes) {
  const std::size_t size = bytes.size();
  while (!bytes.empty() && !output_failed_) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EINTR) {
      if (caught_signal() != 0) return size - bytes.size();
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd watch{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&watch, 1, -1);
    } else {
      output_failed_ = true;
    }
  }
  return size;
}

}  // namespace osplotm::platform
