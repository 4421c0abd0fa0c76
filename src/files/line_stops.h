// Finding, in a block read from a text file, the next byte that the reading
// rules act on: the bytes between are taken as they stand.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace osplotm {

// The first of `stops` in [from, to); `to` when there is none. Each is
// looked for only before the nearest one found so far.
inline const char* find_first_of_bytes(const char* from, const char* to,
                                       std::initializer_list<char> stops) {
  for (const char stop : stops) {
    if (const void* at = std::memchr(from, stop, static_cast<std::size_t>(to - from))) {
      to = static_cast<const char*>(at);
    }
  }
  return to;
}

// The first CR, LF, NUL or 0x1A from `from` on; `to` when there is none.
inline const char* find_line_stop(const char* from, const char* to) {
  return find_first_of_bytes(from, to, {'\r', '\n', '\0', '\x1A'});
}

// The first CR, NUL, 0x1A or `mark` from `from` on; `to` when there is none.
inline const char* find_line_stop_or_mark(const char* from, const char* to, char mark) {
  return find_first_of_bytes(from, to, {'\r', mark, '\0', '\x1A'});
}

}  // namespace osplotm
