// read_line passes over plain bytes in runs, each found as a whole (memchr
// reads a word at a time): every byte that means something in a text file
// must still be met wherever it stands in a word, and the other control and
// high bytes must stay in the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/channel_test_support.h"

namespace osplotm {
namespace {

using Lines = std::vector<Text>;

using ScanningLines = test::InScratchDirectory;

// Plain bytes of every kind around the byte under test: letters, high CP437
// codes (0x80 and above look like large bytes to a word scan) and blanks.
std::string plain_run(std::size_t length) {
  static const std::string kinds = "ab\xB0\xFF \xC4Z\x80";
  std::string run;
  for (std::size_t i = 0; i < length; ++i) run += kinds[i % kinds.size()];
  return run;
}

struct ByteCase {
  const char* what;
  char byte;
  // The lines of before + byte + after + CR LF.
  Lines (*lines)(const std::string& before, const std::string& after);
};

const ByteCase byte_cases[] = {
    {"CR ends the line", '\r',
     [](const auto& b, const auto& a) {
       return Lines{b, a};
     }},
    {"LF stays", '\n', [](const auto& b, const auto& a) { return Lines{b + "\n" + a}; }},
    {"NUL is dropped", '\0', [](const auto& b, const auto& a) { return Lines{b + a}; }},
    {"0x1A ends the data", '\x1A',
     [](const auto& b, const auto&) { return b.empty() ? Lines{} : Lines{b}; }},
    {"TAB stays", '\t', [](const auto& b, const auto& a) { return Lines{b + "\t" + a}; }},
    {"ESC stays", '\x1B', [](const auto& b, const auto& a) { return Lines{b + "\x1B" + a}; }},
    {"0x1F stays", '\x1F', [](const auto& b, const auto& a) { return Lines{b + "\x1F" + a}; }},
    {"0x01 stays", '\x01', [](const auto& b, const auto& a) { return Lines{b + "\x01" + a}; }},
    {"0x20 stays", ' ', [](const auto& b, const auto& a) { return Lines{b + " " + a}; }},
    {"0x7F stays", '\x7F', [](const auto& b, const auto& a) { return Lines{b + "\x7F" + a}; }},
};

// The byte at every place of the first words of a block, and around the end
// of the first 512-byte block, where the scan stops and the next block is read.
TEST_F(ScanningLines, MeetsEveryByteWhereverItStands) {
  std::vector<std::size_t> places;
  for (std::size_t place = 0; place < 20; ++place) places.push_back(place);
  for (std::size_t place = 500; place < 525; ++place) places.push_back(place);
  for (const ByteCase& c : byte_cases) {
    for (const std::size_t place : places) {
      const std::string before = plain_run(place);
      const std::string after = plain_run(37);
      EXPECT_EQ(lines_of(before + c.byte + after + "\r\n"), c.lines(before, after))
          << c.what << " at " << place;
    }
  }
}

// Two bytes close together in one word: both are met, in order.
TEST_F(ScanningLines, MeetsTwoBytesInOneWord) {
  for (std::size_t gap = 0; gap < 8; ++gap) {
    const std::string between = plain_run(gap);
    EXPECT_EQ(lines_of("ab" + std::string(1, '\0') + between + "\rcd\x1A" + "ef\r\n"),
              (Lines{"ab" + between, "cd"}))
        << "gap " << gap;
  }
}

}  // namespace
}  // namespace osplotm
