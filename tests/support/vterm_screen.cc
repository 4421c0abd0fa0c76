/*
 * Runs terminal output through libvterm and answers questions about the resulting screen in PC
 * terms. Cells and the cursor's position are read from libvterm at each call, whereas cursor
 * visibility, bells and scrolled-off lines come through callbacks while bytes are fed and are kept
 * in the VTermScreen. The public side counts rows and columns from 1, libvterm from 0; cell_at
 * converts for the cell readers and the cursor readers add 1.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

#include <stdexcept>

namespace osplotm::test {
namespace {

// ANSI colour n is PC colour ansi_to_pc[n] (red and blue, cyan and brown
// swap places).
constexpr int ansi_to_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The default flag is tested first, since a default colour also carries an ordinary colour value.
// Bit 3, the bright bit, is kept and the low three bits are mapped: index 9 gives 8 | 4 = 12,
// index 3 gives 6.
int pc_colour(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return -2;
  const int index = colour.indexed.idx;
  return (index & 8) | ansi_to_pc[index & 7];
}

VTermScreenCell cell_at(const ::VTermScreen* screen, int height, int width, int row, int column) {
  // Without this check a wrong position would pass for a blank, because a cell left zeroed reads
  // as a space.
  if (row < 1 || row > height || column < 1 || column > width) {
    throw std::out_of_range("cell outside the screen");
  }
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

}  // namespace

// The lead byte tells the length and each further byte carries six bits: U+2588 becomes E2 96 88.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

struct VTermScreen::Emulator {
  Emulator(VTermScreen& owner, int height, int width) : vt(vterm_new(height, width)) {
    if (vt == nullptr) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    // libvterm keeps a pointer to this table, not a copy, so it has to outlive every emulator. One
    // table serves them all, as the owner is passed separately.
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = &Emulator::on_settermprop;
      c.bell = &Emulator::on_bell;
      c.sb_pushline = &Emulator::on_pushline;
      return c;
    }();
    vterm_screen_set_callbacks(screen, &callbacks, &owner);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }

  static int on_pushline(int width, const VTermScreenCell* cells, void* owner) {
    std::string line;
    // An unwritten cell holds 0 and becomes a space, so gaps inside the line keep their width; a
    // wholly blank row is stored as "".
    for (int column = 0; column < width; ++column) {
      line +=
          utf8(cells[column].chars[0] == 0 ? U' ' : static_cast<char32_t>(cells[column].chars[0]));
    }
    while (line.ends_with(' ')) line.pop_back();
    static_cast<VTermScreen*>(owner)->scrollback_.push_back(line);
    return 1;
  }

  static int on_settermprop(VTermProp prop, VTermValue* value, void* owner) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<VTermScreen*>(owner)->cursor_visible_ = value->boolean != 0;
    }
    // Returning 1 for the other properties matters too: libvterm stores a new value only when the
    // callback accepts it.
    return 1;
  }
  static int on_bell(void* owner) {
    ++static_cast<VTermScreen*>(owner)->bells_;
    return 1;
  }

  VTerm* vt;
  ::VTermScreen* screen;
};

VTermScreen::VTermScreen(int height, int width)
    : emulator_(std::make_unique<Emulator>(*this, height, width)), height_(height), width_(width) {}

void VTermScreen::resize(int height, int width) {
  vterm_set_size(emulator_->vt, height, width);
  vterm_screen_flush_damage(emulator_->screen);
  // cell_at checks against these, so they must change together with libvterm's own size.
  height_ = height;
  width_ = width;
}

// Defined here because unique_ptr needs the complete Emulator to delete it, and the header only
// declares that type.
VTermScreen::~VTermScreen() = default;

// May be called with output in pieces: libvterm keeps its parser state between calls, so an escape
// sequence cut in two is still understood.
void VTermScreen::feed(std::string_view bytes) {
  vterm_input_write(emulator_->vt, bytes.data(), bytes.size());
  vterm_screen_flush_damage(emulator_->screen);
}

char32_t VTermScreen::glyph(int row, int column) const {
  const VTermScreenCell cell = cell_at(emulator_->screen, height_, width_, row, column);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string VTermScreen::glyph_utf8(int row, int column) const {
  return utf8(glyph(row, column));
}

int VTermScreen::foreground(int row, int column) const {
  return pc_colour(cell_at(emulator_->screen, height_, width_, row, column).fg, true);
}

int VTermScreen::background(int row, int column) const {
  return pc_colour(cell_at(emulator_->screen, height_, width_, row, column).bg, false);
}

bool VTermScreen::blink(int row, int column) const {
  return cell_at(emulator_->screen, height_, width_, row, column).attrs.blink != 0;
}

bool VTermScreen::other_attributes(int row, int column) const {
  const VTermScreenCellAttrs attrs = cell_at(emulator_->screen, height_, width_, row, column).attrs;
  return attrs.bold || attrs.underline || attrs.italic || attrs.reverse || attrs.strike ||
         attrs.font || attrs.dwl || attrs.dhl;
}

int VTermScreen::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return pos.row + 1;
}

// After a glyph in the last column libvterm holds the cursor there until the next glyph wraps, so
// 80 columns never give 81.
int VTermScreen::cursor_column() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return pos.col + 1;
}

// A glyph outside ASCII takes several bytes, so an offset into this string is a column only while
// the text before it is ASCII.
std::string VTermScreen::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= width_; ++column) text += glyph_utf8(row, column);
  return text;
}

// Replays the whole output on a new 25 by 80 terminal at each call. Text that wraps onto a second
// row, or has scrolled off or been overwritten by the end, is not found.
bool screen_shows(std::string_view output, std::string_view text) {
  VTermScreen screen;
  screen.feed(output);
  for (int row = 1; row <= VTermScreen::rows; ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace osplotm::test
