// Runs of the built program that write every screen and end with status 0,
// each on a terminal of its own, the 5-second wait ended by a key.
#include "cases/successful_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "cases/display_file_model.h"
#include "support/file_tree.h"
#include "support/scratch_dir.h"
#include "support/terminal_run.h"

namespace osplotm::test {
namespace {

using successful::SuccessfulRun;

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

INSTANTIATE_TEST_SUITE_P(Sources, SuccessfulRunTest, ::testing::ValuesIn(successful::runs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::test
