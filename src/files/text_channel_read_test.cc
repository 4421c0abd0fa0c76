/*
 * Writes exact bytes to scratch files and checks what the input side of a text channel makes of
 * them: where lines end, which bytes are dropped, where the data stops and which error a refused
 * call raises. Whole-file cases go through lines_of, while the others open channel 1 and mix
 * at_end with read_line to show that neither disturbs the other. The last two tests install the
 * faulty file system before opening, so that they can fail a block read or count the reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/faulty_file_system.h"
#include "files/text_channel.h"
#include "platform/file_system.h"
#include "support/channel_test_support.h"
#include "support/host_error_codes.h"

namespace osplotm {
namespace {

using test::error_of;
using Lines = std::vector<Text>;

using Reading = test::InScratchDirectory;

struct ReadingCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

TEST_F(Reading, LineEndsNulsAndEndOfText) {
  using namespace std::string_literals;
  // A CR ends a line unless the byte right before it is an LF, in which case both stay in the
  // text; an LF right after a line-ending CR is swallowed. A NUL between LF and CR breaks the
  // pair, so "a\n\0\rb\r" gives "a\n" and "b". With 511 bytes in front, the next byte is the last
  // of a 512-byte block and its partner opens the following one, so the pairing has to survive a
  // refill. Literals are split after \x1A because a following b or c would be read as another hex
  // digit.
  const std::vector<ReadingCase> cases = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"CR CR LF", "\r\r\n", {"", ""}},
      {"CR then another byte", "a\rb", {"a", "b"}},
      {"LF alone", "a\nb\nc", {"a\nb\nc"}},
      {"LF CR", "a\n\rb\rc", {"a\n\rb", "c"}},
      {"LF CR LF", "a\n\r\nb\r", {"a\n\r\nb"}},
      {"LF LF CR", "a\n\n\rb\r", {"a\n\n\rb"}},
      {"LF NUL CR", "a\n\0\rb\r"s, {"a\n", "b"}},
      {"NUL dropped", "a\0b\0\r\n\0c"s, {"ab", "c"}},
      {"NUL only", "\0\0\0"s, {""}},
      {"0x1A ends the data",
       "a\r\nb\x1A"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"0x1A after CR LF",
       "a\r\n\x1A"
       "b\r\n",
       {"a"}},
      {"0x1A first",
       "\x1A"
       "a\r\n",
       {}},
      {"last line without end", "a\r\nlast", {"a", "last"}},
      {"CR LF CR LF", "a\r\n\r\n", {"a", ""}},
      {"CR LF alone", "\r\n", {""}},
      {"empty file", "", {}},
      {"CR LF across a block", std::string(511, 'x') + "\r\ny", {std::string(511, 'x'), "y"}},
      {"CR at the end of a block", std::string(511, 'x') + "\rz", {std::string(511, 'x'), "z"}},
      {"LF CR across a block",
       std::string(511, 'x') + "\n\ry\r",
       {std::string(511, 'x') + "\n\ry"}},
      {"0x1A at a block start",
       std::string(510, 'x') + "\r\n\x1A"
                               "y",
       {std::string(510, 'x')}},
      {"long line", std::string(2000, 'z') + "\r\nw", {std::string(2000, 'z'), "w"}},
      {"bytes above 127", "\xC9\xCD\xBB\r\n", {"\xC9\xCD\xBB"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lines_of(c.bytes), c.lines) << c.what;
  }
}

TEST_F(Reading, AtEndIsTrueExactlyWhenReadLineWouldFail) {
  dir.write("IN.TXT", "a\r\nb\r\n");
  open_input("IN.TXT", 1);
  EXPECT_EQ(at_end(1), 0);
  EXPECT_EQ(at_end(1), 0);  // asking again takes nothing
  EXPECT_EQ(read_line(1), "a");
  EXPECT_EQ(read_line(1), "b");  // read_line needs no at_end first
  // True is -1 here and false is 0, so the result also works directly as a loop condition.
  EXPECT_EQ(at_end(1), -1);
  EXPECT_EQ(error_of([] { read_line(1); }), error::input_past_end);
  EXPECT_EQ(at_end(1), -1);
}

TEST_F(Reading, AnEmptyFileIsAtItsEndAtOnce) {
  dir.write("IN.TXT", "");
  open_input("IN.TXT", 1);
  EXPECT_EQ(at_end(1), -1);
  EXPECT_EQ(error_of([] { read_line(1); }), error::input_past_end);
}

TEST_F(Reading, DataEndedStaysSetAtTheEndOfText) {
  // The 0x1A ends the line "a" without any CR. The bytes after it are in the file but can't be
  // reached, however often the two calls alternate.
  dir.write("IN.TXT", "a\x1A\r\nb\r\n");
  open_input("IN.TXT", 1);
  EXPECT_EQ(read_line(1), "a");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(at_end(1), -1);
    EXPECT_EQ(error_of([] { read_line(1); }), error::input_past_end);
  }
}

TEST_F(Reading, ALineOf32767BytesOrMoreIsIllegal) {
  using namespace std::string_literals;
  // One byte under max_text_length is the longest line that can be read; the same text with one
  // more x is refused below. The limit holds with and without a line end.
  const std::string longest(max_text_length - 1, 'x');
  EXPECT_EQ(lines_of(longest + "\r\n"), Lines{longest});
  EXPECT_EQ(lines_of(longest), Lines{longest});
  // Dropped NUL bytes do not count.
  EXPECT_EQ(lines_of("\0"s + longest + "\0\r\n"s), Lines{longest});

  dir.write("LONG.TXT", longest + "x\r\nnext\r\n");
  open_input("LONG.TXT", 1);
  EXPECT_EQ(error_of([] { read_line(1); }), error::illegal_function_call);
  // The failed read leaves the channel open, so it is closed before the file is rewritten and
  // number 1 is used again.
  close(1);

  // A line without any line end, far longer than any string.
  dir.write("LONG.TXT", std::string(200000, 'y'));
  open_input("LONG.TXT", 1);
  EXPECT_EQ(error_of([] { read_line(1); }), error::illegal_function_call);
}

TEST_F(Reading, OperationsFitTheChannelMode) {
  dir.write("IN.TXT", "a\r\n");
  open_input("IN.TXT", 1);
  open_output("OUT.TXT", 2);
  open_append("LOG.TXT", 3);
  // Reading from an output or append channel counts as having no data left, whereas at_end on the
  // same channel is a mode error.
  EXPECT_EQ(error_of([] { read_line(2); }), error::input_past_end);
  EXPECT_EQ(error_of([] { read_line(3); }), error::input_past_end);
  EXPECT_EQ(error_of([] { at_end(2); }), error::bad_file_mode);
  EXPECT_EQ(error_of([] { at_end(3); }), error::bad_file_mode);
  EXPECT_EQ(error_of([] { write_line(1, "x"); }), error::bad_file_mode);
  // Number 4 is simply not open, and 0, 256 and -1 lie outside the channel numbers. Both kinds
  // raise the same error.
  for (const int number : {0, 4, 255, 256, -1}) {
    EXPECT_EQ(error_of([&] { read_line(number); }), error::bad_file_name_or_number) << number;
    EXPECT_EQ(error_of([&] { at_end(number); }), error::bad_file_name_or_number) << number;
    EXPECT_EQ(error_of([&] { write_line(number, "x"); }), error::bad_file_name_or_number);
    EXPECT_EQ(error_of([&] { length(number); }), error::bad_file_name_or_number) << number;
  }
  // None of the refused calls has taken anything from channel 1.
  EXPECT_EQ(read_line(1), "a");
}

TEST_F(Reading, AFailingReadIsADeviceError) {
  // The line is longer than one 512-byte block, so a single read_line needs a second read to find
  // its end.
  dir.write("IN.TXT", std::string(600, 'a') + "\r\n");
  install(faulty);
  open_input("IN.TXT", 1);
  faulty.fail(platform::FileSystemCall::read, test::device_failure, 1);  // the second block
  EXPECT_EQ(error_of([] { read_line(1); }), error::device_io_error);
  EXPECT_TRUE(faulty.fault_met());
}

// 100 MB, sparse: holes (NUL bytes, which are dropped) with a line at the
// end of every MiB. The channel reads it in one forward pass
// of 512-byte blocks and never asks the host for more.
TEST_F(Reading, AHundredMegabyteFileGoesThroughTheBufferOnly) {
  constexpr int mebibytes = 100;
  const auto path = dir / "BIG.TXT";
  {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < mebibytes; ++i) {
      const std::string line = "LINE " + std::to_string(i) + "\r\n";
      const long end = static_cast<long>(i + 1) << 20;
      std::fseek(file, end - static_cast<long>(line.size()), SEEK_SET);
      std::fputs(line.c_str(), file);
    }
    std::fclose(file);
  }
  install(faulty);

  open_input("BIG.TXT", 1);
  int count = 0;
  while (!at_end(1)) {
    ASSERT_EQ(read_line(1), "LINE " + std::to_string(count));
    ++count;
  }
  EXPECT_EQ(count, mebibytes);
  EXPECT_EQ(faulty.largest_read(), 512u);
  EXPECT_EQ(faulty.bytes_read(), static_cast<std::uint64_t>(mebibytes) << 20);
  // A MiB is 2,048 blocks, so 100 of them take 204,800 reads, and one more finds the end of the
  // file.
  EXPECT_EQ(faulty.calls(platform::FileSystemCall::read), (mebibytes << 11) + 1);
}

}  // namespace
}  // namespace osplotm
