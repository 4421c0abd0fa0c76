// Code page 437: the glyph of every one of the 256 character codes, as the
// PC text screen shows it, for a terminal that speaks Unicode.
#pragma once

#include <cstdint>
#include <string_view>

namespace osplotm::platform {

// The Unicode code point of the glyph that code shows: 0x00 a blank, 0x01 to
// 0x1F and 0x7F their pictures (smileys, card suits, arrows, the house),
// 0x80 to 0xFF the accented letters, box drawing, shades, Greek and maths,
// 0xFF a no-break space. No code maps to a control character.
char32_t cp437_glyph(std::uint8_t code);

// The same glyph encoded as UTF-8 (one to three bytes).
std::string_view cp437_utf8(std::uint8_t code);

}  // namespace osplotm::platform
