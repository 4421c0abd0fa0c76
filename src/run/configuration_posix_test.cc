/*
 * Runs load_configuration on real files in a scratch directory made the working directory, and
 * compares how it ended with what each case expects. A return, a ProcessEnd and a RunTimeError are
 * all folded into one Outcome, so a single parameterised test covers loaded pairs, reported
 * failures and run-time errors. A separate test covers a configuration that cannot be opened for
 * writing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "common/process_end.h"
#include "files/text_channel.h"
#include "run/configuration.h"
#include "state/program_state.h"
#include "support/open_channel.h"
#include "support/scratch_dir.h"

namespace osplotm {
namespace {

using test::channel_is_open;
using test::ScratchDir;
using test::WorkingDirectory;

// What load_configuration came to: it returned with the pair loaded, ended
// the process (a reported failure), or raised a run-time error.
struct Outcome {
  // Both paths stay empty unless load_configuration returns, so whatever a failed load left in the
  // state is not compared.
  std::string source_path;
  std::string output_dir;
  int exit_status = 0;
  int error_number = 0;
};

Outcome returned(std::string source_path, std::string output_dir) {
  return {std::move(source_path), std::move(output_dir), 0, 0};
}
Outcome reported() {
  return {"", "", 1, 0};
}
Outcome raised(int number) {
  return {"", "", 0, number};
}

struct ConfigurationCase {
  const char* name;
  std::optional<std::string> configuration;  // nullopt: no OSPLOTM.CFG at all
  Outcome expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages.
  friend void PrintTo(const ConfigurationCase& c, std::ostream* out) { *out << c.name; }
};

class LoadConfigurationTest : public ::testing::TestWithParam<ConfigurationCase> {
 protected:
  LoadConfigurationTest() : in_scratch_(scratch_.path()) {
    set_start_state();
    scratch_.write("SRC.BBS", "@CLS@\r\n@PAUSE@\r\n");
    // Loading does not look for the output directory: LastPairWins expects "B\" though no B is
    // made here.
    std::filesystem::create_directory(scratch_ / "OUT");
  }
  // A run-time error leaves load_configuration before its close_all, so a channel can still be
  // open here. This body runs before the members are destroyed, hence before the scratch directory
  // object goes.
  ~LoadConfigurationTest() override { close_all_quietly(); }

  Outcome load() {
    Outcome outcome;
    try {
      load_configuration();
      outcome.source_path = state.source_path;
      outcome.output_dir = state.output_dir;
    } catch (const ProcessEnd& end) {
      outcome.exit_status = end.status;
    } catch (const RunTimeError& failure) {
      outcome.error_number = failure.number;
    }
    return outcome;
  }

  // The order matters: in_scratch_ is built from scratch_'s path and is destroyed before it.
  ScratchDir scratch_;
  WorkingDirectory in_scratch_;
};

TEST_P(LoadConfigurationTest, LoadsTheLastPairOrFails) {
  const auto& configuration = GetParam().configuration;
  // No value leaves the file missing, while an empty string writes an empty file; both must end in
  // the same report.
  if (configuration) scratch_.write("OSPLOTM.CFG", *configuration);

  const Outcome outcome = load();

  const Outcome& expected = GetParam().expected;
  EXPECT_EQ(outcome.exit_status, expected.exit_status);
  EXPECT_EQ(outcome.error_number, expected.error_number);
  EXPECT_EQ(outcome.source_path, expected.source_path);
  EXPECT_EQ(outcome.output_dir, expected.output_dir);
  // After a run-time error the configuration's channel may rightly still be open; a return or a
  // reported failure must have closed it.
  if (outcome.error_number == 0) {
    EXPECT_FALSE(channel_is_open(1));
  }

  // The configuration is never written; an empty one does not stay behind.
  if (configuration && !configuration->empty()) {
    EXPECT_EQ(scratch_.read("OSPLOTM.CFG"), *configuration);
  } else {
    // This holds for the Missing case too: the probe's open for appending creates the file, so it
    // must be gone again by the time the failure is reported.
    EXPECT_FALSE(scratch_.exists("OSPLOTM.CFG"));
  }
  // The error file belongs to reported failures alone; a RunTimeError caught in load() leaves
  // none.
  EXPECT_EQ(scratch_.exists("OSPLOTM.ERR"), expected.exit_status == 1);
}

// Loading takes lines two at a time, so an odd count ends in error 62: with ThreeLines the second
// pass reads "SRC.BBS" as the source and finds no line for the directory. A lone LF does not end a
// line, so LineFeedsOnlyAreOneLine has one line and fails on the first pair, whereas a lone CR
// does end one. An empty directory line becomes "\" because the backslash is added to whatever was
// read.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadConfigurationTest,
    ::testing::Values(
        ConfigurationCase{"OnePair", "SRC.BBS\r\nOUT\r\n", returned("SRC.BBS", "OUT\\")},
        ConfigurationCase{"CaseKeptAndNoLastLineEnd", "src.bbs\r\nout",
                          returned("src.bbs", "out\\")},
        ConfigurationCase{"BackslashKept", "SRC.BBS\r\nOUT\\\r\n", returned("SRC.BBS", "OUT\\")},
        ConfigurationCase{"EmptyDirectoryIsTheRoot", "SRC.BBS\r\n\r\n", returned("SRC.BBS", "\\")},
        ConfigurationCase{"CarriageReturnsOnly", "SRC.BBS\rOUT\r", returned("SRC.BBS", "OUT\\")},
        ConfigurationCase{"EndOfTextEndsTheData",
                          "SRC.BBS\r\nOUT\r\n\x1A"
                          "X\r\n",
                          returned("SRC.BBS", "OUT\\")},
        ConfigurationCase{"LastPairWins", "NOWHERE.BBS\r\nA\r\nSRC.BBS\r\nB\r\n",
                          returned("SRC.BBS", "B\\")},
        ConfigurationCase{"WildcardsThatMatchPass", "S?C.*\r\nOUT\r\n", returned("S?C.*", "OUT\\")},
        // The configuration itself matches an empty source path.
        ConfigurationCase{"EmptyFirstLinePasses", "\r\nOUT\r\n", returned("", "OUT\\")},
        ConfigurationCase{"LastPairNamesAMissingSource", "SRC.BBS\r\nA\r\nNOWHERE.BBS\r\nB\r\n",
                          reported()},
        ConfigurationCase{"Missing", std::nullopt, reported()},
        ConfigurationCase{"Empty", "", reported()},
        ConfigurationCase{"BlankLineAfterTheLastPair", "SRC.BBS\r\nOUT\r\n\r\n",
                          raised(error::input_past_end)},
        ConfigurationCase{"ThreeLines", "SRC.BBS\r\nOUT\r\nSRC.BBS\r\n",
                          raised(error::input_past_end)},
        ConfigurationCase{"LoneLineEnd", "\r\n", raised(error::input_past_end)},
        ConfigurationCase{"LineFeedsOnlyAreOneLine", "SRC.BBS\nOUT\n",
                          raised(error::input_past_end)}),
    [](const auto& info) { return std::string(info.param.name); });

// The error comes from the open for appending, which precedes any reading, so even a valid pair is
// not loaded.
TEST(LoadConfigurationReadOnlyTest, ReadOnlyConfigurationFailsTheProbe) {
  ScratchDir scratch;
  WorkingDirectory in_scratch(scratch.path());
  set_start_state();
  scratch.write("SRC.BBS", "x\r\n");
  scratch.write("OSPLOTM.CFG", "SRC.BBS\r\nOUT\r\n");
  ASSERT_EQ(::chmod((scratch / "OSPLOTM.CFG").c_str(), 0444), 0);

  try {
    load_configuration();
    // Without this a normal return would pass unnoticed, since the expectation on the error number
    // stands in the handler.
    ADD_FAILURE() << "load_configuration returned";
  } catch (const RunTimeError& failure) {
    EXPECT_EQ(failure.number, error::path_file_access_error);
  }
  close_all_quietly();
  EXPECT_EQ(scratch.read("OSPLOTM.CFG"), "SRC.BBS\r\nOUT\r\n");
}

}  // namespace
}  // namespace osplotm
