// What osplotm --check tells about the screens a run would write: matters
// of taste that the run itself keeps quiet about. Each finding is one line,
// without "osplotm: warning: " and line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace osplotm {

// About an output file, `name` ("OSPLOT2.BBS"), whose lines are `bytes`
// (each ended CR LF): a screen that does not fit on a caller's 80 x 25
// screen together with the pause prompt, a line wider than 80 columns
// (codes count zero), an @-code with a character no hex digit in capitals
// where a colour is meant, UTF-8 where CP437 belongs.
std::vector<std::string> output_file_findings(std::string_view name, std::string_view bytes);

// About the source, `name`, whose bytes are `bytes` as they lie on disk: a
// SAUCE record after the end mark 0x1A. Empty when there is none.
std::vector<std::string> source_file_findings(std::string_view name, std::string_view bytes);

// The columns a line of a display file takes on the caller's screen: each
// glyph one, TAB to the next tab stop, BS one back; the @-codes, macros and
// ESC sequences none. The widest stretch between two line feeds.
int visible_columns(std::string_view line);

}  // namespace osplotm
