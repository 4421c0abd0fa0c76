/*
 * Examines display bytes held in memory and returns what it finds as ready sentences. An output
 * file is gone through twice: display_screens plays the bytes on a model screen to count rows,
 * then the same bytes are cut at CR LF and searched line by line for width, mistaken colours and
 * UTF-8. Row findings come first in the result, one for each screen that is too tall, while each
 * kind of line finding appears at most once, worded from its first place. Both the row count and
 * the width rest on token_at, so they agree on where a code begins and ends.
 */
#include "show/display_findings.h"

#include <algorithm>

#include "show/display_screen.h"
#include "show/screen_text.h"

namespace osplotm {
namespace {

bool hex_in_small_letters(char c) {
  return c >= 'a' && c <= 'f';
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}
bool letter_or_digit(char c) {
  return digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "@0G@", "@O7@", "@0f@": two letters or digits between two @, at least one
// a digit or a hex digit in small letters, and no colour as they stand.
bool colour_meant(std::string_view four) {
  // Needs four bytes in `four`; the caller has already matched the @ at both ends.
  const char first = four[1];
  const char second = four[2];
  if (!letter_or_digit(first) || !letter_or_digit(second)) return false;
  // "@0F@" leaves here as a proper colour. "@ID@" gets past this line but fails the next test,
  // having no digit and no small a to f, and so passes as a macro.
  if (token_at(four, 0).kind == Piece::colour) return false;
  return digit(first) || digit(second) || hex_in_small_letters(first) ||
         hex_in_small_letters(second);
}

// Cuts at CR LF. A last line without one is kept, but a CR LF at the very end adds no empty line:
// "a\r\n" gives one line. The views point into `bytes`, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    lines.push_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

// Takes the count beyond the line already named, so the callers pass their total less one; zero
// adds nothing.
std::string more_lines(int count) {
  if (count <= 0) return "";
  return count == 1 ? " (and 1 more line)" : " (and " + std::to_string(count) + " more lines)";
}

void add_screen_findings(std::string_view name, std::string_view bytes,
                         std::vector<std::string>& findings) {
  const std::vector<DisplayScreen> screens = display_screens(bytes);
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const DisplayScreen& screen = screens[i];
    // The pause prompt needs a row of its own: 25 rows fit without a pause, 24 with one.
    const int room = screen.paused ? screen_rows - 1 : screen_rows;
    if (screen.rows <= room) continue;
    const std::string which =
        screens.size() == 1 ? "its screen" : "screen " + std::to_string(i + 1);
    findings.push_back(std::string(name) + ": " + which + " takes " + std::to_string(screen.rows) +
                       " rows, and a caller's 80 x 25 screen holds " + std::to_string(room) +
                       (screen.paused ? " above the pause prompt" : "") + ": the top " +
                       (screen.rows - room == 1 ? "row scrolls" : "rows scroll") + " away");
  }
}

void add_line_findings(std::string_view name, std::string_view bytes,
                       std::vector<std::string>& findings) {
  const std::vector<std::string_view> lines = lines_of(bytes);
  int wide = 0;
  int bad_colours = 0;
  int utf8_line = 0;
  bool other_high_bytes = false;
  std::string first_wide;
  std::string first_bad_colour;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string number = std::to_string(i + 1);
    if (const int columns = visible_columns(line); columns > screen_columns) {
      // Counts each wide line but words the message for the first, so three wide lines end in
      // "(and 2 more lines)".
      if (wide++ == 0) {
        first_wide = std::string(name) + " line " + number + " is " + std::to_string(columns) +
                     " columns wide, and a caller's screen wraps it after 80";
      }
    }
    for (std::size_t at = 0; at + 3 < line.size(); ++at) {
      if (line[at] != '@' || line[at + 3] != '@' || !colour_meant(line.substr(at, 4))) continue;
      if (bad_colours++ == 0) {
        first_bad_colour = std::string(name) + " line " + number + " holds \"" +
                           std::string(line.substr(at, 4)) +
                           "\", which is no colour: a colour is two hex digits in capitals, "
                           "such as @0F@";
      }
      // With the loop's own step this passes the whole code, so its closing @ is not tried as the
      // opening of another.
      at += 3;
    }
    for (std::size_t at = 0; at < line.size();) {
      if (static_cast<std::uint8_t>(line[at]) < 0x80) {
        ++at;
      } else if (const std::size_t length = utf8_sequence_at(line, at)) {
        // Line numbers start at 1, which leaves 0 free to mean that no UTF-8 was met.
        if (utf8_line == 0) utf8_line = static_cast<int>(i + 1);
        at += length;
      } else {
        // A high byte outside a valid sequence. One of these anywhere in the file is enough to
        // hold back the UTF-8 finding.
        other_high_bytes = true;
        ++at;
      }
    }
  }
  if (wide > 0) findings.push_back(first_wide + more_lines(wide - 1));
  if (bad_colours > 0) {
    findings.push_back(first_bad_colour +
                       (bad_colours > 1 ? " (" + std::to_string(bad_colours - 1) + " more)" : ""));
  }
  // A CP437 file may hold a byte pair that reads as UTF-8 by chance, but not
  // every byte above 127 in such pairs.
  if (utf8_line > 0 && !other_high_bytes) {
    findings.push_back(std::string(name) + " holds UTF-8 (from line " + std::to_string(utf8_line) +
                       "), which a caller's CP437 screen shows as other characters: save the "
                       "source as CP437, for instance with iconv -f UTF-8 -t CP437");
  }
}

}  // namespace

// Here `column` counts the columns already filled, from 0, unlike the cursor column of the model
// screen, which starts at 1. Nothing wraps at 80, so the full width of an overlong line comes out.
// The walk stops at 0x1A, where token_at reports the end.
int visible_columns(std::string_view line) {
  int widest = 0;
  int column = 0;
  std::size_t at = 0;
  for (Token token = token_at(line, at); token.kind != Piece::end;
       at += token.length, token = token_at(line, at)) {
    if (token.kind == Piece::glyph) {
      ++column;
    } else if (token.kind == Piece::control) {
      // On to the next multiple of 8: from 1 to 8, and from 8 to 16.
      if (token.value == '\t') column = column / 8 * 8 + 8;
      if (token.value == '\b') column = std::max(0, column - 1);
      if (token.value == '\n' || token.value == '\r' || token.value == 0x0C) column = 0;
    }
    // Taken after each token, since BS, CR or a line feed may bring `column` back below a width
    // already reached.
    widest = std::max(widest, column);
  }
  return widest;
}

std::vector<std::string> output_file_findings(std::string_view name, std::string_view bytes) {
  std::vector<std::string> findings;
  add_screen_findings(name, bytes, findings);
  add_line_findings(name, bytes, findings);
  return findings;
}

std::vector<std::string> source_file_findings(std::string_view name, std::string_view bytes) {
  constexpr std::size_t record_size = 128;
  const std::size_t end_mark = bytes.find('\x1a');
  // The size test must come before the subtraction below, which would wrap round for a file
  // shorter than a record.
  if (end_mark == std::string_view::npos || bytes.size() < record_size) return {};
  const std::size_t record = bytes.size() - record_size;
  // The record has to fill exactly the last 128 bytes and lie behind the first 0x1A; the same text
  // ahead of the mark is ordinary content.
  if (record < end_mark || bytes.substr(record, 7) != "SAUCE00") return {};
  return {std::string(name) +
          " ends in a SAUCE record after its end mark (0x1A): no output file holds it, "
          "and no caller sees it"};
}

}  // namespace osplotm
