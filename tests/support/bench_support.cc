/*
 * Builds deterministic display text in memory: both generators reserve the exact final size, then
 * append padded lines seeded by line number.
 */
#include "support/bench_support.h"

#include <stdexcept>

namespace osplotm::bench {
namespace {

// `text` padded with a repeating pattern of printable bytes to `length`.
std::string padded_line(std::string text, std::size_t length, int seed) {
  while (text.size() < length) {
    // Seed 3 after "@CLS@" starts at 'A' + 8, an 'I'.
    text += static_cast<char>('A' + (seed + static_cast<int>(text.size())) % 26);
  }
  // Cuts as well as pads: a length below 7 would truncate "@PAUSE@".
  text.resize(length);
  return text;
}

}  // namespace

std::string display_file(int screens, int lines, std::size_t line_length) {
  // Guarantees first < last below; in a one-line screen "@CLS@" would win and "@PAUSE@" be lost.
  if (lines < 2 * screens) throw std::invalid_argument("every screen needs two code lines");
  std::string file;
  file.reserve(static_cast<std::size_t>(lines) * (line_length + 2));
  for (int screen = 0; screen < screens; ++screen) {
    // Spreads the remainder: 10 lines over 3 screens give 0-2, 3-5, 6-9.
    const int first = lines * screen / screens;
    const int last = lines * (screen + 1) / screens - 1;
    for (int line = first; line <= last; ++line) {
      std::string text = line == first ? "@CLS@" : line == last ? "@PAUSE@" : "@0F@ ";
      file += padded_line(std::move(text), line_length, line);
      file += "\r\n";
    }
  }
  return file;
}

std::string plain_lines(int lines, std::size_t line_length) {
  std::string file;
  file.reserve(static_cast<std::size_t>(lines) * (line_length + 2));
  for (int line = 0; line < lines; ++line) {
    file += padded_line("", line_length, line);
    file += "\r\n";
  }
  return file;
}

}  // namespace osplotm::bench
