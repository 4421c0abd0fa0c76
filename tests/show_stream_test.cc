// osplotm --show with standard output no terminal, and --html: the screens
// written out on standard output, nothing else touched; a file that cannot
// be read, or a standard output that takes nothing, is one line on
// standard error and status 1.
#include <gtest/gtest.h>

#include <string>

#include "support/file_tree.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

// Runs osplotm in a fresh scratch directory with no terminal and compares its exit status,
// standard error and standard output with literal text. The tests write a FileTree, call
// run_without_terminal, then check the ProgramRun it returns. Two of them also read the tree back,
// so a stray or altered file fails them. The refusals share one parameterised test body, fed by a
// table of Refusal values.
const FileTree two_screens = {
    {"A.BBS", "@CLS@@1F@A\xdb\r\n@PAUSE@\r\n@CLS@\x1b[31mb\r\n@PAUSE@\r\n"}};

TEST(ShowToAPipe, WritesTheScreensAsTextInColour) {
  ScratchDir scratch;
  write_tree(scratch.path(), two_screens);
  const ProgramRun run = run_without_terminal(scratch.path(), {"--show", "A.BBS"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  // Attribute 1F becomes 97;44, bright white on blue, and byte DB becomes the UTF-8 full block E2
  // 96 88. A form feed on a line of its own parts the two screens, and the @PAUSE@ codes leave no
  // text.
  EXPECT_EQ(run.output, "\x1b[0;97;44mA\xe2\x96\x88\x1b[0m\n\f\n\x1b[0;31;40mb\x1b[0m\n");
  EXPECT_EQ(read_tree(scratch.path()), two_screens);
}

TEST(HtmlToAFile, WritesOnePage) {
  ScratchDir scratch;
  write_tree(scratch.path(), two_screens);
  const ProgramRun run = run_without_terminal(scratch.path(), {"--html", "A.BBS"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  // The message is cut to 80 bytes so that a failure doesn't print the whole page.
  EXPECT_TRUE(run.output.starts_with("<!DOCTYPE html>\n")) << run.output.substr(0, 80);
  EXPECT_TRUE(run.output.ends_with("</html>\n"));
  EXPECT_NE(run.output.find("<h2>A.BBS, screen 2 of 2</h2>"), std::string::npos);
  EXPECT_EQ(read_tree(scratch.path()), two_screens);
}

// A pattern the shell left alone (a Windows shell leaves them all) stands
// for the files it matches, in byte order, directories left out.
TEST(ShowToAPipe, APatternStandsForTheFilesItMatches) {
  ScratchDir scratch;
  // "B" (42 hex) sorts before "a" (61 hex), so B.BBS comes first. The match ignores case, or a.bbs
  // would be missed. DIR.BBS/ fits the pattern by name but is a directory.
  const FileTree setup = {
      {"B.BBS", "second"}, {"a.bbs", "first"}, {"DIR.BBS/", ""}, {"C.TXT", "not this"}};
  write_tree(scratch.path(), setup);
  const ProgramRun run = run_without_terminal(scratch.path(), {"--show", "*.BBS"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, "\x1b[0;37;40msecond\x1b[0m\n\f\n\x1b[0;37;40mfirst\x1b[0m\n");
}

struct Refusal {
  const char* name;
  std::vector<std::string> arguments;
  OutputTo output_to;
  std::string errors;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }
};

class ScreensRefusedTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(ScreensRefusedTest, SaysWhyInOneLineWithStatus1) {
  const Refusal& c = GetParam();
  ScratchDir scratch;
  // A copy, because the shared tree is const and the directory case needs one more entry.
  FileTree setup = two_screens;
  setup["DIR.BBS/"] = "";
  write_tree(scratch.path(), setup);
  const ProgramRun run = run_without_terminal(scratch.path(), c.arguments, c.output_to);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, c.errors);
  // Holds for A.BBS followed by NONE.BBS too: the readable first file must not be printed before
  // the second one fails.
  EXPECT_EQ(run.output, "");
}

// The names become test name suffixes, so they must be unique and hold only letters, digits or
// underscores. The last two cases pass a readable file, which leaves the output as the cause of
// failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreensRefusedTest,
    ::testing::Values(Refusal{"AMissingFile",
                              {"--show", "A.BBS", "NONE.BBS"},
                              OutputTo::file,
                              "osplotm: cannot read 'NONE.BBS': No such file or directory\n"},
                      Refusal{"ADirectory",
                              {"--html", "DIR.BBS"},
                              OutputTo::file,
                              "osplotm: cannot read 'DIR.BBS': Is a directory\n"},
                      Refusal{"APatternThatMatchesNothing",
                              {"--html", "A.BBS", "NONE*.BBS"},
                              OutputTo::file,
                              "osplotm: no file matches 'NONE*.BBS'\n"},
                      Refusal{"NoFile",
                              {"--show"},
                              OutputTo::file,
                              "osplotm: --show needs a display file, see --help\n"},
                      Refusal{"AFullDevice",
                              {"--show", "A.BBS"},
                              OutputTo::full_device,
                              "osplotm: cannot write to standard output\n"},
                      Refusal{"AClosedOutput",
                              {"--html", "A.BBS"},
                              OutputTo::closed,
                              "osplotm: cannot write to standard output\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::test
