// What the program should write, worked out here from the file rules alone,
// so that the end-to-end tests do not lean on the program's own code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace osplotm::test {

// A display file of three screens, each ended by its pause line.
inline const std::string three_screens =
    "@CLS@@0F@Callers\r\n\xDB\xDB\xDB\r\n@PAUSE@\r\n"
    "@CLS@Uploads\r\n\xB1\xB1\r\n@PAUSE@\r\n"
    "@CLS@Downloads\r\n@PAUSE@\r\n";

// Ninety-nine screens (the most there are names for), each a "@CLS@" line
// that begins with `heading`, `lines` text lines and a "@PAUSE@" line: a copy
// that lasts long enough for a key or a signal to meet it while it goes on.
inline std::string many_screens(int lines, const std::string& heading = "@CLS@Screen ") {
  std::string source;
  for (int screen = 1; screen <= 99; ++screen) {
    source += heading + std::to_string(screen) + "\r\n";
    for (int line = 1; line <= lines; ++line) source += "line " + std::to_string(line) + "\r\n";
    source += "@PAUSE@\r\n";
  }
  return source;
}

// The lines of a text file: a CR ends a line and takes an LF right after it
// along; an LF stays in the line, and so does a CR that directly follows it;
// NULs vanish (a NUL after a line's CR begins the next line); the data end at
// the first 0x1A.
inline std::vector<std::string> text_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  const std::string data = bytes.substr(0, bytes.find('\x1A'));
  std::string line;
  bool in_line = false;
  bool after_line_feed = false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r' && !after_line_feed) {
      lines.push_back(line);
      line.clear();
      in_line = false;
      if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
      continue;
    }
    in_line = true;
    after_line_feed = c == '\n';
    if (c != '\0') line += c;
  }
  if (in_line) lines.push_back(line);
  return lines;
}

// The line of 79 "═" (CP437 0xCD) between the entries of OSPLOTM.ERR.
inline const std::string log_separator = std::string(79, '\xCD') + "\r\n";

inline std::string as_text_file(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

struct ExpectedSplit {
  std::vector<std::string> files;  // the bytes of OSPLOT1.BBS, OSPLOT2.BBS, ...
  bool fails = false;              // the run ends with a run-time error
};

// The screens are counted by "@CLS@" lines and cut after "@PAUSE@" lines.
// Without a pause line left, a file takes the rest of the source, and a
// further screen fails; so does the hundredth screen.
inline ExpectedSplit expected_split(const std::string& source) {
  const std::vector<std::string> lines = text_lines(source);
  std::size_t screens = 0;
  for (const std::string& line : lines) {
    if (line.find("@CLS@") != std::string::npos) ++screens;
  }
  ExpectedSplit expected;
  std::size_t next = 0;
  bool ran_out = false;
  for (std::size_t screen = 1; screen <= screens; ++screen) {
    if (ran_out || screen == 100) {
      expected.fails = true;
      break;
    }
    std::vector<std::string> file;
    while (next < lines.size()) {
      file.push_back(lines[next++]);
      if (file.back().find("@PAUSE@") != std::string::npos) break;
    }
    ran_out = file.empty() || file.back().find("@PAUSE@") == std::string::npos;
    expected.files.push_back(as_text_file(file));
  }
  return expected;
}

}  // namespace osplotm::test
