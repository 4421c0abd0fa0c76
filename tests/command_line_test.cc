// The program's command line: --help, -h and --version answer on standard
// output with status 0 wherever they stand, and touch no file; any other
// argument is named in one warning on standard error and the run is the
// usual one; a help or version that cannot be written is status 1 and a
// message on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/program_run.h"
#include "support/pty_process.h"
#include "support/scratch_dir.h"
#include "support/terminal_run.h"

namespace osplotm::test {
namespace {

const std::string usage_start = "Usage: osplotm [--help | --version]\n";
const std::string version_text = "osplotm " OSPLOTM_VERSION
                                 "\nCopyright (c) 2026 the osplotm authors\n"
                                 "MIT licence: see /usr/share/doc/osplotm/copyright or LICENSE\n";

std::string ignoring(const std::string& named) {
  return "osplotm: ignoring " + named + ": osplotm takes no arguments, see --help\n";
}

const FileTree configured = {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
                             {"GRAPHS.BBS", "@CLS@one\r\n@PAUSE@\r\n"},
                             {"OUT/", ""}};

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  bool runs;           // the split runs (else the option is answered)
  std::string output;  // an answer (for the usage: how it starts)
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

// An answered option: in an empty directory a run would leave OSPLOTM.ERR;
// in one with a configuration it would write OSPLOT1.BBS. Neither may
// appear. An ignored argument: the warning, then the run as without it (the
// failure notice and its log entry, status 1; the split, status 0).
TEST_P(ArgumentTest, AnswersAnOptionOrWarnsAndRuns) {
  const ArgumentCase& wanted = GetParam();
  for (const bool with_configuration : {false, true}) {
    ScratchDir scratch;
    if (with_configuration) write_tree(scratch.path(), configured);
    const std::set<std::string> before = names_in(scratch.path());

    // A run that splits ends with the 5-second wait: on a terminal a key
    // ends it.
    ProgramRun run;
    if (wanted.runs && with_configuration) {
      const TerminalRun on_terminal = run_ending_the_wait(scratch.path(), wanted.arguments);
      run = {on_terminal.status, on_terminal.output, on_terminal.errors};
    } else {
      run = run_without_terminal(scratch.path(), wanted.arguments);
    }

    if (wanted.runs && !with_configuration) {
      // The warning, then the failed run's own line.
      EXPECT_TRUE(run.errors.starts_with(wanted.errors + texts::no_configuration_diagnostic))
          << run.errors;
    } else {
      EXPECT_EQ(run.errors, wanted.errors);
    }
    if (wanted.runs) {
      EXPECT_EQ(run.status, with_configuration ? 0 : 1);
      if (with_configuration) {
        EXPECT_EQ(read_file(scratch / "OUT" / "OSPLOT1.BBS"), "@CLS@one\r\n@PAUSE@\r\n");
        EXPECT_NE(run.output.find(texts::success_message), std::string::npos);
      } else {
        EXPECT_TRUE(scratch.exists("OSPLOTM.ERR"));
        EXPECT_NE(run.output.find(texts::log_pointer), std::string::npos);
      }
      continue;
    }
    EXPECT_EQ(run.status, 0);
    if (wanted.output == usage_start) {
      EXPECT_TRUE(run.output.starts_with(usage_start)) << run.output;
      EXPECT_NE(run.output.find("OSPLOTM.CFG"), std::string::npos);
      EXPECT_NE(run.output.find("255"), std::string::npos) << "the exit statuses";
      EXPECT_NE(run.output.find("see osplotm(1)"), std::string::npos);
    } else {
      EXPECT_EQ(run.output, wanted.output);
    }
    EXPECT_EQ(names_in(scratch.path()), before);
    if (with_configuration) {
      EXPECT_TRUE(std::filesystem::is_empty(scratch / "OUT"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentTest,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, false, usage_start, ""},
        ArgumentCase{"ShortHelp", {"-h"}, false, usage_start, ""},
        ArgumentCase{"Version", {"--version"}, false, version_text, ""},
        ArgumentCase{"HelpAfterAnArgument", {"x", "--help"}, false, usage_start, ""},
        ArgumentCase{"AnythingAfterHelp", {"-h", "x"}, false, usage_start, ""},
        ArgumentCase{"VersionAfterTwo", {"NODE1", "/B", "--version"}, false, version_text, ""},
        ArgumentCase{"TheFirstAnsweredOne", {"--help", "--version"}, false, usage_start, ""},
        ArgumentCase{"ANodeNumber", {"NODE1"}, true, "", ignoring("argument 'NODE1'")},
        ArgumentCase{"TwoArguments", {"NODE1", "/B"}, true, "", ignoring("arguments 'NODE1' '/B'")},
        ArgumentCase{"AnUnknownOption", {"--verbose"}, true, "", ignoring("argument '--verbose'")},
        ArgumentCase{"HelpMisspelt", {"--hlep"}, true, "", ignoring("argument '--hlep'")},
        ArgumentCase{"ADash", {"-"}, true, "", ignoring("argument '-'")},
        ArgumentCase{"AnEmptyArgument", {""}, true, "", ignoring("argument ''")},
        ArgumentCase{"WindowsHelpHere", {"/?"}, true, "", ignoring("argument '/?'")}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnwritableCase {
  const char* name;
  std::vector<std::string> arguments;
  OutputTo output;
};

class UnwritableAnswerTest : public ::testing::TestWithParam<UnwritableCase> {};

// A help or version that does not get out is no success: status 1, and
// standard error says so.
TEST_P(UnwritableAnswerTest, EndsWithStatus1AndAMessage) {
  ScratchDir scratch;
  const ProgramRun run =
      run_without_terminal(scratch.path(), GetParam().arguments, GetParam().output);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "osplotm: cannot write to standard output\n");
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnwritableAnswerTest,
    ::testing::Values(UnwritableCase{"HelpToAFullDevice", {"--help"}, OutputTo::full_device},
                      UnwritableCase{"VersionToAFullDevice", {"--version"}, OutputTo::full_device},
                      UnwritableCase{"HelpToAClosedOutput", {"x", "-h"}, OutputTo::closed},
                      UnwritableCase{"VersionToAClosedOutput", {"--version"}, OutputTo::closed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoArgumentsTest, RunsAsEver) {
  ScratchDir scratch;
  const ProgramRun run = run_without_terminal(scratch.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(scratch.exists("OSPLOTM.ERR"));
  EXPECT_TRUE(run.errors.starts_with(texts::no_configuration_diagnostic)) << run.errors;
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
  EXPECT_NE(output.find(texts::log_pointer), std::string::npos) << output;
  EXPECT_NE(output.find(texts::banner), std::string::npos);
}

}  // namespace
}  // namespace osplotm::test
