/*
 * Writes text straight to standard output or standard error through one shared loop, and returns
 * this host's fixed help, manual and licence texts.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/plain_output.h"

namespace osplotm::platform {
namespace {

bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      // Interrupted before any byte was taken: the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: after 4 of 10 bytes, the other 6 follow.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// LF is this host's line end: the texts go out as they are.
bool write_to_standard_output(std::string_view bytes) {
  return write_all(STDOUT_FILENO, bytes);
}

bool write_to_standard_error(std::string_view bytes) {
  return write_all(STDERR_FILENO, bytes);
}

std::span<const std::string_view> host_help_options() {
  return {};
}

std::string_view documentation() {
  return "osplotm(1)";
}

std::string_view licence_text() {
  return "/usr/share/doc/osplotm/copyright or LICENSE";
}

}  // namespace osplotm::platform
