/*
 * Checks the CP437 tables against hand-picked glyphs and then by rules that run over the codes: no
 * control characters, UTF-8 that decodes to the same glyph, and a way back to each code but 0. The
 * decoder below is written separately from the encoder, so the two check each other.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace osplotm::platform {
namespace {

// Handles well-formed sequences of one to three bytes, which is as long as the table's entries
// get; it does not validate its input.
std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
    // The mask also removes the sign bits that a negative char brings along when it is widened.
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
    out += c;
    i += length;
  }
  return out;
}

TEST(Cp437Test, KnownGlyphs) {
  EXPECT_EQ(cp437_glyph(0x00), U' ');
  EXPECT_EQ(cp437_glyph(0x01), U'☺');
  EXPECT_EQ(cp437_glyph(0x07), U'•');
  EXPECT_EQ(cp437_glyph(0x1B), U'←');
  EXPECT_EQ(cp437_glyph(0x1F), U'▼');
  EXPECT_EQ(cp437_glyph('A'), U'A');
  EXPECT_EQ(cp437_glyph(0x7F), U'⌂');
  EXPECT_EQ(cp437_glyph(0x80), U'Ç');
  EXPECT_EQ(cp437_glyph(0x9E), U'₧');
  EXPECT_EQ(cp437_glyph(0xB0), U'░');
  EXPECT_EQ(cp437_glyph(0xC4), U'─');
  EXPECT_EQ(cp437_glyph(0xCD), U'═');
  EXPECT_EQ(cp437_glyph(0xDB), U'█');
  EXPECT_EQ(cp437_glyph(0xE1), U'ß');
  EXPECT_EQ(cp437_glyph(0xE6), U'µ');
  EXPECT_EQ(cp437_glyph(0xFE), U'■');
  EXPECT_EQ(cp437_glyph(0xFF), U'\u00A0');
}

TEST(Cp437Test, NoCodeShowsAsAControlCharacterAndAllButTheBlanksDiffer) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437_glyph(static_cast<std::uint8_t>(code));
    // Besides the codes below 0x20, this rules out 0x7F and the control range 0x80 to 0x9F.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "code " << code;
    seen.insert(glyph);
  }
  EXPECT_EQ(seen.size(), 255u) << "only 0x00 and 0x20 share a glyph";
}

TEST(Cp437Test, Utf8EncodesTheGlyph) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(decode_utf8(cp437_utf8(c)), std::u32string(1, cp437_glyph(c))) << "code " << code;
  }
  EXPECT_EQ(cp437_utf8(0xC9), "╔");
  EXPECT_EQ(cp437_utf8(0x03), "♥");
}

TEST(Cp437Test, EveryGlyphLeadsBackToItsCode) {
  // Starts at 1, because code 0 shows a blank and would lead back to 0x20.
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(cp437_code(cp437_glyph(c)), c) << "code " << code;
  }
  EXPECT_EQ(cp437_code(U' '), 0x20) << "the blank is never code 0";
  // The code point's low byte is not the code: 0xC9 as a code is a box corner.
  EXPECT_EQ(cp437_code(U'\u00C9'), 0x90);
}

TEST(Cp437Test, CharactersNoCodeShowsHaveNoCode) {
  // These fall before the first table entry, into gaps between entries and past the last one.
  for (const char32_t glyph :
       {U'\0', U'\n', U'\x7F', U'\x80', U'\u20AC', U'\u4E2D', U'\U0001F600'}) {
    EXPECT_FALSE(cp437_code(glyph).has_value()) << "U+" << std::hex << static_cast<unsigned>(glyph);
  }
}

}  // namespace
}  // namespace osplotm::platform
