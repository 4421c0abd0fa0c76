/*
 * Writes bytes straight to descriptors 1 and 2 through one shared loop; an error other than an
 * interruption drops the rest without telling the caller.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/plain_output.h"

namespace osplotm::platform {
namespace {

void write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      // Interrupted before any byte was taken: `bytes` is unchanged, so the same write is
      // repeated.
      if (errno == EINTR) continue;
      return;
    }
    // A write may be short: 3 of 10 bytes taken leaves 7 for the next turn.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void write_to_standard_output(std::string_view bytes) {
  write_all(STDOUT_FILENO, bytes);
}

void write_to_standard_error(std::string_view bytes) {
  write_all(STDERR_FILENO, bytes);
}

bool standard_error_is_a_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace osplotm::platform
