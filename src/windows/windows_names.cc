/*
 * Converts names between CP437 bytes and UTF-16, one character at a time; only the way back can
 * fail.
 */
#include "windows/windows_names.h"

#include "platform/cp437.h"

namespace osplotm::platform {

std::wstring wide_name(std::string_view cp437) {
  std::wstring wide;
  wide.reserve(cp437.size());
  // Every glyph lies below U+10000: one UTF-16 unit each.
  for (const char byte : cp437) {
    // Through uint8_t first: where char is signed, a byte from 0x80 up would otherwise turn
    // negative.
    wide += static_cast<wchar_t>(cp437_glyph(static_cast<std::uint8_t>(byte)));
  }
  return wide;
}

std::optional<std::string> cp437_name(std::wstring_view wide) {
  std::string name;
  name.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; an unpaired surrogate is looked up
        // as it stands.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    const std::optional<std::uint8_t> code = cp437_code(c);
    if (!code) return std::nullopt;
    name += static_cast<char>(*code);
  }
  return name;
}

}  // namespace osplotm::platform
