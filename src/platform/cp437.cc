/*
 * Translates between CP437 codes and Unicode in both directions. glyph_of is the single source:
 * from it two tables are built at compile time, one holding the UTF-8 bytes of each code, the
 * other holding glyph and code pairs sorted by glyph. The forward functions index directly, while
 * cp437_code searches the sorted table.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>

namespace osplotm::platform {
namespace {

// The pictures of the codes below the blank; code 0 shows as a blank.
constexpr std::array<char32_t, 32> low_glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

constexpr char32_t house = 0x2302;  // code 7F

constexpr std::array<char32_t, 128> high_glyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// Codes 0x20 to 0x7E are their own code points; the rest come from the tables. Code 0xE1, for
// example, reads high_glyphs[0x61], which is U+00DF.
constexpr char32_t glyph_of(unsigned code) {
  if (code < 0x20) return low_glyphs[code];
  if (code == 0x7F) return house;
  if (code < 0x80) return code;
  return high_glyphs[code - 0x80];
}

// The bytes are held in place, with no terminator, so size must go along with them.
struct Utf8 {
  std::array<char, 3> bytes{};
  std::uint8_t size = 0;
};

// Every glyph lies below U+10000, so three bytes always do.
constexpr Utf8 encode(char32_t c) {
  Utf8 out;
  if (c < 0x80) {
    out.bytes[0] = static_cast<char>(c);
    out.size = 1;
  } else if (c < 0x800) {
    out.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    out.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    out.size = 2;
  } else {
    // Code 0xC9 shows U+2554, which is split into 4, 6 and 6 bits and becomes E2 95 94.
    out.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    out.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    out.size = 3;
  }
  return out;
}

constexpr std::array<Utf8, 256> make_utf8_table() {
  std::array<Utf8, 256> table{};
  for (unsigned code = 0; code < 256; ++code) table[code] = encode(glyph_of(code));
  return table;
}

constexpr std::array<Utf8, 256> utf8_table = make_utf8_table();

struct GlyphCode {
  char32_t glyph;
  std::uint8_t code;
};

// Codes 0x01 to 0xFF by glyph, for the way back.
constexpr std::array<GlyphCode, 255> make_codes_by_glyph() {
  std::array<GlyphCode, 255> table{};
  // Code 0 is left out because it shares the blank with 0x20; with both in the table, the way back
  // would be ambiguous. The remaining 255 glyphs all differ, so the sort meets no ties.
  for (unsigned code = 1; code < 256; ++code) {
    table[code - 1] = {glyph_of(code), static_cast<std::uint8_t>(code)};
  }
  std::sort(table.begin(), table.end(),
            [](const GlyphCode& a, const GlyphCode& b) { return a.glyph < b.glyph; });
  return table;
}

constexpr std::array<GlyphCode, 255> codes_by_glyph = make_codes_by_glyph();

}  // namespace

char32_t cp437_glyph(std::uint8_t code) {
  return glyph_of(code);
}

std::string_view cp437_utf8(std::uint8_t code) {
  const Utf8& glyph = utf8_table[code];
  // The view points into the static table and stays valid for the whole run.
  return {glyph.bytes.data(), glyph.size};
}

std::optional<std::uint8_t> cp437_code(char32_t glyph) {
  // Plain ASCII needs no search. U+007F is excluded, since code 0x7F shows the house instead.
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<std::uint8_t>(glyph);
  const auto found = std::lower_bound(
      codes_by_glyph.begin(), codes_by_glyph.end(), glyph,
      [](const GlyphCode& entry, char32_t wanted) { return entry.glyph < wanted; });
  // lower_bound gives the first entry not below the glyph, which need not be a match: U+20AC lands
  // on U+2190 and is refused. A glyph above the last entry gives end(), which must be tested
  // before it is read.
  if (found == codes_by_glyph.end() || found->glyph != glyph) return std::nullopt;
  return found->code;
}

}  // namespace osplotm::platform
