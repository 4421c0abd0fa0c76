#include "windows/windows_standard_streams.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/pc_colours.h"
#include "windows/windows_names.h"
#include "windows/windows_signals.h"

namespace osplotm::platform {

namespace {

constexpr char escape = '\x1b';

// ANSI colour n is console colour ansi_to_console(n): the console keeps the
// PC's order.
WORD ansi_to_console(int ansi) {
  return static_cast<WORD>(pc_to_ansi[static_cast<std::size_t>(ansi)]);
}

// The length of the UTF-8 character that starts with `lead`.
std::size_t utf8_length(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Appends the character at `bytes` (whole) as UTF-16.
void append_utf16(std::string_view bytes, std::wstring& out) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  char32_t c = lead;
  if (bytes.size() > 1) {
    c = lead & (0x7F >> bytes.size());
    for (std::size_t i = 1; i < bytes.size(); ++i) c = (c << 6) | (bytes[i] & 0x3F);
  }
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

// Where the sequence that starts at `text[0]` (ESC) ends, or npos when the
// text ends first: ESC [ parameters and one final byte from @ to ~.
std::size_t sequence_end(std::string_view text) {
  if (text.size() < 2) return std::string_view::npos;
  if (text[1] != '[') return 2;
  for (std::size_t i = 2; i < text.size(); ++i) {
    if (text[i] >= 0x40 && text[i] <= 0x7E) return i + 1;
  }
  return std::string_view::npos;
}

std::vector<int> parameters(std::string_view list) {
  std::vector<int> numbers;
  while (true) {
    const std::size_t end = std::min(list.find(';'), list.size());
    int number = 0;
    std::from_chars(list.data(), list.data() + end, number);
    numbers.push_back(number);
    if (end == list.size()) break;
    list.remove_prefix(end + 1);
  }
  return numbers;
}

// Whether the console carries out VT sequences. Some take the mode and keep
// the sequences as text in their cells (Wine's console does): a reset of
// the colours, which a console that carries it out shows as nothing, is
// written where the cursor is; if the cursor moved, the cells it covered
// are put back and the console is written through its cell interface.
bool carries_out_sequences(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO before;
  if (!::GetConsoleScreenBufferInfo(output, &before)) return false;
  constexpr wchar_t probe[] = L"\x1b[m";
  constexpr SHORT length = 3;
  CHAR_INFO kept[length];
  const COORD size{length, 1};
  SMALL_RECT area{before.dwCursorPosition.X, before.dwCursorPosition.Y,
                  static_cast<SHORT>(before.dwCursorPosition.X + length - 1),
                  before.dwCursorPosition.Y};
  const bool read = ::ReadConsoleOutputW(output, kept, size, COORD{0, 0}, &area) != 0;
  DWORD written = 0;
  ::WriteConsoleW(output, probe, length, &written, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO after;
  if (!::GetConsoleScreenBufferInfo(output, &after)) return false;
  if (after.dwCursorPosition.X == before.dwCursorPosition.X &&
      after.dwCursorPosition.Y == before.dwCursorPosition.Y) {
    return true;
  }
  if (read) ::WriteConsoleOutputW(output, kept, size, COORD{0, 0}, &area);
  ::SetConsoleCursorPosition(output, before.dwCursorPosition);
  return false;
}

}  // namespace

WindowsStandardStreams::WindowsStandardStreams() : output_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
  if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE) return;
  if (!::GetConsoleMode(output_, &found_mode_)) return;
  console_ = true;
  ::GetConsoleCursorInfo(output_, &found_cursor_);
  // A console may tell a size that it refuses to be set to.
  if (found_cursor_.dwSize < 1 || found_cursor_.dwSize > 100) found_cursor_.dwSize = 25;
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (::GetConsoleScreenBufferInfo(output_, &screen)) found_attributes_ = screen.wAttributes;
  attributes_ = found_attributes_;
  sequences_ = ::SetConsoleMode(output_, found_mode_ | ENABLE_PROCESSED_OUTPUT |
                                             ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 &&
               carries_out_sequences(output_);
  if (!sequences_) ::SetConsoleMode(output_, found_mode_);
  keep_console_output(output_, found_mode_, found_cursor_, found_attributes_, sequences_);
}

WindowsStandardStreams::~WindowsStandardStreams() {
  if (!console_) return;
  clear_status();
  keep_console_output(INVALID_HANDLE_VALUE, 0, found_cursor_, 0, false);
  ::SetConsoleMode(output_, found_mode_);
}

bool WindowsStandardStreams::input_is_terminal() {
  DWORD mode = 0;
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  return input != nullptr && input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode);
}

TerminalSize WindowsStandardStreams::output_terminal_size() {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!console_ || !::GetConsoleScreenBufferInfo(output_, &screen)) return {};
  return {screen.srWindow.Bottom - screen.srWindow.Top + 1,
          screen.srWindow.Right - screen.srWindow.Left + 1};
}

void WindowsStandardStreams::write_output(std::string_view bytes) {
  if (output_failed_ || output_ == nullptr || output_ == INVALID_HANDLE_VALUE) return;
  if (console_) {
    write_console(bytes);
  } else {
    write_file(bytes);
  }
}

// The title changes no cell of the screen; a console without a window
// keeps it all the same. The title found is read first, at most as long as
// a console lets a title be.
void WindowsStandardStreams::show_status(std::string_view line) {
  if (!console_) return;
  if (!status_shown_) {
    std::wstring title(32768, L'\0');
    title.resize(::GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size())));
    found_title_ = std::move(title);
    status_shown_ = true;
  }
  ::SetConsoleTitleW(wide_name(line).c_str());
}

void WindowsStandardStreams::clear_status() {
  if (!status_shown_) return;
  ::SetConsoleTitleW(found_title_.c_str());
  status_shown_ = false;
}

void WindowsStandardStreams::write_file(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(output_, bytes.data(), asked, &written, nullptr) || written == 0) {
      output_failed_ = true;
      return;
    }
    bytes.remove_prefix(written);
  }
}

// UTF-8 text and sequences, split into characters; a character or a
// sequence cut off at the end waits for the next write.
void WindowsStandardStreams::write_console(std::string_view bytes) {
  std::string joined;
  if (!unfinished_.empty()) {
    joined = std::move(unfinished_);
    unfinished_.clear();
    joined.append(bytes);
    bytes = joined;
  }
  std::wstring text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::string_view rest = bytes.substr(i);
    if (rest[0] == escape && !sequences_) {
      const std::size_t end = sequence_end(rest);
      if (end == std::string_view::npos) break;
      put_cells(text);
      text.clear();
      carry_out(rest.substr(0, end));
      i += end;
      continue;
    }
    if ((rest[0] == '\a' || rest[0] == '\r' || rest[0] == '\n') && !sequences_) {
      // The console beeps, returns and feeds lines (scrolling at the
      // bottom) itself; the cursor is then where it left it.
      put_cells(text);
      text.clear();
      place_cursor();
      write_wide(std::wstring(1, static_cast<wchar_t>(rest[0])));
      take_cursor();
      ++i;
      continue;
    }
    const std::size_t length = utf8_length(static_cast<unsigned char>(rest[0]));
    if (length > rest.size()) break;
    append_utf16(rest.substr(0, length), text);
    i += length;
  }
  unfinished_.assign(bytes.substr(i));
  if (sequences_) {
    write_wide(text);
  } else {
    put_cells(text);
    place_cursor();
  }
}

void WindowsStandardStreams::write_wide(const std::wstring& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
    if (!::WriteConsoleW(output_, text.data() + done, asked, &written, nullptr) || written == 0) {
      output_failed_ = true;
      return;
    }
    done += written;
  }
}

// Cells are written where the cursor is, in the colours set, and the cursor
// moves on; the last column keeps it (nothing wraps or scrolls).
void WindowsStandardStreams::put_cells(const std::wstring& text) {
  if (text.empty()) return;
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!::GetConsoleScreenBufferInfo(output_, &screen)) return;
  const SHORT width = static_cast<SHORT>(screen.srWindow.Right - screen.srWindow.Left + 1);
  const COORD at{static_cast<SHORT>(screen.srWindow.Left + column_),
                 static_cast<SHORT>(screen.srWindow.Top + row_)};
  const DWORD room = column_ < width ? static_cast<DWORD>(width - column_) : 0;
  const DWORD count = std::min<DWORD>(static_cast<DWORD>(text.size()), room);
  if (count == 0) return;
  // Glyphs and colours in one write, so the console shows them at once.
  std::vector<CHAR_INFO> cells(count);
  for (DWORD i = 0; i < count; ++i) {
    cells[i].Char.UnicodeChar = text[i];
    cells[i].Attributes = attributes_;
  }
  SMALL_RECT area{at.X, at.Y, static_cast<SHORT>(at.X + count - 1), at.Y};
  ::WriteConsoleOutputW(output_, cells.data(), COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                        &area);
  column_ = static_cast<SHORT>(std::min<int>(column_ + static_cast<int>(count), width - 1));
}

void WindowsStandardStreams::take_cursor() {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!::GetConsoleScreenBufferInfo(output_, &screen)) return;
  row_ = static_cast<SHORT>(screen.dwCursorPosition.Y - screen.srWindow.Top);
  column_ = static_cast<SHORT>(screen.dwCursorPosition.X - screen.srWindow.Left);
}

// Blanks in the colours set, from the cursor to the end of its line (K) or
// of the window (J); the cursor stays.
void WindowsStandardStreams::erase(bool below) {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!::GetConsoleScreenBufferInfo(output_, &screen)) return;
  const int width = screen.srWindow.Right - screen.srWindow.Left + 1;
  const int height = screen.srWindow.Bottom - screen.srWindow.Top + 1;
  if (column_ >= width || row_ >= height) return;
  int count = width - column_;
  if (below) count += (height - row_ - 1) * width;
  // Rows of the buffer are as wide as the window here: the console's own
  // buffer may be wider, so each row is filled on its own.
  for (int done = 0, row = row_, column = column_; done < count; ++row, column = 0) {
    const int length = width - column;
    const COORD at{static_cast<SHORT>(screen.srWindow.Left + column),
                   static_cast<SHORT>(screen.srWindow.Top + row)};
    DWORD filled = 0;
    ::FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(length), at, &filled);
    ::FillConsoleOutputAttribute(output_, attributes_, static_cast<DWORD>(length), at, &filled);
    done += length;
  }
}

void WindowsStandardStreams::place_cursor() {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!::GetConsoleScreenBufferInfo(output_, &screen)) return;
  ::SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(screen.srWindow.Left + column_),
                                            static_cast<SHORT>(screen.srWindow.Top + row_)});
}

// The sequences the screen uses: the cursor placed (H), the colours (m),
// erasing to the end of the line (K) and below (J), the cursor shown and
// hidden (?25h, ?25l). Others are left out (the console never wraps cells
// written this way, so ?7l and ?7h need nothing), blinking too: the console's cells cannot blink
// (their blink bit is a bright background), so blinking text keeps its colours and stays still.
void WindowsStandardStreams::carry_out(std::string_view sequence) {
  if (sequence.size() < 3) return;
  const char final = sequence.back();
  std::string_view list = sequence.substr(2, sequence.size() - 3);
  if (!list.empty() && list[0] == '?') {
    if (list == "?25") {
      CONSOLE_CURSOR_INFO cursor = found_cursor_;
      cursor.bVisible = final == 'h';
      ::SetConsoleCursorInfo(output_, &cursor);
    }
    return;
  }
  const std::vector<int> numbers = parameters(list);
  if (final == 'H') {
    row_ = static_cast<SHORT>(std::max(1, numbers[0]) - 1);
    column_ = static_cast<SHORT>(std::max(1, numbers.size() > 1 ? numbers[1] : 1) - 1);
  } else if (final == 'K' || final == 'J') {
    erase(final == 'J');
  } else if (final == 'm') {
    for (const int number : numbers) {
      if (number == 0) {
        attributes_ = found_attributes_;
      } else if (number >= 30 && number <= 37) {
        attributes_ = static_cast<WORD>((attributes_ & ~0x0F) | ansi_to_console(number - 30));
      } else if (number >= 90 && number <= 97) {
        attributes_ = static_cast<WORD>((attributes_ & ~0x0F) | ansi_to_console(number - 90) |
                                        FOREGROUND_INTENSITY);
      } else if (number >= 40 && number <= 47) {
        attributes_ = static_cast<WORD>((attributes_ & ~0x70) | ansi_to_console(number - 40) << 4);
      }
    }
  }
}

}  // namespace osplotm::platform
