// read_line over arbitrary bytes: the lines a channel gives must be exactly
// those of the text-file rules, worked out here over the whole file at once;
// none holds a NUL or is longer than 32,766 bytes; every byte before the
// first 0x1A is accounted for; and after the last line the channel is at its
// end and a further read fails with error 62.
//
// The first input byte steers the run: bits 0-2 how many bytes each host
// read hands out, bit 3 whether at_end is asked before every read, bits 4
// and 5 whether a run of some 32,700 "x" bytes is put into the file (at a place
// and of a length the next three bytes give), so that lines reach the
// longest a string can hold. Bits 6 and 7 choose a code: the file is read a
// second time with read_line_contains, which must tell of every line what
// contains() tells of it and end with the same error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_time_error.h"
#include "doubles/memory_file_system.h"
#include "files/text_channel.h"

namespace {

using osplotm::RunTimeError;

constexpr std::size_t longest_line = 32766;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "read_line_fuzz: %s\n", what);
  std::abort();
}

struct Expected {
  std::vector<std::string> lines;
  bool too_long = false;  // the line after these is 32,767 bytes or more
  std::size_t accounted = 0;
};

// The text-file rules over the whole data at once: the data end at the first
// 0x1A; a CR ends a line, with an LF right after it; an LF stays in the
// line, and so does a CR right after it; NULs vanish.
Expected expected_lines(const std::string& file) {
  const std::string data = file.substr(0, file.find('\x1A'));
  Expected expected;
  std::size_t at = 0;
  std::size_t nuls = 0;
  std::size_t ends = 0;  // bytes of line ends
  while (at < data.size()) {
    std::string line;
    char before = '\0';
    for (; at < data.size(); ++at) {
      const char c = data[at];
      if (c == '\r' && before != '\n') {
        ++at;
        ++ends;
        if (at < data.size() && data[at] == '\n') {
          ++at;
          ++ends;
        }
        break;
      }
      before = c;
      if (c == '\0') {
        ++nuls;
        before = '\0';
        continue;
      }
      line += c;
    }
    if (line.size() > longest_line) {
      expected.too_long = true;
      return expected;
    }
    expected.lines.push_back(line);
  }
  expected.accounted = nuls + ends;
  for (const std::string& line : expected.lines) expected.accounted += line.size();
  if (expected.accounted != data.size()) fail("the oracle lost bytes");
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t steering = data[0];
  std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((steering & 0x30) == 0x30 && file.size() >= 3) {
    const std::size_t run = 32640 + static_cast<std::uint8_t>(file[0]) +
                            static_cast<std::uint8_t>(file[1]) / 2;  // 32,640 to 33,022
    const std::size_t place = static_cast<std::uint8_t>(file[2]);
    file.erase(0, 3);
    file.insert(std::min(place, file.size()), std::string(run, 'x'));
  }
  constexpr std::size_t read_sizes[] = {0, 1, 2, 3, 7, 100, 511, 513};
  const bool ask_at_end = (steering & 0x08) != 0;

  osplotm::fuzzing::MemoryFileSystem files("/BBS");
  files.add_file("/BBS/IN.TXT", file);
  // Byte-sized reads of a long run would only make the runs slow.
  files.limit_reads(file.size() > 4096 ? 0 : read_sizes[steering & 0x07]);
  osplotm::platform::set_file_system(&files);

  const Expected expected = expected_lines(file);
  std::vector<std::string> lines;
  int error = 0;
  try {
    osplotm::open_input("in.txt", 1);
    for (;;) {
      if (ask_at_end && osplotm::at_end(1) != 0) break;
      std::string line;
      try {
        line = osplotm::read_line(1);
      } catch (const RunTimeError& raised) {
        if (ask_at_end || raised.number != osplotm::error::input_past_end) throw;
        break;
      }
      if (line.find('\0') != std::string::npos) fail("a line holds a NUL");
      if (line.size() > longest_line) fail("a line is longer than a string may be");
      lines.push_back(std::move(line));
    }
    // At the end, and it stays there.
    if (osplotm::at_end(1) != -1) fail("not at the end after the last line");
    try {
      osplotm::read_line(1);
      fail("a line after the end");
    } catch (const RunTimeError& raised) {
      if (raised.number != osplotm::error::input_past_end) fail("not error 62 after the end");
    }
  } catch (const RunTimeError& raised) {
    error = raised.number;
  }
  osplotm::close_all_quietly();
  osplotm::platform::set_file_system(nullptr);

  if (expected.too_long) {
    if (error != osplotm::error::illegal_function_call) fail("a line too long was not refused");
    lines.resize(std::min(lines.size(), expected.lines.size()));
  } else if (error != 0) {
    fail("a run-time error for a file without faults");
  }
  if (lines != expected.lines) fail("the lines differ from the text-file rules");
  if (files.open_handles() != 0) fail("a handle was left open");

  // The same file scanned for a code in place.
  static const char* const codes[] = {"@CLS@", "x", "\n\r", "\nx@"};
  const std::string_view code = codes[steering >> 6];
  osplotm::platform::set_file_system(&files);
  std::size_t scanned = 0;
  int scan_error = 0;
  try {
    osplotm::open_input("in.txt", 1);
    while (osplotm::at_end(1) == 0) {
      const bool holds = osplotm::read_line_contains(1, code);
      if (scanned >= lines.size()) fail("the scan found more lines");
      if (holds != (lines[scanned].find(code) != std::string::npos)) {
        fail("the scan tells otherwise of a line");
      }
      ++scanned;
    }
  } catch (const RunTimeError& raised) {
    scan_error = raised.number;
  }
  osplotm::close_all_quietly();
  osplotm::platform::set_file_system(nullptr);
  if (scan_error != error || scanned != lines.size()) fail("the scan ends otherwise");
  return 0;
}
