// The console when standard output is not a terminal: the texts as plain
// CP437 bytes, each line end CR LF, and nothing for colours or placement.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_output.h"
#include "doubles/manual_clock.h"
#include "doubles/recording_streams.h"
#include "support/installed.h"

namespace osplotm {
namespace {

// Checks the bytes the console sends out when the streams report no terminal. Operations on the
// screen pass through the attached output into recording streams, whose bytes the tests compare
// with the expected ones. Text may be held back until a bell, a wait or finish pushes it out, so a
// test ending in plain text calls finish first. Members are destroyed in reverse order, so the
// screen goes before the output it points to, and the output before its streams.
class ByteStreamTest : public ::testing::Test {
 protected:
  ByteStreamTest() { screen.attach_output(&output); }

  platform::ManualClock clock_;
  test::InstalledClock clock_installed_{clock_};
  platform::RecordingStreams streams{false};
  ConsoleOutput output{streams};
  Console screen;
};

TEST_F(ByteStreamTest, TextsAndLineEndsOnlyInOrder) {
  screen.set_colour(14, 1);
  screen.clear_screen();
  screen.place_cursor(3, 10, 0);
  screen.put_text("\xC9\xCD\xBB");
  screen.place_cursor(20, 5, 0);
  screen.put_line("Processing Graph: ");
  screen.put_text(std::string("\x1b\x00\x7F\xFF", 4));
  screen.put_line("");
  output.finish(screen);
  // The explicit length keeps the zero byte, which would end a plain literal: 3 + 18 + 2 + 4 + 2 =
  // 29.
  EXPECT_EQ(streams.written,
            std::string("\xC9\xCD\xBBProcessing Graph: \r\n\x1b\x00\x7F\xFF\r\n", 29));
}

TEST_F(ByteStreamTest, LineEndsOfWrappingAreCrLfToo) {
  screen.place_cursor(1, 75, 0);
  screen.put_text("0123456789");  // moved whole to the next row
  screen.place_cursor(2, 80, 0);
  screen.put_text("a");
  screen.put_text("b");  // column 81: the next row
  output.finish(screen);
  EXPECT_EQ(streams.written, "\r\n0123456789a\r\nb");
}

TEST_F(ByteStreamTest, BellGoesInOrderWithTheText) {
  screen.put_text("one");
  screen.beep();
  screen.put_text("two");
  screen.beep();
  // Nothing calls finish here, so beep itself has to push out the text held before it.
  EXPECT_EQ(streams.written, "one\atwo\a");
}

TEST_F(ByteStreamTest, BytesWaitInTheBufferUntilAWaitOrTheEnd) {
  screen.put_text("held");
  EXPECT_EQ(streams.written, "");
  platform::ManualClock fast(1000);
  test::InstalledClock fast_installed(fast);
  screen.wait_seconds(1);
  EXPECT_EQ(streams.written, "held");
  screen.put_line("end");
  output.finish(screen);
  EXPECT_EQ(streams.written,
            "held"
            "end\r\n");
}

TEST_F(ByteStreamTest, ModelStillFollowsTheOperations) {
  screen.set_colour(10, 0);
  screen.place_cursor(6, 6, 0);
  screen.put_text("x");
  EXPECT_EQ(screen.cell(6, 6), (Cell{'x', 0x0A}));
  EXPECT_EQ(screen.cursor_column(), 7);
}

TEST_F(ByteStreamTest, ALongRunIsWrittenInLargeBlocks) {
  for (int i = 0; i < 10000; ++i) screen.put_line("a line of the split");
  output.finish(screen);
  // 19 characters and CR LF make 21 bytes a line, and 210000 bytes in at most 19 writes average
  // over 11000 each.
  EXPECT_EQ(streams.written.size(), 10000u * 21);
  EXPECT_LT(streams.writes, 20);
}

}  // namespace
}  // namespace osplotm
