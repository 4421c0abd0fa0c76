// Strings of the system: byte strings in code page 437 of 0 to 32,767 bytes,
// held and passed as values, with the string operations the run uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_time_error.h"

namespace osplotm {

using Text = std::string;

// The longest string the system can hold.
inline constexpr std::size_t max_text_length = 32767;

// The left operand's bytes, then the right's; longer than 32,767 bytes is
// error 5.
Text concat(std::string_view left, std::string_view right, const Where& where = Where::current());

// Only a to z become A to Z; every other byte stays.
Text upper_case(std::string_view text);
inline char upper_case(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Blanks (0x20 only) removed from the start or the end.
Text trim_left(std::string_view text);
Text trim_right(std::string_view text);

// A sign character (blank for zero and positive, "-" for negative), then the
// digits without leading zeros: 7 gives " 7", -12 gives "-12".
Text number_text(std::int16_t number);

// The 1-based position of the first occurrence of `pattern` in `text`, or 0.
// An empty text gives 0; an empty pattern in a non-empty text gives 1.
std::int16_t find_text(std::string_view text, std::string_view pattern);

// True when `text` holds `code` anywhere, byte for byte.
inline bool contains(std::string_view text, std::string_view code) {
  return find_text(text, code) > 0;
}

// What follows the last of `separators` in a path; the whole path when it
// has none. A DOS program's own texts cut at "\" alone ("C:\OUT\OSPLOT1.BBS"
// gives "OSPLOT1.BBS", "a/b.bbs" itself); a name as the host may spell it is
// cut at "/" too.
Text last_part(std::string_view path, std::string_view separators = "\\");

}  // namespace osplotm
