/*
 * Writes plain text to the standard streams with Windows line ends, and supplies the help options
 * and document names of this host. Both writers convert the text first and then share one loop
 * that writes until nothing is left.
 */
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/plain_output.h"

namespace osplotm::platform {
namespace {

bool write_all(DWORD which, std::string_view bytes) {
  const HANDLE stream = ::GetStdHandle(which);
  // With no stream to write to, only an empty text counts as written.
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return bytes.empty();
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so a longer text goes out in pieces of at most 1 GiB.
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    // A write that succeeds with zero bytes would otherwise repeat forever.
    if (!::WriteFile(stream, bytes.data(), asked, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Windows' own line end: each LF of the program's texts goes out as CR LF.
std::string with_host_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Static storage keeps the span from host_help_options valid for the whole run.
constexpr std::array<std::string_view, 2> help_options = {"/?", "-?"};

}  // namespace

bool write_to_standard_output(std::string_view bytes) {
  return write_all(STD_OUTPUT_HANDLE, with_host_line_ends(bytes));
}

bool write_to_standard_error(std::string_view bytes) {
  return write_all(STD_ERROR_HANDLE, with_host_line_ends(bytes));
}

std::span<const std::string_view> host_help_options() {
  return help_options;
}

// No manual pages here: the documentation comes beside the program.
std::string_view documentation() {
  return "README.txt beside osplotm.exe";
}

std::string_view licence_text() {
  return "LICENSE.txt beside osplotm.exe";
}

}  // namespace osplotm::platform
