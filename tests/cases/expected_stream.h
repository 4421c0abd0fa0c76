// What the program writes to standard output when it is no terminal: the
// texts it puts on the screen, raw, each line end as CR LF, a BEL per beep,
// and the report of a run-time error.
#pragma once

#include <string>

#include "cases/texts.h"

namespace osplotm::test {

inline std::string repeated(int count, char c) {
  return std::string(static_cast<std::size_t>(count), c);
}

// The panel as it is drawn: banner, box rows, title lines, frame corners,
// top and bottom, sides, shadow, label, wait message.
inline std::string panel_stream() {
  std::string s(texts::banner);
  for (int row = 4; row <= 8; ++row) s += repeated(41, ' ') + "\r\n";
  s += "Ostraplot (Multi-File)\r\nVersion 1.0  Revision A\r\nKestrune Programming, Inc.\r\n";
  s += "\xC9\xBB\xC8\xBC";
  s += repeated(37, '\xCD') + repeated(37, '\xCD');
  s += repeated(6, '\xBA');
  for (int row = 5; row <= 8; ++row) s += "\xB0\xB0\r\n";
  s += repeated(41, '\xB0');
  s += texts::processing_label;
  s += texts::wait_message;
  s += "\r\n";
  return s;
}

inline const std::string four_beeps = "\a\a\a\a";

inline std::string failure_notice_stream() {
  return texts::error_label + "\r\n" + texts::log_pointer + four_beeps;
}

// A name shown in file_field: the field blanked, then the name.
inline std::string file_field_stream(const std::string& name) {
  return repeated(12, ' ') + name;
}

// The report of a run-time error, up to its location.
inline std::string report_start(const std::string& message) {
  return "\r\n" + message + texts::in_module_at_address;
}

}  // namespace osplotm::test
