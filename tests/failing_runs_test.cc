// Runs of the built program that end in a failure, reported (status 1) or a
// run-time error (status 255), with standard output into a file.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "display_file_model.h"
#include "expected_stream.h"
#include "file_tree.h"
#include "program_run.h"
#include "scratch_dir.h"

namespace osplotm::testing {
namespace {

const std::string separator = repeated(79, '\xCD') + "\r\n";
const std::string three_screens =
    "@CLS@@0F@Callers\r\n\xDB\xDB\xDB\r\n@PAUSE@\r\n"
    "@CLS@Uploads\r\n\xB1\xB1\r\n@PAUSE@\r\n"
    "@CLS@Downloads\r\n@PAUSE@\r\n";

enum class Stage {
  configuration,  // fails before anything is split
  split,          // fails while the screens are written
};

struct FailingRun {
  const char* name;
  FileTree setup;
  int status;           // 1: reported and logged; 255: a run-time error
  std::string message;  // the log message, or the run-time error's text
  Stage stage = Stage::configuration;
  // For failures while splitting: the source whose screens were written
  // before the failure ("" when none could be), their directory, and the
  // name in file_field when the run ended.
  std::string source = "";
  std::string output_dir = "";
  std::string last_shown = "";
  const char* read_only = nullptr;
  friend void PrintTo(const FailingRun& run, std::ostream* out) { *out << run.name; }
};

std::string escaped(const std::string& literal) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(literal, special, R"(\$&)");
}

// The entry the log should hold after the old text, with the time and date
// matched by form: the clock is the host's.
std::regex expected_log(const std::string& old_log, const std::string& message) {
  return std::regex(escaped(old_log + (old_log.empty() ? separator : "") + message + "\r\n") +
                    R"(Time: \d\d:[0-5]\d:[0-5]\d    Date: [01]\d-[0-3]\d-\d{4}\r\n)" +
                    escaped(separator));
}

const std::string location = "[0-9A-F]{4}:[0-9A-F]{4}\r\n";

class FailingRunTest : public ::testing::TestWithParam<FailingRun> {
 protected:
  ScratchDir scratch_;
};

TEST_P(FailingRunTest, EndsWithItsStatusAndLeavesTheFilesAsExpected) {
  const FailingRun& run = GetParam();
  write_tree(scratch_.path(), run.setup);
  if (run.read_only) make_read_only(scratch_ / run.read_only);

  const ProgramRun result = run_without_terminal(scratch_.path());

  EXPECT_EQ(result.status, run.status);
  EXPECT_EQ(result.errors, "");

  FileTree expected = run.setup;
  FileTree actual = read_tree(scratch_.path());
  if (run.status == 1) {
    // The log entry, then the rest: the empty configuration is gone, all
    // else is as it was.
    const std::string old_log =
        run.setup.contains("OSPLOTM.ERR") ? run.setup.at("OSPLOTM.ERR") : std::string();
    ASSERT_TRUE(actual.contains("OSPLOTM.ERR"));
    EXPECT_TRUE(std::regex_match(actual.at("OSPLOTM.ERR"), expected_log(old_log, run.message)))
        << actual.at("OSPLOTM.ERR");
    actual.erase("OSPLOTM.ERR");
    expected.erase("OSPLOTM.ERR");
    if (run.message == "Could not find config file (OSPLOTM.CFG).") expected.erase("OSPLOTM.CFG");
    EXPECT_EQ(result.output, panel_stream() + failure_notice_stream());
  } else if (run.stage == Stage::configuration) {
    EXPECT_TRUE(std::regex_match(
        result.output, std::regex(escaped(panel_stream() + report_start(run.message)) + location)))
        << result.output;
  } else {
    if (!run.source.empty()) {
      const ExpectedSplit split = expected_split(run.setup.at(run.source));
      ASSERT_TRUE(split.fails);
      for (std::size_t n = 1; n <= split.files.size(); ++n) {
        expected[run.output_dir + "/OSPLOT" + std::to_string(n) + ".BBS"] = split.files[n - 1];
      }
    }
    // The panel first; at the end the name of the file that failed, then
    // the report.
    EXPECT_TRUE(result.output.starts_with(panel_stream()));
    EXPECT_TRUE(std::regex_search(
        result.output,
        std::regex(escaped(file_field_stream(run.last_shown) + report_start(run.message)) +
                   location + "$")))
        << result.output.substr(result.output.size() > 200 ? result.output.size() - 200 : 0);
  }
  EXPECT_EQ(actual, expected);
}

std::string hundred_screens() {
  std::string source;
  for (int screen = 1; screen <= 100; ++screen) {
    source += "@CLS@ screen " + std::to_string(screen) + " @PAUSE@\r\n";
  }
  return source;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FailingRunTest,
    ::testing::Values(
        // Reported failures: the notice, the log, status 1.
        FailingRun{"NoConfigurationNewLog", {}, 1, "Could not find config file (OSPLOTM.CFG)."},
        FailingRun{"EmptyConfigurationEarlierLog",
                   {{"OSPLOTM.CFG", ""}, {"OSPLOTM.ERR", separator + "older\r\n" + separator}},
                   1,
                   "Could not find config file (OSPLOTM.CFG)."},
        // The empty OSPLOTM.CFG goes; the configuration beside it, spelled
        // in small letters, stays byte for byte.
        FailingRun{"EmptyConfigurationBesideOneInSmallLetters",
                   {{"OSPLOTM.CFG", ""}, {"osplotm.cfg", "SRC.BBS\r\nOUT\r\n"}},
                   1,
                   "Could not find config file (OSPLOTM.CFG)."},
        FailingRun{"NoConfigurationEmptyLog",
                   {{"OSPLOTM.ERR", ""}},
                   1,
                   "Could not find config file (OSPLOTM.CFG)."},
        FailingRun{"SourceMissingNameInLowerCase",
                   {{"OSPLOTM.CFG", "stats\\graphs.bbs\r\nOUT\r\n"}, {"STATS/", ""}, {"OUT/", ""}},
                   1,
                   "Could not find source file (GRAPHS.BBS)."},
        FailingRun{"SourcePathEndsInBackslash",
                   {{"OSPLOTM.CFG", "STATS\\\r\nOUT\r\n"}, {"STATS/", ""}},
                   1,
                   "Could not find source file ()."},
        FailingRun{"SourceIsABareName",
                   {{"OSPLOTM.CFG", "graphs.bbs\r\nOUT\r\n"}, {"OSPLOTM.ERR", "x\r\n"}},
                   1,
                   "Could not find source file (GRAPHS.BBS)."},
        FailingRun{"OnlyTheLastPairCounts",
                   {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\nNONE.BBS\r\nOUT\r\n"},
                    {"GRAPHS.BBS", three_screens}},
                   1,
                   "Could not find source file (NONE.BBS)."},

        // Run-time errors while the configuration is read.
        FailingRun{"BlankLineAfterTheLastPair",
                   {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n\r\n"}, {"GRAPHS.BBS", three_screens}},
                   255,
                   "Input past end of file"},
        FailingRun{
            "ThreeLines",
            {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\nGRAPHS.BBS\r\n"}, {"GRAPHS.BBS", three_screens}},
            255,
            "Input past end of file"},
        FailingRun{"LoneLineEnd", {{"OSPLOTM.CFG", "\r\n"}}, 255, "Input past end of file"},
        FailingRun{"ReadOnlyConfiguration",
                   {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", three_screens}},
                   255,
                   "Path/File access error",
                   Stage::configuration,
                   "",
                   "",
                   "",
                   "OSPLOTM.CFG"},
        FailingRun{
            "WildcardsPassTheTestButCannotBeOpened",
            {{"OSPLOTM.CFG", "GRAPH?.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", three_screens}, {"OUT/", ""}},
            255,
            "Bad file name"},
        FailingRun{"EmptyFirstLinePassesTheTestButCannotBeOpened",
                   {{"OSPLOTM.CFG", "\r\nOUT\r\n"}, {"OUT/", ""}},
                   255,
                   "Bad file name or number"},

        // Run-time errors while the screens are written.
        FailingRun{"OutputDirectoryMissing",
                   {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nNOWHERE\r\n"}, {"GRAPHS.BBS", three_screens}},
                   255,
                   "Path not found",
                   Stage::split,
                   "",
                   "",
                   "OSPLOT1.BBS"},
        FailingRun{"TwoPauseLinesFewerThanScreens",
                   {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
                    {"GRAPHS.BBS", "@CLS@A\r\nx\r\n@PAUSE@\r\n@CLS@B\r\ny\r\n@CLS@C\r\nz\r\n"},
                    {"OUT/", ""}},
                   255,
                   "File already open",
                   Stage::split,
                   "GRAPHS.BBS",
                   "OUT",
                   "OSPLOT3.BBS"},
        FailingRun{"TheHundredthScreen",
                   {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
                    {"GRAPHS.BBS", hundred_screens()},
                    {"OUT/", ""}},
                   255,
                   "Bad file name",
                   Stage::split,
                   "GRAPHS.BBS",
                   "OUT",
                   "OSPLOT100.BBS"},
        FailingRun{"AnOutputFileThatIsTheSource",
                   {{"OSPLOTM.CFG", "out\\osplot1.bbs\r\nOUT\r\n"},
                    {"OUT/", ""},
                    {"OUT/OSPLOT1.BBS", three_screens}},
                   255,
                   "File already open",
                   Stage::split,
                   "",
                   "",
                   "OSPLOT1.BBS"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::testing
