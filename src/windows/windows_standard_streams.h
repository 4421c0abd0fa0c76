// The standard output and input of a Windows process. A console output is
// written in UTF-16 (WriteConsoleW), so that no code page setting matters:
// with the console's VT processing on, the screen's sequences go to it as
// they are; where the console refuses VT processing (or takes the mode but
// shows the sequences as text, as Wine's console does), they are carried
// out through its cell interface instead (cursor placement, colours, the
// cursor shown and hidden). A redirected output gets the bytes unchanged.
// The console's mode, and its title if a status took it, are put back at the
// end.
#pragma once

#include <windows.h>

#include <string>

#include "platform/standard_streams.h"

namespace osplotm::platform {

class WindowsStandardStreams final : public StandardStreams {
 public:
  WindowsStandardStreams();
  ~WindowsStandardStreams() override;
  WindowsStandardStreams(const WindowsStandardStreams&) = delete;
  WindowsStandardStreams& operator=(const WindowsStandardStreams&) = delete;

  bool output_is_terminal() override { return console_; }
  bool input_is_terminal() override;
  // The console's window, which the panel is clipped to.
  TerminalSize output_terminal_size() override;
  void write_output(std::string_view bytes) override;
  // In the console window's title; the title found is put back.
  void show_status(std::string_view line) override;
  void clear_status() override;

  // Whether the console took VT processing (false: its cell interface).
  bool sequences() const { return sequences_; }

 private:
  void write_file(std::string_view bytes);
  void write_console(std::string_view bytes);
  void write_wide(const std::wstring& text);
  // The cell interface: a run of text at the cursor, and one sequence.
  void put_cells(const std::wstring& text);
  void carry_out(std::string_view sequence);
  void erase(bool below);
  // The console's cursor from the cell interface's, and back.
  void place_cursor();
  void take_cursor();

  HANDLE output_;
  bool console_ = false;
  bool sequences_ = false;
  bool output_failed_ = false;
  DWORD found_mode_ = 0;
  CONSOLE_CURSOR_INFO found_cursor_{};
  WORD found_attributes_ = 0x07;
  // The console's title while a status is shown in its place.
  bool status_shown_ = false;
  std::wstring found_title_;
  // Bytes of a character or a sequence that the next write completes.
  std::string unfinished_;
  // The cell interface's cursor (0-based, within the window) and colours.
  SHORT row_ = 0;
  SHORT column_ = 0;
  WORD attributes_ = 0x07;
};

}  // namespace osplotm::platform
