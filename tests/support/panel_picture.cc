/*
 * Turns the cells of a Console into SVG in layers: the black page first, then rectangles for the
 * other backgrounds, then the glyphs, because SVG paints later elements over earlier ones. Both
 * cell layers scan the whole screen once per colour and collect the matching cells in a string, so
 * one group carries the fill for all of them and a colour without cells leaves no group. The
 * result depends on nothing but the cells, so a stored picture can be compared with it byte for
 * byte.
 */
#include "support/panel_picture.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/cp437.h"

namespace osplotm {
namespace {

constexpr int cell_width = 9;
constexpr int cell_height = 16;
constexpr int font_size = 15;
constexpr int baseline_offset = 12;  // from the top of a cell

// The standard VGA text palette, colours 0 to 15.
constexpr std::array<std::string_view, 16> vga_palette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

int foreground_of(std::uint8_t attribute) {
  return attribute & 0x0F;
}
// Bit 7 is masked off because it means blinking, which leaves eight backgrounds: attribute 0x9E is
// background 1, foreground 14, blinking.
int background_of(std::uint8_t attribute) {
  return (attribute >> 4) & 0x07;
}
bool blinks(std::uint8_t attribute) {
  return (attribute & 0x80) != 0;
}

// Codes whose glyph is empty: nothing to draw but the background.
bool shows_nothing(std::uint8_t code) {
  return code == 0x00 || code == 0x20 || code == 0xFF;
}

// The glyph lands between tags and not inside an attribute value, so quotes may stay as they are.
// The bytes of a multi-byte UTF-8 glyph lie above 0x7F and pass through unchanged.
void append_escaped(std::string& out, std::string_view glyph) {
  for (char c : glyph) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
}

// One rectangle per run of cells on the same background; black is the page.
void append_backgrounds(std::string& out, const Console& screen) {
  for (int colour = 1; colour < 8; ++colour) {
    std::string rects;
    for (int row = 1; row <= Console::rows; ++row) {
      for (int column = 1; column <= Console::columns;) {
        if (background_of(screen.cell(row, column).attribute) != colour) {
          ++column;
          continue;
        }
        const int first = column;
        // The bound is tested before the cell is read, so a run that reaches the right edge does
        // not ask for a column past the last.
        while (column <= Console::columns &&
               background_of(screen.cell(row, column).attribute) == colour) {
          ++column;
        }
        // Columns count from 1, pixels from 0, and `column` now stands one past the run: columns 5
        // to 7 give x = 4 * 9 = 36 and width = (8 - 5) * 9 = 27.
        rects += "<rect x=\"" + std::to_string((first - 1) * cell_width) + "\" y=\"" +
                 std::to_string((row - 1) * cell_height) + "\" width=\"" +
                 std::to_string((column - first) * cell_width) + "\" height=\"" +
                 std::to_string(cell_height) + "\"/>\n";
      }
    }
    if (rects.empty()) continue;
    out += "<g fill=\"" + std::string(vga_palette[colour]) + "\">\n" + rects + "</g>\n";
  }
}

// One text per glyph, centred in its cell, grouped by colour; the blinking
// groups fade in and out like the screen does.
void append_glyphs(std::string& out, const Console& screen) {
  for (int blink = 0; blink < 2; ++blink) {
    for (int colour = 0; colour < 16; ++colour) {
      std::string texts;
      for (int row = 1; row <= Console::rows; ++row) {
        for (int column = 1; column <= Console::columns; ++column) {
          const Cell& cell = screen.cell(row, column);
          if (shows_nothing(cell.code) || foreground_of(cell.attribute) != colour ||
              blinks(cell.attribute) != (blink == 1)) {
            continue;
          }
          // Half of 9 is 4 in integer division, and the literal .5 puts the lost half pixel back:
          // column 5 gives 36 + 4, written 40.5. This holds only while cell_width is odd.
          texts += "<text x=\"" + std::to_string((column - 1) * cell_width + cell_width / 2) +
                   ".5\" y=\"" + std::to_string((row - 1) * cell_height + baseline_offset) + "\">";
          append_escaped(texts, platform::cp437_utf8(cell.code));
          texts += "</text>\n";
        }
      }
      if (texts.empty()) continue;
      out += "<g fill=\"" + std::string(vga_palette[colour]) + "\">\n";
      // The animation is a child of the group, so it switches the opacity of all the group's texts
      // together.
      if (blink == 1) {
        out +=
            "<animate attributeName=\"opacity\" values=\"1;0\" dur=\"0.9s\" calcMode=\"discrete\" "
            "repeatCount=\"indefinite\"/>\n";
      }
      out += texts + "</g>\n";
    }
  }
}

}  // namespace

std::string panel_picture_svg(const Console& screen) {
  const int width = Console::columns * cell_width;
  const int height = Console::rows * cell_height;
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">\n";
  out +=
      "<desc>The 80 x 25 text screen, one cell of 9 x 16 pixels per character, in the VGA "
      "text colours; blinking text is animated.</desc>\n";
  out += "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" fill=\"" + std::string(vga_palette[0]) + "\"/>\n";
  append_backgrounds(out, screen);
  // The colour groups inherit the font and the anchor from this outer group. The middle anchor
  // makes x the centre of a glyph, which the half-cell offset in append_glyphs counts on.
  out +=
      "<g font-family=\"'DejaVu Sans Mono', 'Liberation Mono', Consolas, monospace\" "
      "font-size=\"" +
      std::to_string(font_size) + "\" text-anchor=\"middle\">\n";
  append_glyphs(out, screen);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace osplotm
