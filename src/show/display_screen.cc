/*
 * Plays the bytes of a display file on a model of an 80 x 25 text screen and returns a picture of
 * it at each pause. token_at cuts the bytes into pieces, one per call and without state, and
 * display_screens hands each piece to a CallerScreen, which holds the cells, cursor, colours and
 * row count. The screen is not cleared by a pause, so what follows is drawn over what was there.
 * At the end of the data one more picture is taken if something was drawn or blanked since the
 * last pause.
 */
#include "show/display_screen.h"

#include <algorithm>
#include <string>

#include "platform/pc_colours.h"

namespace osplotm {
namespace {

constexpr std::uint8_t plain_attribute = 0x07;
constexpr std::uint8_t end_of_file = 0x1A;
constexpr std::uint8_t escape_byte = 0x1B;
constexpr std::size_t longest_macro_name = 32;

// Small letters give -1, which is why "@0f@" is no colour.
int upper_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool macro_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The bytes that act instead of drawing. Other low bytes, such as 0x01, are drawn, as CP437 has
// glyphs for them.
bool is_control(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0C:
    case 0x0D:
      return true;
    default:
      return false;
  }
}

// Needs an @ at `at`. The order decides: "@07@" and "@CLS@" would also pass as macro names, so
// colours and the two commands are tried before macros.
Token at_code(std::string_view bytes, std::size_t at) {
  const std::string_view rest = bytes.substr(at);
  if (rest.size() >= 4 && rest[3] == '@') {
    const int background = upper_hex_value(rest[1]);
    const int foreground = upper_hex_value(rest[2]);
    if (background >= 0 && foreground >= 0) {
      // The first digit is the background and lands in the high four bits: "@1E@" gives 0x1E.
      return {Piece::colour, 4, static_cast<std::uint8_t>(background << 4 | foreground)};
    }
  }
  if (rest.starts_with("@CLS@")) return {Piece::clear, 5, 0};
  if (rest.starts_with("@PAUSE@")) return {Piece::pause, 7, 0};
  std::size_t name = 0;
  // The name may have 32 characters at most; without a closing @ right after it, the text is no
  // macro.
  while (1 + name < rest.size() && name < longest_macro_name && macro_character(rest[1 + name])) {
    ++name;
  }
  if (name > 0 && 1 + name < rest.size() && rest[1 + name] == '@') {
    return {Piece::macro, name + 2, 0};
  }
  // An @ that opens no code is a character like any other, and the bytes after it are cut afresh.
  return {Piece::glyph, 1, '@'};
}

// ESC [, parameter bytes, intermediate bytes, one final byte; or ESC,
// intermediate bytes and one final byte (ESC ( B). A sequence broken by any
// other byte ends before it; an ESC alone is dropped.
Token escape_at(std::string_view bytes, std::size_t at) {
  // Bytes above 0x7F match none of the ranges below, whether char is signed or not, so they end
  // the sequence and are left for the next token.
  std::size_t i = at + 1;
  if (i < bytes.size() && bytes[i] == '[') {
    ++i;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
    if (i < bytes.size() && bytes[i] >= 0x40 && bytes[i] <= 0x7E) ++i;
    return {Piece::escape, i - at, 0};
  }
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x7E) ++i;
  return {Piece::escape, i - at, 0};
}

// The numbers of ESC [ n ; n ... X; an empty one is -1.
std::vector<int> parameters(std::string_view sequence) {
  std::vector<int> numbers;
  if (sequence.size() < 3) return numbers;
  const std::string_view inside = sequence.substr(2, sequence.size() - 3);
  int number = -1;
  for (const char c : inside) {
    if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing int, here and where the number is
      // added to a row or column.
      number = std::min(9999, (number < 0 ? 0 : number * 10) + (c - '0'));
    } else if (c == ';') {
      numbers.push_back(number);
      number = -1;
    }
  }
  // The last number has no semicolon after it. This also means that a sequence of three bytes or
  // more yields at least one entry: ESC [ m gives a single -1, so front() can be used on the
  // result.
  numbers.push_back(number);
  return numbers;
}

// For cursor moves, where a missing, empty or zero number means 1.
int count_or_one(const std::vector<int>& numbers, std::size_t index) {
  if (index >= numbers.size() || numbers[index] <= 0) return 1;
  return numbers[index];
}

// The model screen. Rows and columns count from 1 and the cells from 0; row_ stays within 1 to 25
// and column_ within 1 to 81.
class CallerScreen {
 public:
  CallerScreen() { clear(plain_attribute); }

  void draw(std::uint8_t code) {
    // The wrap waits for the next glyph. A line of exactly 80 glyphs followed by CR LF therefore
    // moves down one row, not two.
    if (column_ > screen_columns) {
      column_ = 1;
      line_feed();
    }
    cells_[row_ - 1][column_ - 1] = Cell{code, attribute_};
    lowest_ = std::max(lowest_, row_);
    changed_ = true;
    ++column_;
  }
  void draw_as_macro(std::string_view text) {
    // The macro's value is not known here, so its own text is drawn, both @ included, and the
    // file's colour is put back afterwards.
    const std::uint8_t kept = attribute_;
    attribute_ = macro_attribute;
    for (const char c : text) draw(static_cast<std::uint8_t>(c));
    attribute_ = kept;
  }

  void control(std::uint8_t byte) {
    switch (byte) {
      case 0x0D:
        move_to(row_, 1);
        break;
      case 0x0A:
        // Ends a waiting wrap; otherwise the next glyph would move down a second row.
        column_ = std::min(column_, screen_columns);
        line_feed();
        break;
      case 0x09:
        // Columns 1 to 8 go to 9, and 9 to 16 go to 17; from the last stop the cursor halts at 80,
        // not 81.
        move_to(row_,
                std::min(screen_columns, (std::min(column_, screen_columns) - 1) / 8 * 8 + 9));
        break;
      case 0x08:
        move_to(row_, std::max(1, std::min(column_, screen_columns) - 1));
        break;
      case 0x0C:
        clear(attribute_);
        break;
      default:  // BEL and NUL draw nothing
        break;
    }
  }

  // Also homes the cursor and starts the row count anew. The drawing colour is left alone:
  // `attribute` is just for the blank cells.
  void clear(std::uint8_t attribute) {
    for (auto& row : cells_) row.fill(Cell{' ', attribute});
    row_ = 1;
    column_ = 1;
    lowest_ = 0;
    scrolled_ = 0;
    changed_ = true;
  }

  void escape(std::string_view sequence) {
    // Lets through only sequences that begin with ESC [ and have at least one byte more, which
    // parameters() and sequence[2] depend on.
    if (sequence.size() < 3 || sequence[1] != '[') return;
    if (sequence[2] >= 0x3C && sequence[2] <= 0x3F) return;  // a private sequence
    const std::vector<int> numbers = parameters(sequence);
    // A waiting wrap counts as column 80 for moves, saving and erasing.
    const int column = std::min(column_, screen_columns);
    switch (sequence.back()) {
      case 'm':
        // Applied from left to right, so in ESC [ 0 ; 1 m the reset comes before the bright.
        for (const int number : numbers) select_graphic(number);
        break;
      case 'H':
      case 'f':
        // move_to checks nothing, so each caller must keep the target on the screen, or draw would
        // write outside the cells.
        move_to(std::clamp(count_or_one(numbers, 0), 1, screen_rows),
                std::clamp(count_or_one(numbers, 1), 1, screen_columns));
        break;
      case 'A':
        move_to(std::max(1, row_ - count_or_one(numbers, 0)), column);
        break;
      case 'B':
        move_to(std::min(screen_rows, row_ + count_or_one(numbers, 0)), column);
        break;
      case 'C':
        move_to(row_, std::min(screen_columns, column + count_or_one(numbers, 0)));
        break;
      case 'D':
        move_to(row_, std::max(1, column - count_or_one(numbers, 0)));
        break;
      case 's':
        saved_row_ = row_;
        saved_column_ = column;
        break;
      case 'u':
        move_to(saved_row_, saved_column_);
        break;
      case 'J':
        // An empty number is 0 here, not 1: ESC [ J erases from the cursor on.
        erase_display(std::max(0, numbers.front()));
        break;
      case 'K':
        erase_line(std::max(0, numbers.front()), row_, column);
        break;
      default:
        break;
    }
  }

  void set_attribute(std::uint8_t attribute) { attribute_ = attribute; }

  DisplayScreen snapshot(bool paused) const {
    DisplayScreen screen;
    screen.cells = cells_;
    screen.paused = paused;
    // The lowest row drawn on plus the rows scrolled off since the last clear. A pause does not
    // restart this count.
    screen.rows = lowest_ + scrolled_;
    screen.cursor_row = row_;
    screen.cursor_column = std::min(column_, screen_columns);
    return screen;
  }
  // Whether a glyph was drawn or cells blanked since the last snapshot (a
  // scroll alone does not count).
  bool changed() const { return changed_; }
  void mark_shown() { changed_ = false; }

 private:
  void move_to(int row, int column) {
    row_ = row;
    column_ = column;
  }

  // Moves down a row and keeps the column; on row 25 the contents move up instead and a blank row
  // comes in below.
  void line_feed() {
    if (row_ < screen_rows) {
      ++row_;
      return;
    }
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_.back().fill(Cell{' ', attribute_});
    ++scrolled_;
    // Text moves up with the scroll, so the sum in snapshot stays the same: 25 + 0 becomes 24 + 1,
    // and the count grows when the new row is drawn on.
    if (lowest_ > 0) --lowest_;
  }

  void blank(int row, int from, int to) {
    for (int column = from; column <= to; ++column) {
      cells_[row - 1][column - 1] = Cell{' ', attribute_};
    }
    changed_ = true;
  }

  void erase_line(int how, int row, int column) {
    if (how == 0) blank(row, column, screen_columns);
    if (how == 1) blank(row, 1, column);
    if (how == 2) blank(row, 1, screen_columns);
  }

  void erase_display(int how) {
    const int column = std::min(column_, screen_columns);
    if (how == 0) {
      erase_line(0, row_, column);
      for (int row = row_ + 1; row <= screen_rows; ++row) blank(row, 1, screen_columns);
    } else if (how == 1) {
      for (int row = 1; row < row_; ++row) blank(row, 1, screen_columns);
      erase_line(1, row_, column);
    } else if (how == 2) {
      // Unlike the two partial erasures, this homes the cursor and restarts the row count.
      clear(attribute_);
    }
  }

  // Changes the attribute byte: bits 0 to 2 foreground, 3 bright, 4 to 6 background, 7 blink.
  // Numbers without a branch leave it as it is.
  void select_graphic(int number) {
    const int low = attribute_ & 0x07;
    const int bright = attribute_ & 0x08;
    const int back = (attribute_ >> 4) & 0x07;
    const int blink = attribute_ & 0x80;
    int result = attribute_;
    if (number <= 0) {
      result = plain_attribute;
    } else if (number == 1) {
      result = attribute_ | 0x08;
    } else if (number == 22) {
      result = attribute_ & ~0x08;
    } else if (number == 5) {
      result = attribute_ | 0x80;
    } else if (number == 25) {
      result = attribute_ & ~0x80;
    } else if (number == 7 || number == 27) {
      // Reverse: the two colours trade places; 27 puts them back.
      if ((number == 7) != reversed_) {
        // Bright and blink stay where they are: 0x1E becomes 0x69, and the same swap turns that
        // back into 0x1E. The test above keeps a second 7 in a row from undoing the first.
        result = blink | low << 4 | bright | back;
        reversed_ = number == 7;
      }
    } else if (number >= 30 && number <= 37) {
      // ANSI and the PC number the eight colours in a different order, hence the table; the branch
      // keeps the index within 0 to 7.
      result = (attribute_ & ~0x07) | platform::pc_to_ansi[number - 30];
    } else if (number == 39) {
      result = (attribute_ & ~0x07) | 0x07;
    } else if (number >= 40 && number <= 47) {
      result = (attribute_ & ~0x70) | platform::pc_to_ansi[number - 40] << 4;
    } else if (number == 49) {
      result = attribute_ & ~0x70;
    } else if (number >= 90 && number <= 97) {
      result = (attribute_ & ~0x07) | 0x08 | platform::pc_to_ansi[number - 90];
    } else if (number >= 100 && number <= 107) {
      result = (attribute_ & ~0x70) | platform::pc_to_ansi[number - 100] << 4;
    }
    attribute_ = static_cast<std::uint8_t>(result);
  }

  ScreenCells cells_{};
  int row_ = 1;
  int column_ = 1;  // 81: a character was written in column 80
  int saved_row_ = 1;
  int saved_column_ = 1;
  // 0 until a glyph is drawn after a clear; blank rows above a glyph count, those below it do not.
  int lowest_ = 0;
  int scrolled_ = 0;
  bool changed_ = false;
  bool reversed_ = false;
  std::uint8_t attribute_ = plain_attribute;
};

}  // namespace

// Each token but the end is at least one byte long, so a caller that adds `length` moves forward.
// Past the data and at 0x1A the answer is the end.
Token token_at(std::string_view bytes, std::size_t at) {
  if (at >= bytes.size()) return {Piece::end, 0, 0};
  const auto byte = static_cast<std::uint8_t>(bytes[at]);
  if (byte == end_of_file) return {Piece::end, 0, 0};
  if (byte == '@') return at_code(bytes, at);
  if (byte == escape_byte) return escape_at(bytes, at);
  if (is_control(byte)) return {Piece::control, 1, byte};
  return {Piece::glyph, 1, byte};
}

std::vector<DisplayScreen> display_screens(std::string_view bytes) {
  std::vector<DisplayScreen> screens;
  CallerScreen screen;
  std::size_t at = 0;
  for (Token token = token_at(bytes, at); token.kind != Piece::end;
       at += token.length, token = token_at(bytes, at)) {
    const std::string_view piece = bytes.substr(at, token.length);
    switch (token.kind) {
      case Piece::glyph:
        screen.draw(token.value);
        break;
      case Piece::colour:
        screen.set_attribute(token.value);
        break;
      case Piece::clear:
        // Two calls, because clear colours the cells but not what is drawn next.
        screen.clear(plain_attribute);
        screen.set_attribute(plain_attribute);
        break;
      case Piece::pause:
        screens.push_back(screen.snapshot(true));
        screen.mark_shown();
        break;
      case Piece::macro:
        screen.draw_as_macro(piece);
        break;
      case Piece::escape:
        screen.escape(piece);
        break;
      case Piece::control:
        screen.control(token.value);
        break;
      case Piece::end:
        break;
    }
  }
  // A CR LF after the last @PAUSE@ draws nothing and so adds no screen, while an empty file still
  // gives one blank screen of 0 rows.
  if (screens.empty() || screen.changed()) screens.push_back(screen.snapshot(false));
  return screens;
}

}  // namespace osplotm
