/*
 * Runs the split on real files in a scratch directory, with the paths set in the program-wide
 * state as the configuration would set them. The table compares the entire output directory and
 * the error number for each source. The single tests look at what goes on beside the copying: the
 * panel, the pacing, the plan made without writing, files of an earlier run and opens that are
 * refused. State, console and channels outlive a test, so the fixture resets the first two before
 * each test and closes the channels after it.
 */
#include "split/splitter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cases/display_file_model.h"
#include "console/console.h"
#include "doubles/manual_clock.h"
#include "files/text_channel.h"
#include "split/source_plan.h"
#include "state/program_state.h"
#include "support/installed.h"
#include "support/open_channel.h"
#include "support/scratch_dir.h"

namespace osplotm {
namespace {

using test::channel_is_open;
using test::ScratchDir;
using test::WorkingDirectory;
using Files = std::map<std::string, std::string>;
using namespace std::string_literals;

struct SplitCase {
  const char* name;
  std::string source;
  Files expected;    // every file of the output directory afterwards
  int error_number;  // 0: the split returned
  friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }
};

class SplitterTest : public ::testing::TestWithParam<SplitCase> {
 protected:
  SplitterTest() : in_scratch_(scratch_.path()) {
    set_start_state();
    std::filesystem::create_directory(scratch_ / "OUT");
    state.source_path = "GRAPHS.BBS";
    // The split joins directory and name as they are, so the "\" at the end is needed.
    state.output_dir = "OUT\\";
    // Blanks the console, so that the file field holds only what this test's split shows.
    set_colour(7, 0);
    clear_screen();
  }
  // A split that throws never reaches its close_all(), and a channel left open would make the next
  // test's open fail.
  ~SplitterTest() override { close_all_quietly(); }

  // Turns a run-time error into its number, 0 for none. Any other exception passes through and
  // fails the test.
  int split() {
    try {
      split_display_file();
    } catch (const RunTimeError& failure) {
      return failure.number;
    }
    return 0;
  }

  Files output_files() {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_ / "OUT")) {
      files[entry.path().filename().string()] = test::read_file(entry.path());
    }
    return files;
  }

  // Reads the 17 cells of the field, so expected names are filled up with spaces: 11 characters
  // and 6 spaces for OSPLOT3.BBS.
  std::string file_field_text() {
    std::string text;
    for (int column = 64; column <= 80; ++column) {
      text += static_cast<char>(console().cell(6, column).code);
    }
    return text;
  }

  // Declared ahead of in_scratch_, which is built from its path and destroyed before it.
  ScratchDir scratch_;
  WorkingDirectory in_scratch_;
};

TEST_P(SplitterTest, WritesOneFilePerScreen) {
  scratch_.write("GRAPHS.BBS", GetParam().source);

  EXPECT_EQ(split(), GetParam().error_number);
  // After a failure the last output is still open, and its lines need not be in the file until it
  // is closed.
  close_all_quietly();  // as the end of the run does

  EXPECT_EQ(output_files(), GetParam().expected);
  EXPECT_EQ(scratch_.read("GRAPHS.BBS"), GetParam().source);
}

// The @CLS@ lines set how many files are opened, the @PAUSE@ lines where each ends. With one pause
// too few, the last file takes the rest, or stays empty if nothing is left. With two too few, as
// with 4 @CLS@ lines and 1 pause, file 2 takes the rest and keeps channel 2 open, so opening file
// 3 fails. The "s" after the source with a NUL keeps the text behind the NUL.
INSTANTIATE_TEST_SUITE_P(
    Sources, SplitterTest,
    ::testing::Values(
        SplitCase{"ThreeScreens",
                  test::three_screens,
                  {{"OSPLOT1.BBS", "@CLS@@0F@Callers\r\n\xDB\xDB\xDB\r\n@PAUSE@\r\n"},
                   {"OSPLOT2.BBS", "@CLS@Uploads\r\n\xB1\xB1\r\n@PAUSE@\r\n"},
                   {"OSPLOT3.BBS", "@CLS@Downloads\r\n@PAUSE@\r\n"}},
                  0},
        SplitCase{"LinesAheadOfTheFirstScreenGoToTheFirstFile",
                  "title\r\n\r\n@CLS@a\r\n@PAUSE@\r\n",
                  {{"OSPLOT1.BBS", "title\r\n\r\n@CLS@a\r\n@PAUSE@\r\n"}},
                  0},
        SplitCase{"PauseAheadOfAnyScreenEndsTheFirstFile",
                  "@PAUSE@ x\r\n@CLS@a\r\n@PAUSE@\r\n",
                  {{"OSPLOT1.BBS", "@PAUSE@ x\r\n"}},
                  0},
        SplitCase{"MorePausesThanScreens",
                  "@CLS@a\r\n@PAUSE@\r\nb\r\n@PAUSE@\r\nc\r\n",
                  {{"OSPLOT1.BBS", "@CLS@a\r\n@PAUSE@\r\n"}},
                  0},
        SplitCase{"OnePauseFewerWithLinesAfterTheLast",
                  "@CLS@a\r\n@PAUSE@\r\n@CLS@b\r\nc\r\n",
                  {{"OSPLOT1.BBS", "@CLS@a\r\n@PAUSE@\r\n"}, {"OSPLOT2.BBS", "@CLS@b\r\nc\r\n"}},
                  0},
        SplitCase{"OnePauseFewerWithNothingAfterTheLast",
                  "@CLS@a\r\n@CLS@b @PAUSE@\r\n",
                  {{"OSPLOT1.BBS", "@CLS@a\r\n@CLS@b @PAUSE@\r\n"}, {"OSPLOT2.BBS", ""}},
                  0},
        SplitCase{"TwoPausesFewerLeavesTheRestInTheOpenFile",
                  "@CLS@a\r\n@PAUSE@\r\n@CLS@b\r\n@CLS@c\r\n@CLS@d\r\n",
                  {{"OSPLOT1.BBS", "@CLS@a\r\n@PAUSE@\r\n"},
                   {"OSPLOT2.BBS", "@CLS@b\r\n@CLS@c\r\n@CLS@d\r\n"}},
                  error::file_already_open},
        SplitCase{"NoScreens", "@cls@\r\n@Cls@\r\n@PAUSE@\r\n", {}, 0},
        SplitCase{"EmptySource", "", {}, 0},
        SplitCase{"CodesCountAnywhereInTheLineAndOnce",
                  "x@CLS@y@CLS@\r\nz@PAUSE@@pause@\r\n@CLS@\r\nw\r\n",
                  {{"OSPLOT1.BBS", "x@CLS@y@CLS@\r\nz@PAUSE@@pause@\r\n"},
                   {"OSPLOT2.BBS", "@CLS@\r\nw\r\n"}},
                  0},
        // Text-file rules: CR alone ends a line, LF alone does not, NULs
        // vanish, the data end at the first 0x1A, a last line without its
        // line end gets one.
        SplitCase{"LineEndsNulAndEndOfText",
                  "@CLS@a\rb\nc\r\0@PAUSE@\r\n@CLS@\r\n@PAUSE@\r\n\x1A@CLS@\r\n"s,
                  {{"OSPLOT1.BBS", "@CLS@a\r\nb\nc\r\n@PAUSE@\r\n"},
                   {"OSPLOT2.BBS", "@CLS@\r\n@PAUSE@\r\n"}},
                  0},
        SplitCase{"LastLineWithoutLineEnd",
                  "@CLS@\r\n@PAUSE@",
                  {{"OSPLOT1.BBS", "@CLS@\r\n@PAUSE@\r\n"}},
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitterTest, CallsTheSpinnerPerLineAndTheChartPerLineWithoutAPause) {
  scratch_.write("GRAPHS.BBS", test::three_screens);  // 8 lines, 5 without "@PAUSE@"
  ASSERT_EQ(split(), 0);
  // Eight steps through four pictures and five through five presets both come round to 1.
  EXPECT_EQ(state.spinner_phase, 1 + 8 % 4);
  EXPECT_EQ(state.chart_preset, 1 + 5 % 5);
  EXPECT_EQ(file_field_text(), "OSPLOT3.BBS      ");
  EXPECT_FALSE(channel_is_open(1));
  EXPECT_FALSE(channel_is_open(2));
}

// The pacing: one count to 20000 after each copied line that ends no
// screen, and none after a pause line (seen through the clock's count, not
// by timing it).
TEST_F(SplitterTest, PacesEachCopiedLineWithoutAPauseByACountTo20000) {
  struct Row {
    std::string source;
    int paced;
  };
  // Without a pause line all 4 lines of the fourth source are paced, the one ahead of @CLS@ too.
  // With no @CLS@ line nothing is copied, so nothing is paced.
  for (const Row& row :
       {Row{test::three_screens, 5}, Row{"@CLS@\r\n@PAUSE@\r\n", 1}, Row{"@CLS@ @PAUSE@\r\n", 0},
        Row{"x\r\n@CLS@\r\na\r\nb\r\n", 4}, Row{"no screens\r\n", 0}}) {
    SCOPED_TRACE(row.source);
    // A new clock for each row, so the counts do not add up across rows.
    platform::ManualClock clock;
    test::InstalledClock installed(clock);
    scratch_.write("GRAPHS.BBS", row.source);
    ASSERT_EQ(split(), 0);
    close_all_quietly();
    EXPECT_EQ(clock.idle_counts, row.paced);
    if (row.paced != 0) {
      EXPECT_EQ(clock.last_idle_steps, 20000);
    }
  }
}

// --check's split: the same loop and record, every open checked, nothing
// written or made.
TEST_F(SplitterTest, ThePlannedSplitRecordsWhatTheSplitDoesAndWritesNothing) {
  scratch_.write("GRAPHS.BBS", "@CLS@a\r\n@PAUSE@\r\n@cls@\r\n@CLS@b\nc\r\n");
  test::write_file(scratch_ / "OUT" / "OSPLOT1.BBS", "old\r\n");
  test::write_file(scratch_ / "OUT" / "OSPLOT5.BBS", "old\r\n");
  platform::ManualClock clock;
  test::InstalledClock installed(clock);

  SplitRecord plan;
  // Planned before the real split, while the directory still holds just the old files.
  plan_split(plan);

  EXPECT_EQ(output_files(), (Files{{"OSPLOT1.BBS", "old\r\n"}, {"OSPLOT5.BBS", "old\r\n"}}));
  EXPECT_EQ(clock.idle_counts, 0);
  EXPECT_EQ(file_field_text(), std::string(17, ' '));
  ASSERT_EQ(split(), 0);
  close_all_quietly();
  const SplitRecord& run = last_split();
  ASSERT_EQ(plan.files.size(), 2u);
  ASSERT_EQ(run.files.size(), 2u);
  for (std::size_t n = 0; n < 2; ++n) {
    EXPECT_EQ(plan.files[n].lines, run.files[n].lines);
    EXPECT_EQ(plan.files[n].bytes, run.files[n].bytes);
  }
  EXPECT_EQ(split_warnings(plan), split_warnings(run));
  EXPECT_EQ(plan.left_above, std::vector<std::int16_t>{5});
  EXPECT_EQ(plan.small_letters_line, 3);
  EXPECT_EQ(plan.lines_with_lf, 1);
}

TEST_F(SplitterTest, NoScreensLeavesTheFileFieldAlone) {
  scratch_.write("GRAPHS.BBS", "text\r\n");
  // Filled with a mark, since a field blanked by the split would otherwise look untouched.
  place_cursor(6, 64, 0);
  put_text(std::string(17, '#'));
  ASSERT_EQ(split(), 0);
  EXPECT_EQ(file_field_text(), std::string(17, '#'));
  // The split sets the preset ahead of its loop, so it is 1 even when no file is opened.
  EXPECT_EQ(state.chart_preset, 1);
}

TEST_F(SplitterTest, EarlierFilesAreRewrittenOrLeftAsTheyAre) {
  scratch_.write("GRAPHS.BBS", "@CLS@\r\n@PAUSE@\r\n");
  // 25 bytes against the 16 written over them: a file not emptied first would show its old end.
  test::write_file(scratch_ / "OUT" / "OSPLOT1.BBS", "old text that is longer\r\n");
  test::write_file(scratch_ / "OUT" / "OSPLOT2.BBS", "old\r\n");
  ASSERT_EQ(split(), 0);
  EXPECT_EQ(output_files(),
            (Files{{"OSPLOT1.BBS", "@CLS@\r\n@PAUSE@\r\n"}, {"OSPLOT2.BBS", "old\r\n"}}));
}

TEST_F(SplitterTest, TheHundredthScreenIsRefusedAfterItsNameIsShown) {
  std::string source;
  for (int screen = 1; screen <= 120; ++screen) {
    // Each screen is one line that also ends it, so 99 files are closed before OSPLOT100 fails,
    // its nine characters being one more than a DOS name may have.
    source += "@CLS@" + std::to_string(screen) + "@PAUSE@\r\n";
  }
  scratch_.write("GRAPHS.BBS", source);

  EXPECT_EQ(split(), error::bad_file_name);

  const Files files = output_files();
  EXPECT_EQ(files.size(), 99u);
  EXPECT_EQ(files.at("OSPLOT10.BBS"), "@CLS@10@PAUSE@\r\n");
  EXPECT_EQ(files.at("OSPLOT99.BBS"), "@CLS@99@PAUSE@\r\n");
  EXPECT_EQ(file_field_text(), "OSPLOT100.BBS    ");
}

TEST_F(SplitterTest, AScreenCountBeyondTheLargestNumberStillEndsAtTheHundredthScreen) {
  // 32,768 screens would not fit the count; the run must not take that for
  // no screens at all.
  std::string source;
  // One more than a 16-bit count holds, hence the int here. The count stays at 32767.
  for (int screen = 1; screen <= 32768; ++screen) source += "@CLS@@PAUSE@\r\n";
  scratch_.write("GRAPHS.BBS", source);

  EXPECT_EQ(split(), error::bad_file_name);
  EXPECT_EQ(output_files().size(), 99u);
}

TEST_F(SplitterTest, AnOutputFileThatIsTheSourceIsRefusedAndTheSourceKept) {
  const std::string source = "@CLS@\r\n@PAUSE@\r\n";
  test::write_file(scratch_ / "OUT" / "OSPLOT1.BBS", source);
  // Spelled in small letters, yet the same file as the first output, which must be refused before
  // it is emptied.
  state.source_path = "out\\osplot1.bbs";

  EXPECT_EQ(split(), error::file_already_open);
  EXPECT_EQ(test::read_file(scratch_ / "OUT" / "OSPLOT1.BBS"), source);
}

TEST_F(SplitterTest, AMissingOutputDirectoryFailsAfterTheNameIsShown) {
  scratch_.write("GRAPHS.BBS", test::three_screens);
  state.output_dir = "NOWHERE\\";

  EXPECT_EQ(split(), error::path_not_found);
  // The name is shown before the open is tried, so the field tells which file failed.
  EXPECT_EQ(file_field_text(), "OSPLOT1.BBS      ");
  EXPECT_FALSE(scratch_.exists("NOWHERE"));
}

}  // namespace
}  // namespace osplotm
