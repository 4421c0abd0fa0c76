// read_line_contains looks at a line's bytes in the blocks as read, without
// making the line, and hands over to the full line rules at a NUL, a 0x1A
// or near the longest line. Whatever the file, it must give what
// contains(read_line(channel), code) gives, fail with the same error at the
// same line, and read the same blocks on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doubles/faulty_file_system.h"
#include "files/text_channel.h"
#include "platform/file_system.h"
#include "support/channel_test_support.h"
#include "support/host_error_codes.h"

namespace osplotm {
namespace {

using platform::FileSystemCall;

struct Reading {
  std::vector<bool> holds;
  std::vector<int> reads;  // host reads made after each line
  int error = 0;           // the run-time error that ended the reading, 0 for none
  friend bool operator==(const Reading&, const Reading&) = default;
};

void PrintTo(const Reading& reading, std::ostream* out) {
  *out << reading.holds.size() << " lines, error " << reading.error;
}

class ScanningForCodes : public test::InScratchDirectory {
 protected:
  void SetUp() override { install(faulty); }

  // The lines of IN.TXT, each asked for `code` one way or the other; a read
  // fault after `reads_before_fault` reads when that is not negative.
  Reading read_file(const std::string& code, bool in_place, int reads_before_fault = -1) {
    Reading reading;
    const int reads_at_start = faulty.calls(FileSystemCall::read);
    if (reads_before_fault >= 0)
      faulty.fail(FileSystemCall::read, test::device_failure, reads_before_fault);
    try {
      open_input("IN.TXT", 1);
      while (!at_end(1)) {
        reading.holds.push_back(in_place ? read_line_contains(1, code)
                                         : contains(read_line(1), code));
        reading.reads.push_back(faulty.calls(FileSystemCall::read) - reads_at_start);
      }
    } catch (const RunTimeError& raised) {
      reading.error = raised.number;
    }
    close_all_quietly();
    if (reads_before_fault >= 0) {
      EXPECT_TRUE(faulty.fault_met());
    }
    return reading;
  }

  // Both ways over `bytes`; the reading the line rules give.
  Reading both_ways(const std::string& bytes, const std::string& code) {
    dir.write("IN.TXT", bytes);
    const Reading by_lines = read_file(code, false);
    EXPECT_EQ(read_file(code, true), by_lines) << describe(bytes);
    return by_lines;
  }

  static std::string describe(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes";
  }
};

std::string run(std::size_t count, char c = 'x') {
  return std::string(count, c);
}

// Lines of at most 1,000 bytes, `size` bytes in all (at least 2), without
// the code.
std::string filler(std::size_t size) {
  std::string lines;
  while (size - lines.size() > 1000) lines += run(998, 'p') + "\r\n";
  return lines + run(size - lines.size() - 2, 'p') + "\r\n";
}

std::size_t lines_in(const std::string& lines) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\r'));
}

// A code wherever it stands against the 512-byte blocks and the host's
// read-ahead of 64 KB, on a line that begins at the start of a block or in
// the middle of one.
TEST_F(ScanningForCodes, ACodeAcrossABlockIsFound) {
  for (const std::size_t boundary : {std::size_t{512}, std::size_t{65536}}) {
    for (const std::size_t start : {boundary - 512, boundary - 212}) {
      const std::string before = start == 0 ? "" : filler(start);
      const std::size_t lines_before = lines_in(before);
      for (std::size_t at = boundary - 8; at <= boundary + 2; ++at) {
        const std::string bytes = before + run(at - start) + "@CLS@" + run(40) + "\r\nlast\r\n";
        std::vector<bool> holds(lines_before, false);
        holds.push_back(true);
        holds.push_back(false);
        EXPECT_EQ(both_ways(bytes, "@CLS@").holds, holds) << start << " " << at;
      }
    }
  }
}

// NUL bytes are dropped, so a code with NULs in it counts; an LF or a 0x1A in
// it does not. Each byte at every place of the code, near a block's end and
// across the end of the host's read-ahead.
TEST_F(ScanningForCodes, NulLfAndEndOfTextInsideACode) {
  const std::string code = "@PAUSE@";
  struct Inside {
    char byte;
    std::vector<bool> holds;
  };
  for (const Inside& inside :
       {Inside{'\0', {true, false}}, Inside{'\n', {false, false}}, Inside{'\x1A', {false}}}) {
    for (std::size_t cut = 1; cut < code.size(); ++cut) {
      for (const std::size_t at : {std::size_t{505}, std::size_t{509}, std::size_t{1000},
                                   std::size_t{65536 - 4}, std::size_t{65536 - 1}}) {
        // The code's first byte at `at` in the file, on a line of its own.
        const std::string before = at < 65536 - 1000 ? "" : filler(65000);
        const std::string bytes = before + run(at - before.size()) + code.substr(0, cut) +
                                  inside.byte + code.substr(cut) + "\r\nnext @PAUSE\r\n";
        std::vector<bool> holds(lines_in(before), false);
        holds.insert(holds.end(), inside.holds.begin(), inside.holds.end());
        EXPECT_EQ(both_ways(bytes, code).holds, holds)
            << static_cast<int>(inside.byte) << " after " << cut << ", at " << at;
      }
    }
  }
}

// The line ends, CR LF split by a block, LF CR kept in the line, CR alone,
// the last line without an end, empty lines.
TEST_F(ScanningForCodes, LineEndsAcrossBlocks) {
  using namespace std::string_literals;
  const std::vector<std::pair<std::string, std::vector<bool>>> cases = {
      {run(511) + "\r\n@CLS@\r\n", {false, true}},
      {run(511) + "\r@CLS@\r", {false, true}},
      {run(511) + "\n\r@CLS@\r\n", {true}},
      {run(510) + "\n\r\n\r@CLS@\rx", {true, false}},
      {run(512) + "\r\r\n\r\n", {false, false, false}},
      {"\r\n\r\n@CLS@", {false, false, true}},
      {run(1023) + "@CLS", {false}},
      {run(100) + "\n" + run(411) + "\r" + "@CLS@", {false, true}},
      {run(600) + "\0\0\0\r\n@CLS@\0\r\n"s, {false, true}},
      {"\x1A@CLS@\r\n", {}},
      {"@CLS@\r\n\x1A@CLS@\r\n", {true}},
      {"", {}},
  };
  for (const auto& [bytes, holds] : cases) {
    EXPECT_EQ(both_ways(bytes, "@CLS@").holds, holds) << describe(bytes);
  }
}

// Codes of one byte, of two with an LF CR, and longer than the scan keeps:
// all as the line rules give them.
TEST_F(ScanningForCodes, CodesOfEveryLength) {
  const std::string bytes = run(700) + "\n\r" + run(300) + "\r\n" + run(511) + "@\r\n" + run(509) +
                            "@CLS@ a long code\r\n" + run(5, '@') + "\r\n";
  for (const std::string code :
       {"@", "\n\r", "@CLS@ a long code", "x@CLS@ a long code", "no such code anywhere here"}) {
    both_ways(bytes, code);
  }
  EXPECT_EQ(both_ways(bytes, "@").holds, (std::vector<bool>{false, true, true, true}));
}

// Lines about as long as a string may be, starting anywhere in a block, with
// and without NULs (600 of them in the middle): 32,766 bytes are a line, 32,767 are error 5, and
// the error comes at the same line after the same reads.
TEST_F(ScanningForCodes, LinesNearTheLongestAreRefusedAlike) {
  // The last start puts the host's read-ahead boundary (64 KB) inside the line.
  for (const std::size_t start :
       {std::size_t{0}, std::size_t{200}, std::size_t{511}, std::size_t{40000}}) {
    const std::string before = start == 0 ? "" : filler(start);
    const std::size_t lines_before = lines_in(before);
    for (const std::size_t length :
         {std::size_t{32254}, std::size_t{32255}, std::size_t{32700}, std::size_t{32766},
          std::size_t{32767}, std::size_t{32768}, std::size_t{33300}, std::size_t{40000}}) {
      for (const bool nuls : {false, true}) {
        std::string line = run(length - 5) + "@CLS@";
        if (nuls) line.insert(length / 2, run(600, '\0'));
        const Reading reading = both_ways(before + line + "\r\nnext\r\n", "@CLS@");
        if (length <= 32766) {
          EXPECT_EQ(reading.error, 0) << length;
          EXPECT_EQ(reading.holds.size(), lines_before + 2) << length;
          if (reading.holds.size() == lines_before + 2) {
            EXPECT_TRUE(reading.holds[lines_before]) << length;
          }
        } else {
          EXPECT_EQ(reading.error, error::illegal_function_call) << length;
          EXPECT_EQ(reading.holds.size(), lines_before) << length;
        }
      }
    }
  }
}

// A host read that fails anywhere in a long line: the same error after the
// same lines.
TEST_F(ScanningForCodes, AFailingReadIsMetAtTheSameLine) {
  const std::string bytes =
      "@CLS@ first\r\n" + run(5000) + "@CLS@" + run(3000) + "\r\n" + run(2000, '\0') + "end\r\n";
  dir.write("IN.TXT", bytes);
  const int reads = static_cast<int>(bytes.size() + 511) / 512;  // the last finds the end
  for (int reads_before = 0; reads_before <= reads; ++reads_before) {
    const Reading by_lines = read_file("@CLS@", false, reads_before);
    EXPECT_EQ(read_file("@CLS@", true, reads_before), by_lines) << reads_before;
    EXPECT_EQ(by_lines.error, error::device_io_error) << reads_before;
  }
}

// Asking a channel that is not open, or not for input, fails as read_line
// does; so does asking past the end.
TEST_F(ScanningForCodes, FailsAsReadLineDoes) {
  using test::error_of;
  EXPECT_EQ(error_of([] { read_line_contains(1, "@CLS@"); }), error::bad_file_name_or_number);
  open_output("OUT.TXT", 2);
  EXPECT_EQ(error_of([] { read_line_contains(2, "@CLS@"); }), error::input_past_end);
  dir.write("IN.TXT", "@CLS@");
  open_input("IN.TXT", 1);
  EXPECT_TRUE(read_line_contains(1, "@CLS@"));
  EXPECT_EQ(error_of([] { read_line_contains(1, "@CLS@"); }), error::input_past_end);
}

}  // namespace
}  // namespace osplotm
