/*
 * Checks output and append channels by comparing what a program has written with what has reached
 * the file. Lines gather in a 512-byte buffer, and the tests look at the file's size while the
 * channel is open, then at its contents once a close has sent out the rest. The append tests check
 * where the first new byte lands in a file that already holds text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "doubles/faulty_file_system.h"
#include "files/text_channel.h"
#include "platform/file_system.h"
#include "support/channel_test_support.h"

namespace osplotm {
namespace {

using platform::FileSystemCall;
using test::channel_is_open;
using test::error_of;

class Writing : public test::InScratchDirectory {
 protected:
  // The size the host reports, so bytes still waiting in an open channel's buffer are not counted.
  std::uintmax_t size_on_disk(const std::string& name) {
    return std::filesystem::file_size(dir / name);
  }
};

TEST_F(Writing, LinesEndInCrLfAndPassUnchanged) {
  using namespace std::string_literals;
  open_output("OUT.TXT", 2);
  write_line(2, "abc");
  write_line(2, "");
  // The s suffix keeps the NUL and the d after it; as a plain C string the text would end at the
  // NUL.
  write_line(2, "a\rb\nc\x1A\0d"s);
  close(2);
  EXPECT_EQ(dir.read("OUT.TXT"), "abc\r\n\r\na\rb\nc\x1A\0d\r\n"s);
}

TEST_F(Writing, TheBufferIsWrittenOutOnlyWhenFullAndMoreFollows) {
  open_output("OUT.TXT", 2);
  write_line(2, std::string(500, 'a'));  // 502 bytes wait
  EXPECT_EQ(size_on_disk("OUT.TXT"), 0u);
  write_line(2, std::string(8, 'b'));  // 512: full, nothing more yet
  EXPECT_EQ(size_on_disk("OUT.TXT"), 0u);
  write_line(2, "c");  // the next byte sends the 512 out
  EXPECT_EQ(size_on_disk("OUT.TXT"), 512u);
  close(2);
  EXPECT_EQ(dir.read("OUT.TXT"),
            std::string(500, 'a') + "\r\n" + std::string(8, 'b') + "\r\nc\r\n");
}

TEST_F(Writing, LongTextsGoStraightToTheFileOnceTheBufferIsOut) {
  install(faulty);
  open_output("OUT.TXT", 2);
  write_line(2, "0123456789");  // 12 bytes wait
  const std::string text(5000, 'x');
  write_line(2, text);
  // 500 bytes of the text filled the buffer, which went out; the other
  // 4,500 went straight after it, in the same write; CR LF wait.
  EXPECT_EQ(size_on_disk("OUT.TXT"), 12u + 5000u);
  EXPECT_EQ(faulty.calls(FileSystemCall::write), 1);

  // The CR LF of the line before still waits, so 510 of the 600 bytes fill the buffer and go out;
  // the other 90 and their CR LF wait for the close.
  write_line(2, std::string(600, 'y'));  // less than 512 left after the buffer: kept
  EXPECT_EQ(size_on_disk("OUT.TXT"), 12u + 5000u + 512u);
  close(2);
  EXPECT_EQ(dir.read("OUT.TXT"), "0123456789\r\n" + text + "\r\n" + std::string(600, 'y') + "\r\n");
}

TEST_F(Writing, LengthWritesOutAndCountsTheWaitingBytes) {
  open_output("OUT.TXT", 2);
  EXPECT_EQ(length(2), 0);
  write_line(2, "abc");
  EXPECT_EQ(length(2), 5);
  EXPECT_EQ(size_on_disk("OUT.TXT"), 5u);
  write_line(2, "de");
  close(2);
  EXPECT_EQ(dir.read("OUT.TXT"), "abc\r\nde\r\n");

  dir.write("IN.TXT", "12345\r\n");
  open_input("IN.TXT", 1);
  EXPECT_EQ(read_line(1), "12345");
  // The whole file counts, not what is left to read: 5 characters and CR LF.
  EXPECT_EQ(length(1), 7);
}

TEST_F(Writing, OutputEmptiesAnExistingFile) {
  dir.write("OUT.TXT", "old text\r\n");
  open_output("OUT.TXT", 2);
  close(2);
  EXPECT_EQ(dir.read("OUT.TXT"), "");
}

TEST_F(Writing, ClosingSkipsChannelsThatAreNotOpen) {
  open_output("A.TXT", 1);
  open_output("B.TXT", 2);
  write_line(1, "a");
  write_line(2, "b");
  // Number 7, not open, stands before 2, so a skipped number must not end the list early.
  close({7, 2, 256, 0, -3});
  EXPECT_TRUE(channel_is_open(1));
  EXPECT_FALSE(channel_is_open(2));
  EXPECT_EQ(dir.read("B.TXT"), "b\r\n");
  close_all();
  EXPECT_FALSE(channel_is_open(1));
  EXPECT_EQ(dir.read("A.TXT"), "a\r\n");
  close_all();  // nothing open: nothing to do
}

TEST_F(Writing, CloseAllQuietlyWritesOutEveryChannel) {
  open_output("A.TXT", 1);
  open_append("B.TXT", 255);
  write_line(1, "a");
  write_line(255, "b");
  close_all_quietly();
  EXPECT_FALSE(channel_is_open(1));
  EXPECT_FALSE(channel_is_open(255));
  EXPECT_EQ(dir.read("A.TXT"), "a\r\n");
  EXPECT_EQ(dir.read("B.TXT"), "b\r\n");
}

struct AppendCase {
  const char* what;
  std::string before;
  std::int32_t length;  // as open_append finds it
  std::string after;    // once "new" is written and the channel closed
};

// The new bytes replace old ones and the file is not cut off after them. In "abc", 0x1A, "XYZWVUT"
// the five bytes of "new" and CR LF cover the 0x1A and "XYZW", and "VUT" remains.
TEST(OpenAppend, WritesOverTheFirst1AOfTheLast128Bytes) {
  const std::string b200(200, 'b');
  const std::string b127(127, 'b');
  const std::string b128(128, 'b');
  const std::vector<AppendCase> cases = {
      {"no file", "", 0, "new\r\n"},
      {"plain text", "old\r\n", 5, "old\r\nnew\r\n"},
      {"a trailing 0x1A", "old\r\n\x1A", 6, "old\r\nnew\r\n"},
      {"a 0x1A with bytes after it", "abc\x1AXYZWVUT", 11, "abcnew\r\nVUT"},
      {"the first of two",
       "a\x1A"
       "b\x1A"
       "c",
       5, "anew\r\n"},
      {"a 0x1A beyond the last 128", "a\x1A" + b200, 202, "a\x1A" + b200 + "new\r\n"},
      {"a 0x1A 128 from the end", "a\x1A" + b127, 129,
       "a"
       "new\r\n" +
           b127.substr(4)},
      {"a 0x1A 129 from the end", "a\x1A" + b128, 130, "a\x1A" + b128 + "new\r\n"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    test::WorkingDirectory here(dir.path());
    if (!c.before.empty()) dir.write("LOG.TXT", c.before);
    open_append("LOG.TXT", 1);
    // The length still includes the 0x1A and what follows it, and asking for it must not move the
    // place where "new" goes.
    EXPECT_EQ(length(1), c.length) << c.what;
    write_line(1, "new");
    close(1);
    EXPECT_EQ(dir.read("LOG.TXT"), c.after) << c.what;
  }
}

TEST(OpenAppend, AFileItCreatesIsEmptyAndStays) {
  test::ScratchDir dir;
  test::WorkingDirectory here(dir.path());
  open_append("osplotm.cfg", 1);
  EXPECT_EQ(length(1), 0);
  close_all();
  EXPECT_TRUE(dir.exists("OSPLOTM.CFG"));
  EXPECT_EQ(dir.read("OSPLOTM.CFG"), "");
}

}  // namespace
}  // namespace osplotm
