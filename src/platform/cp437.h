// Code page 437: the glyph of every one of the 256 character codes, as the
// PC text screen shows it, for a terminal that speaks Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace osplotm::platform {

// The Unicode code point of the glyph that code shows: 0x00 a blank, 0x01 to
// 0x1F and 0x7F their pictures (smileys, card suits, arrows, the house),
// 0x80 to 0xFF the accented letters, box drawing, shades, Greek and maths,
// 0xFF a no-break space. No code maps to a control character.
char32_t cp437_glyph(std::uint8_t code);

// The same glyph encoded as UTF-8 (one to three bytes).
std::string_view cp437_utf8(std::uint8_t code);

// The code whose glyph this is, for reading host text (names) back into
// CP437; nullopt for a character that no code shows. The blank is 0x20,
// never 0x00.
std::optional<std::uint8_t> cp437_code(char32_t glyph);

}  // namespace osplotm::platform
