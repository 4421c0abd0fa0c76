// Runs of the built program that end in a failure, reported (status 1) or a
// run-time error (status 255), with standard output into a file.
#include "cases/failing_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "cases/display_file_model.h"
#include "cases/expected_stream.h"
#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

using failing::FailingRun;
using failing::Stage;

std::string escaped(const std::string& literal) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(literal, special, R"(\$&)");
}

// The entry the log should hold after the old text, with the time and date
// matched by form: the clock is the host's.
std::regex expected_log(const std::string& old_log, const std::string& message) {
  return std::regex(escaped(old_log + (old_log.empty() ? log_separator : "") + message + "\r\n") +
                    R"(Time: \d\d:[0-5]\d:[0-5]\d    Date: [01]\d-[0-3]\d-\d{4}\r\n)" +
                    escaped(log_separator));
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
  // One diagnostic line on standard error (diagnostics_test.cc has what it says).
  EXPECT_TRUE(result.errors.starts_with(texts::diagnostic_start)) << result.errors;
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;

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
    if (run.message == texts::no_configuration) expected.erase("OSPLOTM.CFG");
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

INSTANTIATE_TEST_SUITE_P(Runs, FailingRunTest, ::testing::ValuesIn(failing::runs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::test
