// A display file as a caller's ANSI-BBS terminal of 80 columns by 25 rows
// shows it: the bytes drawn in code page 437 with the PC's colours, the
// board's @-codes read as the board sends them, and the screens that the
// caller sees at each @PAUSE@.
//
// What is read:
// - @XY@, two hex digits in capitals: the colour, background X and
//   foreground Y, as the PC attribute byte 0xXY (bit 7 blinks);
// - @CLS@: every cell a blank in colour 07, the cursor home, the colour 07;
// - @PAUSE@: the screen ends here (the board waits for a key);
// - any other @NAME@ (capitals, digits and _, up to 32): a macro of the
//   board, drawn as it stands in macro_attribute;
// - CR to column 1; LF down one row, the column kept (an LF-only file
//   shows its staircase); TAB to the next of columns 9, 17, ... 80; BS one
//   column left; FF clears the screen as @CLS@ does, in the current colour;
//   BEL and NUL draw nothing; every other byte shows its CP437 glyph;
// - text wraps after column 80 (a character written in column 80 leaves
//   the cursor there until the next one), and a row below row 25 scrolls
//   all 25 rows up, the new row blank in the current colour;
// - 0x1A ends the file: what follows (a SAUCE record) is not drawn;
// - ESC [ ... m, the colours: 0, 1 (bright), 5 (blink), 7 (reverse), 22,
//   25, 27, 30-37, 39, 40-47, 49, 90-97 and 100-107 (a background of 8
//   colours, the bright ones as the plain); the cursor: H and f (place),
//   A, B, C, D (up, down, right, left), s and u (keep and go back), J
//   (0, 1, 2: erase below, above, all; 2 also homes, as ANSI.SYS does) and
//   K (0, 1, 2: erase the row right, left, whole). Every other complete
//   sequence (ESC [ ? 7 h, ESC ( B, ...) draws nothing and does nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace osplotm {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
using ScreenCells = std::array<std::array<Cell, screen_columns>, screen_rows>;

// A macro of the board stands out: yellow on magenta.
inline constexpr std::uint8_t macro_attribute = 0x5E;

// One screen as the caller sees it when it ends.
struct DisplayScreen {
  ScreenCells cells;    // [row - 1][column - 1]
  bool paused = false;  // ended by @PAUSE@ (else by the end of the file)
  // The rows its text took since the screen was last cleared: the lowest
  // row written, plus the rows scrolled off the top meanwhile.
  int rows = 0;
  int cursor_row = 1;     // 1 to 25
  int cursor_column = 1;  // 1 to 80
};

// The screens of a display file, in order: one at each @PAUSE@, and one at
// the end when a glyph was drawn or cells blanked after the last pause (or the
// file has none). Always at least one.
std::vector<DisplayScreen> display_screens(std::string_view bytes);

// The pieces a display file is made of, as the screen reads them.
enum class Piece {
  glyph,    // one byte drawn
  colour,   // @XY@: value the attribute
  clear,    // @CLS@
  pause,    // @PAUSE@
  macro,    // @NAME@, drawn as it stands
  escape,   // ESC and what belongs to it
  control,  // CR, LF, TAB, BS, BEL, FF, NUL: value the byte
  end,      // 0x1A, or the end of the bytes
};
struct Token {
  Piece kind = Piece::end;
  std::size_t length = 0;
  std::uint8_t value = 0;
};
// The piece that starts at `at`.
Token token_at(std::string_view bytes, std::size_t at);

}  // namespace osplotm
