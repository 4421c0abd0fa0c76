/*
 * Lets fatal_error run to its end inside the test process: the ending arrives as a thrown
 * ProcessEnd, which the fixture turns into a status, so that screen cells, channels and files can
 * be looked at afterwards. The tests of the fixture share the global console, reset before and
 * after each of them, and work in a scratch directory. Only the last test attaches an output and a
 * keyboard, which takes fatal_error through the key prompt as well.
 */
#include "failure/fatal_error.h"

#include <gtest/gtest.h>

#include <string>

#include "cases/texts.h"
#include "common/process_end.h"
#include "console/console.h"
#include "console/console_output.h"
#include "doubles/recording_streams.h"
#include "failure/diagnostic.h"
#include "files/text_channel.h"
#include "platform/keyboard.h"
#include "support/installed.h"
#include "support/open_channel.h"
#include "support/scratch_dir.h"

namespace osplotm {
namespace {

using test::channel_is_open;
using test::ScratchDir;
using test::WorkingDirectory;

// One place for every call, so that the address in an expected report is the one fatal_error
// writes.
constexpr Where site = Where::current();

TEST(FatalErrorReportTest, ReportLineIsTextModuleFieldAndLocation) {
  const std::string location = location_text(site);
  EXPECT_EQ(fatal_error_report(53, site),
            test::texts::file_not_found + test::texts::in_module_at_address + location);
  EXPECT_EQ(fatal_error_report(62, site),
            test::texts::input_past_end + test::texts::in_module_at_address + location);
  // 200 stands for a number without a text of its own.
  EXPECT_EQ(fatal_error_report(200, site),
            test::texts::unprintable_error + test::texts::in_module_at_address + location);
  // Four characters, a colon and four more, as in 1A2B:0042.
  EXPECT_EQ(location.size(), 9u);
  EXPECT_EQ(location[4], ':');
}

class FatalErrorOffScreenTest : public ::testing::Test {
 protected:
  FatalErrorOffScreenTest() : in_scratch_(scratch_.path()) { console() = Console{}; }
  // Runs before the members go, so a channel that a failed test left open is closed while its
  // directory is still there.
  ~FatalErrorOffScreenTest() override {
    close_all_quietly();
    console() = Console{};
  }

  int status_of(int number) {
    try {
      fatal_error(number, site);
    } catch (const ProcessEnd& end) {
      return end.status;
    }
    // Reached only if fatal_error came back; no expected status equals -1.
    return -1;
  }

  std::string row_text(int row, std::size_t length) {
    std::string text;
    for (std::size_t c = 1; c <= length; ++c) {
      text += static_cast<char>(console().cell(row, static_cast<int>(c)).code);
    }
    return text;
  }

  // The order matters: in_scratch_ takes its path from scratch_, and is destroyed before it.
  ScratchDir scratch_;
  WorkingDirectory in_scratch_;
};

TEST_F(FatalErrorOffScreenTest, ReportStartsAtTheCursorAndEndsWith255) {
  set_colour(7, 0);
  clear_screen();
  place_cursor(10, 30, 0);
  put_text("work");
  EXPECT_EQ(status_of(76), 255);
  const std::string report = fatal_error_report(76, site);
  // "work" fills columns 30 to 33. The empty line put first ends that row, so the report gets row
  // 11 to itself and its own line end leaves the cursor on row 12.
  EXPECT_EQ(row_text(10, 33), std::string(29, ' ') + "work");
  EXPECT_EQ(row_text(11, report.size()), report);
  EXPECT_EQ(console().cursor_row(), 12);
  EXPECT_EQ(console().cursor_column(), 1);
}

TEST_F(FatalErrorOffScreenTest, OnRow24TheReportScrollsTheTextArea) {
  set_colour(7, 0);
  clear_screen();
  place_cursor(1, 1, 0);
  put_text("first row");
  place_cursor(25, 1, 0);
  put_text("row 25");
  place_cursor(24, 70, 0);
  EXPECT_EQ(status_of(61), 255);
  const std::string report = fatal_error_report(61, site);
  // The line end before the report scrolls once, the one after it again: written on row 24, the
  // report ends up on row 23.
  EXPECT_EQ(row_text(23, report.size()), report);
  EXPECT_EQ(row_text(1, 9), std::string(9, ' ')) << "two scrolls took the first row away";
  EXPECT_EQ(row_text(25, 6), "row 25");
  EXPECT_EQ(console().cursor_row(), 24);
}

TEST_F(FatalErrorOffScreenTest, OpenChannelsAreClosedWithTheirBytesWritten) {
  open_output("OUT.TXT", 2);
  write_line(2, "written before the error");
  open_append("LOG.TXT", 1);
  write_line(1, "appended");
  EXPECT_EQ(status_of(57), 255);
  EXPECT_FALSE(channel_is_open(1));
  EXPECT_FALSE(channel_is_open(2));
  EXPECT_EQ(scratch_.read("OUT.TXT"), "written before the error\r\n");
  EXPECT_EQ(scratch_.read("LOG.TXT"), "appended\r\n");
}

// A keyboard whose one key comes at once, noting what the streams showed
// beside the screen while the key was awaited.
class KeyboardThatLooks final : public platform::Keyboard {
 public:
  explicit KeyboardThatLooks(const platform::RecordingStreams& streams) : streams_(streams) {}
  bool present() override { return true; }
  int waiting() override { return 0; }
  bool wait_for_more_than(int, int) override { return false; }
  void discard_waiting() override {}
  int read_key() override {
    ++keys_read;
    // Copied here because the status is cleared once the prompt is over.
    status_while_waiting = streams_.status;
    return 'x';
  }

  int keys_read = 0;
  std::string status_while_waiting;

 private:
  const platform::RecordingStreams& streams_;
};

// On a terminal the diagnostic line stands beside the screen (a console
// window's title) while the prompt waits for its key, and is gone after it.
TEST_F(FatalErrorOffScreenTest, TheDiagnosticStandsBesideTheScreenWhileThePromptWaits) {
  platform::RecordingStreams streams(true);
  ConsoleOutput output(streams);
  test::AttachedOutput attached(output);
  KeyboardThatLooks keys(streams);
  test::InstalledKeyboard keys_installed(keys);
  // Earlier tests leave their diagnostic lines kept; without this they would be taken below
  // together with this run's.
  take_kept_lines();

  EXPECT_EQ(status_of(62), 255);

  const std::string kept = take_kept_lines();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(keys.keys_read, 1);
  EXPECT_EQ(keys.status_while_waiting + "\n", kept);
  EXPECT_TRUE(keys.status_while_waiting.starts_with(test::texts::diagnostic_start +
                                                    test::texts::input_past_end))
      << keys.status_while_waiting;
  EXPECT_EQ(streams.status, "") << "what was there is back";
  EXPECT_EQ(streams.written.find("osplotm:"), std::string::npos) << "no cell shows it";
}

}  // namespace
}  // namespace osplotm
