// A real terminal emulator (libvterm), 25 rows by 80 columns unless told
// otherwise, to read back what the program sent to its terminal: glyphs, PC
// colours, blink, cursor, and the lines scrolled off its top.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace osplotm::test {

class VTermScreen {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;

  VTermScreen() : VTermScreen(rows, columns) {}
  VTermScreen(int height, int width);
  ~VTermScreen();
  VTermScreen(const VTermScreen&) = delete;
  VTermScreen& operator=(const VTermScreen&) = delete;

  // Bytes as the terminal receives them (UTF-8 text and escape sequences).
  void feed(std::string_view bytes);

  int height() const { return height_; }
  int width() const { return width_; }
  // A new size, as a window resized: the screen keeps its top-left part.
  void resize(int height, int width);

  // Rows and columns from 1. A cell never written holds a blank.
  char32_t glyph(int row, int column) const;
  std::string glyph_utf8(int row, int column) const;
  // The colours as PC palette numbers, mapped back from the ANSI colours the
  // terminal was sent: foreground 0 to 15, background 0 to 7 (8 to 15 when a
  // bright background was sent). -1 when the cell has the terminal's default
  // colour, -2 for a colour outside the 16 (an RGB or 256-colour value).
  int foreground(int row, int column) const;
  int background(int row, int column) const;
  bool blink(int row, int column) const;
  // Bold, underline, reverse and the like: none of them is ever wanted.
  bool other_attributes(int row, int column) const;

  int cursor_row() const;     // 1 to 25
  int cursor_column() const;  // 1 to 80
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }

  // The row's glyphs as UTF-8, trailing blanks kept.
  std::string row_text(int row) const;

  // The lines scrolled off the top, oldest first, as UTF-8 without
  // trailing blanks.
  const std::vector<std::string>& scrollback() const { return scrollback_; }

 private:
  struct Emulator;  // libvterm's terminal and screen
  friend struct Emulator;
  std::unique_ptr<Emulator> emulator_;
  int height_;
  int width_;
  bool cursor_visible_ = true;
  int bells_ = 0;
  std::vector<std::string> scrollback_;
};

// Whether a terminal that received `output` shows `text` (UTF-8) on one of
// its rows: for read_until, since the console sends only what changed and
// a text seldom arrives in one piece.
bool screen_shows(std::string_view output, std::string_view text);

// The UTF-8 bytes of one code point.
std::string utf8(char32_t c);

}  // namespace osplotm::test
