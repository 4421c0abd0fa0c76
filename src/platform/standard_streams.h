// Standard output and standard input as the console sees them: is each a
// terminal, how large is the terminal, writing bytes to standard output, and
// a line shown beside the screen (a console window's title).
#pragma once

#include <string_view>

namespace osplotm::platform {

// Rows and columns of a terminal; 0 for a size not known.
struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  virtual bool output_is_terminal() = 0;
  virtual bool input_is_terminal() = 0;
  // The size of the terminal standard output is, as it is now (it changes
  // when the window is resized). Not known unless a host tells it.
  virtual TerminalSize output_terminal_size() { return {}; }
  // Whether the terminal standard output is has not yet taken everything
  // written to it: bytes still in its output queue (a slow serial link), or
  // bytes that write_output_if_room() kept (a reader that keeps up no
  // longer, a terminal stopped by XOFF), which it tries to send now. Never,
  // unless a host tells it.
  virtual bool output_waiting() { return false; }
  // Writes what the terminal takes now, without waiting, and keeps the rest:
  // it goes first, in order, with the next write. A host that cannot tell
  // writes it all.
  virtual void write_output_if_room(std::string_view bytes) { write_output(bytes); }
  // Writes all of bytes, in order. A standard output that refuses them (a
  // closed pipe, a full disk) loses them: nothing raises.
  virtual void write_output(std::string_view bytes) = 0;
  // Shows a line of CP437 text outside the screen, where it changes no
  // cell of it (a console window's title), until clear_status() puts back
  // what was there before. Nowhere, unless a host has such a place.
  virtual void show_status(std::string_view /*line*/) {}
  virtual void clear_status() {}
};

}  // namespace osplotm::platform
