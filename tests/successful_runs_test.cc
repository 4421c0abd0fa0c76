// Runs of the built program that write every screen and end with status 0,
// each on a terminal of its own, the 5-second wait ended by a key.
#include <gtest/gtest.h>

#include <string>

#include "display_file_model.h"
#include "file_tree.h"
#include "scratch_dir.h"
#include "terminal_run.h"

namespace osplotm::testing {
namespace {

using namespace std::string_literals;

const std::string three_screens =
    "@CLS@@0F@Callers\r\n\xDB\xDB\xDB\r\n@PAUSE@\r\n"
    "@CLS@Uploads\r\n\xB1\xB1\r\n@PAUSE@\r\n"
    "@CLS@Downloads\r\n@PAUSE@\r\n";
const std::string configuration = "GRAPHS.BBS\r\nOUT\r\n";

struct SuccessfulRun {
  const char* name;
  FileTree setup;
  std::string source = "GRAPHS.BBS";  // in setup
  std::string output_dir = "OUT";     // relative to the run directory
  friend void PrintTo(const SuccessfulRun& run, std::ostream* out) { *out << run.name; }
};

SuccessfulRun with_source(const char* name, std::string source) {
  return {name, {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", std::move(source)}, {"OUT/", ""}}};
}

SuccessfulRun with_configuration(const char* name, std::string lines) {
  return {name, {{"OSPLOTM.CFG", std::move(lines)}, {"GRAPHS.BBS", three_screens}, {"OUT/", ""}}};
}

std::string screens(int count) {
  std::string source;
  for (int screen = 1; screen <= count; ++screen) {
    source += "@CLS@@0E@Screen " + std::to_string(screen) + " @PAUSE@\r\n";
  }
  return source;
}

class SuccessfulRunTest : public ::testing::TestWithParam<SuccessfulRun> {
 protected:
  ScratchDir scratch_;
};

TEST_P(SuccessfulRunTest, WritesEveryScreenAndEndsWithStatusZeroOnAKey) {
  const SuccessfulRun& run = GetParam();
  write_tree(scratch_.path(), run.setup);

  const TerminalRun result = run_on_terminal(scratch_.path(), true);

  EXPECT_TRUE(result.reached_wait) << result.output;
  EXPECT_EQ(result.status, 0);
  const ExpectedSplit split = expected_split(run.setup.at(run.source));
  ASSERT_FALSE(split.fails);
  FileTree expected = run.setup;
  for (std::size_t n = 1; n <= split.files.size(); ++n) {
    expected[run.output_dir + "/OSPLOT" + std::to_string(n) + ".BBS"] = split.files[n - 1];
  }
  // The source and the configuration among them, unchanged; no log.
  EXPECT_EQ(read_tree(scratch_.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SuccessfulRunTest,
    ::testing::Values(
        with_source("ThreeScreens", three_screens),
        with_source("LinesAheadOfTheFirstScreen", "Board statistics\r\n\r\n" + three_screens),
        with_source("MorePausesThanScreens", three_screens + "after\r\n@PAUSE@\r\nmore\r\n"),
        with_source("OnePauseFewerWithLinesAfterTheLast",
                    "@CLS@a\r\n@PAUSE@\r\n@CLS@b\r\nc\r\n@0F@d"),
        with_source("OnePauseFewerWithNothingAfterTheLast", "@CLS@a\r\n@CLS@b\r\n@PAUSE@\r\n"),
        with_source("NoScreenAtAll", "text\r\n@PAUSE@\r\n@cls@\r\n"),
        with_source("EmptySource", ""),
        with_source("CarriageReturnsOnly", "@CLS@a\rb\r@PAUSE@\r@CLS@c\r@PAUSE@\r"),
        with_source("LineFeedsOnly", "@CLS@a\nb\n@PAUSE@\n@CLS@c\n@PAUSE@\n"),
        with_source("NulsAndEndOfText",
                    "@CLS@a\0b\r\n\0@PAUSE@\r\n@CLS@\r\n@PAUSE@\r\n\x1A@CLS@\r\n@PAUSE@\r\n"s),
        with_source("NamesOfTwelveCharacters", screens(12)),
        with_source("NinetyNineScreens", screens(99)),
        SuccessfulRun{"EarlierFilesRewrittenOrLeft",
                      {{"OSPLOTM.CFG", configuration},
                       {"GRAPHS.BBS", three_screens},
                       {"OUT/", ""},
                       {"OUT/OSPLOT9.BBS", "older\r\n"}}},
        SuccessfulRun{"TheBundledSample",
                      {{"OSPLOTM.CFG", read_file(OSPLOTM_SOURCE_DIR "/examples/OSPLOTM.CFG")},
                       {"GRAPHS.BBS", read_file(OSPLOTM_SOURCE_DIR "/examples/GRAPHS.BBS")},
                       {"DISPLAY/", ""}},
                      "GRAPHS.BBS",
                      "DISPLAY"},
        with_configuration("TwoPairs", "NONE.BBS\r\nNOWHERE\r\nGRAPHS.BBS\r\nOUT\r\n"),
        with_configuration("NoLineEndAfterTheLastLine", "GRAPHS.BBS\r\nOUT"),
        with_configuration("DirectoryWithItsBackslash", "GRAPHS.BBS\r\nOUT\\\r\n"),
        with_configuration("NamesInLowerCase", "graphs.bbs\r\nout\r\n"),
        with_configuration("CarriageReturnsOnlyInTheConfiguration", "GRAPHS.BBS\rOUT\r"),
        with_configuration("DotsInTheDirectory", ".\\GRAPHS.BBS\r\nOUT\\..\\OUT\\.\r\n")),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::testing
