/*
 * Writes finished screens out in two forms, coloured text and an HTML page, from the same cells.
 * The text form walks the rows, drops what is blank on black at the ends and sends a colour where
 * it changes. The HTML form goes over the cells twice: first to collect the attributes in use, for
 * which it writes style rules, then to write a span per cell that refers to those rules by class
 * name. Names from the host are made fit for the page before they are put into it.
 */
#include "show/screen_text.h"

#include <algorithm>
#include <array>
#include <set>

#include "console/console_renderer.h"
#include "platform/cp437.h"

namespace osplotm {
namespace {

// A cell that shows nothing but black.
bool black_blank(const Cell& cell) {
  // 0x00 and 0xFF show as blanks in CP437, like the space. The mask 0x70 takes the background
  // without the blink bit, so a space in 0x87 counts as black too; the foreground of a blank
  // cannot be seen.
  return (cell.code == ' ' || cell.code == 0x00 || cell.code == 0xFF) &&
         (cell.attribute & 0x70) == 0;
}

// Just the blanks at the right end are dropped: those before a glyph hold its place. 0 means that
// the whole row is blank.
int used_columns(const std::array<Cell, screen_columns>& row) {
  int used = screen_columns;
  while (used > 0 && black_blank(row[used - 1])) --used;
  return used;
}

void add_screen_text(const DisplayScreen& screen, std::string& out) {
  int rows = screen_rows;
  while (rows > 0 && used_columns(screen.cells[rows - 1]) == 0) --rows;
  // A blank row above the last used one still gives its line break, so the rows below keep their
  // place.
  for (int r = 0; r < rows; ++r) {
    const auto& row = screen.cells[r];
    const int used = used_columns(row);
    // No attribute has this value, so the first cell of a row sends its colour; it must, because
    // the row before ended with a reset.
    int attribute = -1;
    for (int c = 0; c < used; ++c) {
      if (row[c].attribute != attribute) {
        attribute = row[c].attribute;
        out += sgr_of_attribute(row[c].attribute);
      }
      out += platform::cp437_utf8(row[c].code);
    }
    if (used > 0) out += "\x1b[0m";
    out += '\n';
  }
}

// The 16 colours of the PC's text screen, as a VGA shows them.
constexpr std::array<std::string_view, 16> pc_rgb = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

constexpr std::string_view hex_digits = "0123456789abcdef";

// 0x9E gives "a9e". The letter in front is needed because a CSS class selector cannot start with a
// bare digit. The style rules and the spans both take their names from here and so agree.
std::string attribute_class(std::uint8_t attribute) {
  std::string name = "a";
  name += hex_digits[attribute >> 4];
  name += hex_digits[attribute & 15];
  return name;
}

// The entity that stands for `c` on a page, or "" where c stands for itself.
std::string_view html_entity(char32_t c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return {};
  }
}

void add_escaped(char32_t glyph, std::string_view utf8, std::string& out) {
  const std::string_view entity = html_entity(glyph);
  out += entity.empty() ? utf8 : entity;
}

// The policy blocks whatever the page might load and allows the inline style, without which the
// grid and its colours would be lost. The head is left open for the title and the style.
constexpr std::string_view page_head =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// Each cell 9 by 16 pixels, as on a VGA; the glyph in the reader's own
// monospaced font, cut to its cell.
constexpr std::string_view page_style =
    "body{background:#000;color:#aaa;margin:16px;font-family:monospace}\n"
    "h2{font:bold 16px monospace;color:#fff;margin:24px 0 8px}\n"
    ".screen{display:grid;grid-template-columns:repeat(80,9px);"
    "grid-template-rows:repeat(25,16px);width:720px;height:400px;"
    "font:15px/16px \"DejaVu Sans Mono\",monospace;overflow:hidden}\n"
    ".screen "
    "span{display:block;width:9px;height:16px;overflow:hidden;text-align:center;white-space:pre}\n"
    "@keyframes blink{50%{color:transparent}}\n"
    ".blink{animation:blink 0.9s step-end infinite}\n"
    "@media (prefers-reduced-motion:reduce){.blink{animation:none}}\n";

}  // namespace

// `at` must lie within the bytes. ASCII gives 0 like a broken sequence, so a caller has to treat
// single bytes itself.
std::size_t utf8_sequence_at(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, which would otherwise read past the end of a sequence cut short.
  if (at + length > bytes.size()) return 0;
  // The mask keeps the lead byte's own bits, 0x1F for a length of 2: C3 A9 gives 3, then 3 << 6 |
  // 0x29 = 0xE9.
  std::uint32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  // Turns down a value written longer than it need be (E0 80 80 gives 0, below 0x800), the
  // surrogates, and what lies past the end of Unicode.
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

std::string html_escaped_name(std::string_view name) {
  std::string out;
  for (std::size_t at = 0; at < name.size();) {
    if (const std::size_t length = utf8_sequence_at(name, at)) {
      // Copied without a look for markup: the bytes of a longer sequence are all 0x80 or above.
      out += name.substr(at, length);
      at += length;
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(name[at]);
    if (const std::string_view entity = html_entity(byte); !entity.empty()) {
      out += entity;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += name[at];
    } else {
      // Control bytes, 0x7F and stray high bytes become visible glyphs. One byte is taken at a
      // time, so a valid sequence right after a stray byte is still found.
      out += platform::cp437_utf8(byte);
    }
    ++at;
  }
  return out;
}

std::string screens_as_text(std::span<const FileScreens> files) {
  std::string out;
  // Kept across the files, so that the form feed also parts the last screen of one from the first
  // of the next, and none stands at the start.
  bool first = true;
  for (const FileScreens& file : files) {
    for (const DisplayScreen& screen : file.screens) {
      if (!first) out += "\f\n";
      first = false;
      add_screen_text(screen, out);
    }
  }
  return out;
}

std::string screens_as_html(std::span<const FileScreens> files) {
  // Collected before anything is written, because the style comes ahead of the cells; the set
  // gives one rule per attribute, in rising order.
  std::set<std::uint8_t> attributes;
  for (const FileScreens& file : files) {
    for (const DisplayScreen& screen : file.screens) {
      for (const auto& row : screen.cells) {
        for (const Cell& cell : row) attributes.insert(cell.attribute);
      }
    }
  }
  std::string out(page_head);
  out += "<title>";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) out += ", ";
    out += html_escaped_name(files[i].name);
  }
  out += "</title>\n<style>\n";
  out += page_style;
  for (const std::uint8_t attribute : attributes) {
    out += "." + attribute_class(attribute) + "{color:";
    out += pc_rgb[attribute & 15];
    out += ";background:";
    // Bit 7 is the blink and not part of the colour: 0x9E has background 1, #0000aa, and
    // foreground 14, #ffff55.
    out += pc_rgb[(attribute >> 4) & 7];
    out += "}\n";
  }
  out += "</style>\n</head>\n<body>\n";
  for (const FileScreens& file : files) {
    const std::string name = html_escaped_name(file.name);
    for (std::size_t number = 1; number <= file.screens.size(); ++number) {
      const DisplayScreen& screen = file.screens[number - 1];
      const std::string title = name + ", screen " + std::to_string(number) + " of " +
                                std::to_string(file.screens.size());
      out += "<section>\n<h2>" + title + "</h2>\n";
      // The title also stands inside a quoted attribute here, which is why the quotes in a name
      // must be escaped as well as its angle brackets.
      out += "<div class=\"screen\" role=\"img\" aria-label=\"" + title + "\">\n";
      // The spans carry no position: the grid fills itself row by row, so all 80 cells of all 25
      // rows must be written, blanks too, or the later ones would shift.
      for (const auto& row : screen.cells) {
        for (const Cell& cell : row) {
          out += "<span class=\"" + attribute_class(cell.attribute);
          if ((cell.attribute & 0x80) != 0) out += " blink";
          out += "\">";
          add_escaped(platform::cp437_glyph(cell.code), platform::cp437_utf8(cell.code), out);
          out += "</span>";
        }
        out += '\n';
      }
      out += "</div>\n</section>\n";
    }
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace osplotm
