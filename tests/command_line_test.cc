// The program's command line: --help, -h and --version answer on standard
// output with status 0, anything else is refused on standard error with
// status 2, and neither touches a file; without arguments the run is the
// usual one.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/file_tree.h"
#include "support/program_run.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

const std::string usage_start = "Usage: osplotm [--help | --version]\n";
const std::string version_line = "osplotm " OSPLOTM_VERSION "\n";

std::string refusal(const std::string& argument) {
  return "osplotm: unknown argument '" + argument + "'; see 'osplotm --help'\n";
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output;  // for the usage: how it starts
  std::string errors;
  friend void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }
};

std::set<std::string> names_in(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

// In an empty directory a run would leave OSPLOTM.ERR; in one with a
// configuration it would write OSPLOT1.BBS. Neither may appear.
TEST_P(ArgumentTest, AnswersWithoutTouchingAFile) {
  const ArgumentCase& wanted = GetParam();
  for (const bool configured : {false, true}) {
    ScratchDir scratch;
    if (configured) {
      write_tree(scratch.path(), {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
                                  {"GRAPHS.BBS", "@CLS@one\r\n@PAUSE@\r\n"},
                                  {"OUT/", ""}});
    }
    const std::set<std::string> before = names_in(scratch.path());

    const ProgramRun run = run_without_terminal(scratch.path(), wanted.arguments);

    EXPECT_EQ(run.status, wanted.status);
    if (wanted.output == usage_start) {
      EXPECT_TRUE(run.output.starts_with(usage_start)) << run.output;
      EXPECT_NE(run.output.find("OSPLOTM.CFG"), std::string::npos);
      EXPECT_NE(run.output.find("255"), std::string::npos) << "the exit statuses";
      EXPECT_NE(run.output.find("see osplotm(1)"), std::string::npos);
    } else {
      EXPECT_EQ(run.output, wanted.output);
    }
    EXPECT_EQ(run.errors, wanted.errors);
    EXPECT_EQ(names_in(scratch.path()), before);
    if (configured) {
      EXPECT_TRUE(std::filesystem::is_empty(scratch / "OUT"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentTest,
    ::testing::Values(ArgumentCase{"Help", {"--help"}, 0, usage_start, ""},
                      ArgumentCase{"ShortHelp", {"-h"}, 0, usage_start, ""},
                      ArgumentCase{"Version", {"--version"}, 0, version_line, ""},
                      ArgumentCase{"AFileName", {"somefile"}, 2, "", refusal("somefile")},
                      ArgumentCase{"AnUnknownOption", {"--verbose"}, 2, "", refusal("--verbose")},
                      ArgumentCase{"HelpMisspelt", {"--hlep"}, 2, "", refusal("--hlep")},
                      ArgumentCase{"ADash", {"-"}, 2, "", refusal("-")},
                      ArgumentCase{"AnEmptyArgument", {""}, 2, "", refusal("")},
                      ArgumentCase{
                          "ASecondArgument", {"--help", "--version"}, 2, "", refusal("--version")},
                      ArgumentCase{"AnythingAfterHelp", {"-h", "x"}, 2, "", refusal("x")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoArgumentsTest, RunsAsEver) {
  ScratchDir scratch;
  const ProgramRun run = run_without_terminal(scratch.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(scratch.exists("OSPLOTM.ERR"));
  EXPECT_TRUE(run.errors.starts_with("osplotm: no configuration: ")) << run.errors;
}

// The manual page is made at configure time with the version that
// --version prints and its date, and keeps the display files' codes.
TEST(ManualPageTest, CarriesTheProjectsVersionAndDate) {
  const std::string page = read_file(OSPLOTM_MAN_PAGE);
  EXPECT_NE(page.find(".TH OSPLOTM 1 \"" OSPLOTM_VERSION_DATE "\" \"osplotm " OSPLOTM_VERSION "\""),
            std::string::npos);
  EXPECT_NE(page.find("@\\&CLS@"), std::string::npos);
  EXPECT_NE(page.find("\\-\\-version"), std::string::npos);
}

// An editor's shell buffer is a terminal that places no cursor: it gets
// the texts as plain bytes, as a redirected standard output does.
TEST(DumbTerminalTest, GetsThePlainTextsAndNoEscapeSequence) {
  ScratchDir scratch;
  PtyProcess program(
      [] {
        ::setenv("TERM", "dumb", 1);
        ::execl(OSPLOTM_BINARY, OSPLOTM_BINARY, static_cast<char*>(nullptr));
        return 127;
      },
      {scratch.path(), true});
  EXPECT_EQ(program.wait(), 1);
  const std::string& output = program.output();
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
  EXPECT_NE(output.find("Check OSPLOTM.ERR for information."), std::string::npos) << output;
  EXPECT_NE(output.find("\"Another Fine Wildcat Utility\""), std::string::npos);
}

}  // namespace
}  // namespace osplotm::test
