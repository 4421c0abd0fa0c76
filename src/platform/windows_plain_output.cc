/*
 * Writes bytes to the process's standard handles in a shared loop that drops the rest, silently,
 * once a write fails.
 */
#include <windows.h>

#include <algorithm>

#include "platform/plain_output.h"

namespace osplotm::platform {
namespace {

void write_all(DWORD which, std::string_view bytes) {
  const HANDLE stream = ::GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile counts in 32 bits: uncapped, a size of exactly 4 GiB would be cast to 0.
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    // Stopping at zero bytes written keeps a write that makes no progress from looping forever.
    if (!::WriteFile(stream, bytes.data(), asked, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

void write_to_standard_output(std::string_view bytes) {
  write_all(STD_OUTPUT_HANDLE, bytes);
}

void write_to_standard_error(std::string_view bytes) {
  write_all(STD_ERROR_HANDLE, bytes);
}

bool standard_error_is_a_terminal() {
  const HANDLE stream = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, so a redirected standard error gives false.
  return stream != nullptr && stream != INVALID_HANDLE_VALUE && ::GetConsoleMode(stream, &mode);
}

}  // namespace osplotm::platform
