// canonical_path over arbitrary names. A name it accepts gives a full path
// of at most 129 characters: the drive "C:", a separator, components of at
// most 8 + 3 characters with no "." or ".." left, no letter a to z, no
// refused character, the wildcard mark exactly when the last component holds
// "*" or "?"; and the full path given back to it comes out unchanged. A name
// it refuses raises 64 or 68, nothing else.
//
// The first input byte picks the working directory (bit 7: it cannot be
// learned); the rest is the name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/run_time_error.h"
#include "doubles/memory_file_system.h"
#include "files/paths.h"

namespace {

using osplotm::CanonicalPath;
using osplotm::RunTimeError;

[[noreturn]] void fail(const char* what, std::string_view name, std::string_view path) {
  std::fprintf(stderr, "canonical_path_fuzz: %s\n  name: %.*s\n  path: %.*s\n", what,
               static_cast<int>(name.size()), name.data(), static_cast<int>(path.size()),
               path.data());
  std::abort();
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// What a component of a full path may hold: a base of up to 8 characters,
// then optionally "." and up to 3 more. (An empty component comes of two
// separators in a row, and a lone "." of a base ended by a dot.)
bool is_full_path_component(std::string_view component) {
  const auto dot = component.find('.');
  const std::string_view base = component.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
  if (base.empty() && dot != std::string_view::npos) return false;  // "." or ".."
  if (base.size() > 8 || extension.size() > 3) return false;
  for (const char c : component) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || (c >= 'a' && c <= 'z') || std::strchr("\"+,:;<=>[]|", c) != nullptr) {
      return false;
    }
  }
  return extension.find('.') == std::string_view::npos;
}

void check_full_path(std::string_view name, const CanonicalPath& full) {
  const std::string_view path = full.path;
  if (path.size() > 129) fail("longer than 129 characters", name, path);
  if (path.size() < 3 || path.substr(0, 2) != "C:" || !is_separator(path[2])) {
    fail("does not begin with C: and a separator", name, path);
  }
  std::size_t start = 3;
  for (;;) {
    const std::size_t end = path.find_first_of("\\/", start);
    const std::string_view component =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!is_full_path_component(component)) fail("a component breaks the rules", name, path);
    if (end == std::string_view::npos) {
      const bool wildcard = component.find_first_of("*?") != std::string_view::npos;
      if (wildcard != full.wildcard) fail("the wildcard mark is wrong", name, path);
      break;
    }
    start = end + 1;
  }
}

constexpr const char* working_directories[] = {
    "/",
    "/WC",
    "/home/sysop/bbs",
    "/A/B/C/D/E/F/G/H",
    "/WILDCAT/DISPLAY.DIR",
    // C:\ and this make 112 characters: a relative name of 17 more fills
    // the 129.
    ("/ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/"
     "ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDE"),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t steering = data[0];
  const std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);
  osplotm::fuzzing::MemoryFileSystem files(
      working_directories[(steering & 0x7F) % std::size(working_directories)]);
  if ((steering & 0x80) != 0) files.lose_working_directory();
  osplotm::platform::set_file_system(&files);

  try {
    const CanonicalPath full = osplotm::canonical_path(name);
    check_full_path(name, full);
    CanonicalPath again{};
    try {
      again = osplotm::canonical_path(full.path);
    } catch (const RunTimeError&) {
      fail("the full path is refused", name, full.path);
    }
    if (again.path != full.path || again.wildcard != full.wildcard) {
      fail("the full path changes when given again", name, again.path);
    }
  } catch (const RunTimeError& raised) {
    if (raised.number != osplotm::error::bad_file_name &&
        raised.number != osplotm::error::device_unavailable) {
      fail("refused with an unexpected error", name, "");
    }
  }
  osplotm::platform::set_file_system(nullptr);
  return 0;
}
