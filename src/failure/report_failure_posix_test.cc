#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "cases/display_file_model.h"
#include "cases/texts.h"
#include "common/process_end.h"
#include "console/console.h"
#include "failure/diagnostic.h"
#include "failure/report_failure.h"
#include "files/failure_detail.h"
#include "files/text_channel.h"
#include "platform/clock.h"
#include "state/program_state.h"
#include "support/forked_error.h"
#include "support/installed.h"
#include "support/open_channel.h"
#include "support/scratch_dir.h"

namespace osplotm {
namespace {

using test::channel_is_open;
using test::ScratchDir;
using test::WorkingDirectory;

// The 50 hundredths are on the rounding edge: 14:05:09.50 is logged as 14:05:10.
class FixedClock : public platform::Clock {
 public:
  platform::LocalTime local_time() override { return {2023, 3, 7, 14, 5, 9, 50}; }
  std::int64_t steady_milliseconds() override { return 0; }
};

// Gives the first reading once, then the second for good.
class MidnightClock : public platform::Clock {
 public:
  platform::LocalTime local_time() override {
    return readings_++ == 0 ? platform::LocalTime{1999, 12, 31, 23, 59, 59, 60}
                            : platform::LocalTime{2000, 1, 1, 0, 0, 0, 10};
  }
  std::int64_t steady_milliseconds() override { return 0; }

 private:
  int readings_ = 0;
};

// What FixedClock must give in the log; a change to its reading has to be made here too.
const std::string time_line = "Time: 14:05:10    Date: 03-07-2023\r\n";

class ReportFailureTest : public ::testing::Test {
 protected:
  ReportFailureTest() : in_scratch_(scratch_.path()) {
    set_start_state();
    set_colour(7, 0);
    clear_screen();
  }
  // A notice keeps its line for standard error and names its origin: none
  // of it is left for the tests after.
  ~ReportFailureTest() override {
    close_all_quietly();
    take_kept_lines();
    failure_detail() = FailureDetail{};
    set_origin("");
  }

  // The exit status that report_failure ended the process with.
  int status_of(FailureKind kind) {
    // Only ProcessEnd is caught. A RunTimeError passes through and fails the test that did not
    // expect it.
    try {
      report_failure(kind);
    } catch (const ProcessEnd& end) {
      return end.status;
    }
    ADD_FAILURE() << "report_failure returned";
    return -1;
  }

  // Reads the character codes from the console's model, not from any output; row and column count
  // as in place_cursor.
  std::string screen_text(int row, int column, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) {
      text += static_cast<char>(console().cell(row, c).code);
    }
    return text;
  }

  // Members are built in the order declared: scratch_ must stay ahead of in_scratch_, which takes
  // its path, and clock_ ahead of clock_installed_, which refers to it.
  ScratchDir scratch_;
  WorkingDirectory in_scratch_;
  FixedClock clock_;
  test::InstalledClock clock_installed_{clock_};
};

// old_log is written only when log_exists is set. A missing log and an empty one are separate
// cases, though both have length 0 once opened for append and so must both get the leading
// separator.
struct LogCase {
  const char* name;
  bool log_exists;
  std::string old_log;
  friend void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }
};

class ErrorLogTest : public ReportFailureTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(ErrorLogTest, ConfigMissingAppendsOneEntryAndRemovesTheEmptyConfiguration) {
  if (GetParam().log_exists) scratch_.write("OSPLOTM.ERR", GetParam().old_log);
  scratch_.write("OSPLOTM.CFG", "");

  EXPECT_EQ(status_of(FailureKind::config_missing), 1);

  const std::string first = GetParam().old_log.empty() ? test::log_separator : "";
  EXPECT_EQ(scratch_.read("OSPLOTM.ERR"), GetParam().old_log + first +
                                              test::texts::no_configuration + "\r\n" + time_line +
                                              test::log_separator);
  EXPECT_FALSE(scratch_.exists("OSPLOTM.CFG"));
  EXPECT_FALSE(channel_is_open(1));
}

TEST_P(ErrorLogTest, SourceMissingNamesTheSourceAndLeavesTheConfiguration) {
  if (GetParam().log_exists) scratch_.write("OSPLOTM.ERR", GetParam().old_log);
  scratch_.write("OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n");
  state.source_path = "C:\\STATS\\graphs.bbs";

  EXPECT_EQ(status_of(FailureKind::source_missing), 1);

  const std::string first = GetParam().old_log.empty() ? test::log_separator : "";
  EXPECT_EQ(scratch_.read("OSPLOTM.ERR"), GetParam().old_log + first +
                                              test::texts::no_source("GRAPHS.BBS") + "\r\n" +
                                              time_line + test::log_separator);
  EXPECT_EQ(scratch_.read("OSPLOTM.CFG"), "GRAPHS.BBS\r\nOUT\r\n");
}

// The last argument turns each case's name into the end of the test's name, so the names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Logs, ErrorLogTest,
                         ::testing::Values(LogCase{"New", false, ""}, LogCase{"Empty", true, ""},
                                           LogCase{"Earlier", true,
                                                   test::log_separator + "earlier entry\r\n" +
                                                       test::log_separator}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
  const char* source_path;
  std::string message;
  friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.source_path; }
};

class SourceNameTest : public ReportFailureTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SourceNameTest, NamesThePartAfterTheLastBackslashUpperCased) {
  state.source_path = GetParam().source_path;
  EXPECT_EQ(status_of(FailureKind::source_missing), 1);
  EXPECT_EQ(scratch_.read("OSPLOTM.ERR"),
            test::log_separator + GetParam().message + "\r\n" + time_line + test::log_separator);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SourceNameTest,
    ::testing::Values(NameCase{"C:\\STATS\\graphs.bbs", test::texts::no_source("GRAPHS.BBS")},
                      NameCase{"c:\\a.b\\Mixed.Bbs", test::texts::no_source("MIXED.BBS")},
                      // Only a to z change; CP437 letters stay as they are.
                      NameCase{"C:\\x\\\x84g\x94.bbs", test::texts::no_source("\x84G\x94.BBS")},
                      NameCase{"C:\\STATS\\", test::texts::no_source("")},
                      // Without any "\" the whole path is named.
                      NameCase{"graphs.bbs", test::texts::no_source("GRAPHS.BBS")},
                      NameCase{"c:graphs.bbs", test::texts::no_source("C:GRAPHS.BBS")},
                      NameCase{"", test::texts::no_source("")}));

TEST_F(ReportFailureTest, NoticeCoversTheLabelAndTheMessageAndLeavesTheCursorHiddenAtRow20) {
  scratch_.write("OSPLOTM.CFG", "");
  EXPECT_EQ(status_of(FailureKind::config_missing), 1);

  EXPECT_EQ(screen_text(6, 46, 22), test::texts::error_label);
  EXPECT_EQ(screen_text(7, 46, 34), test::texts::log_pointer);
  for (int column = 46; column < 46 + 22; ++column) {
    EXPECT_EQ(console().cell(6, column).attribute, 0x8C) << "column " << column;
  }
  for (int column = 46; column < 46 + 34; ++column) {
    EXPECT_EQ(console().cell(7, column).attribute, 0x0E) << "column " << column;
  }
  EXPECT_EQ(console().cursor_row(), 20);
  EXPECT_EQ(console().cursor_column(), 1);
  EXPECT_FALSE(console().cursor_visible());
}

TEST_F(ReportFailureTest, TakesTheTimeFirstAndTheDateRightAfter) {
  // Half a second before midnight the time reads 24:00:00; the date is read
  // after it, here already on the new day.
  state.source_path = "GRAPHS.BBS";
  {
    MidnightClock midnight;
    test::InstalledClock midnight_installed(midnight);
    EXPECT_EQ(status_of(FailureKind::source_missing), 1);
  }
  EXPECT_EQ(scratch_.read("OSPLOTM.ERR"), test::log_separator +
                                              test::texts::no_source("GRAPHS.BBS") +
                                              "\r\n"
                                              "Time: 24:00:00    Date: 01-01-2000\r\n" +
                                              test::log_separator);
}

TEST_F(ReportFailureTest, ReadOnlyLogEndsTheRunWithAnErrorAfterTheConfigurationIsGone) {
  scratch_.write("OSPLOTM.CFG", "");
  scratch_.write("OSPLOTM.ERR", "kept\r\n");
  ASSERT_EQ(::chmod((scratch_ / "OSPLOTM.ERR").c_str(), 0444), 0);

  try {
    report_failure(FailureKind::config_missing);
    FAIL() << "report_failure returned";
  } catch (const RunTimeError& failure) {
    EXPECT_EQ(failure.number, error::path_file_access_error);
  }
  EXPECT_FALSE(scratch_.exists("OSPLOTM.CFG"));
  EXPECT_EQ(scratch_.read("OSPLOTM.ERR"), "kept\r\n");
  EXPECT_EQ(screen_text(7, 46, 34), test::texts::log_pointer);
}

// --- An entry is whole or absent ---------------------------------------

// The log as it was before: `old_log`, or that less the 0x1A that ended its
// text, where the entry would have begun.
struct CutBackCase {
  const char* name;
  std::string old_log;
  std::string kept;
  rlim_t size_limit;  // below the log with its entry
  friend void PrintTo(const CutBackCase& c, std::ostream* out) { *out << c.name; }
};

const std::string thousand_bytes = std::string(998, 'x') + "\r\n";

class LogCutBackTest : public ReportFailureTest, public ::testing::WithParamInterface<CutBackCase> {
 protected:
  // report_failure for a missing source, which must fail while it appends.
  static void report_missing_source() {
    state.source_path = "GRAPHS.BBS";
    report_failure(FailureKind::source_missing);
  }
};

// (The same through the seam, on every host: report_failure_log_test.cc.)
// A file-size limit that lets in only part of the entry (`ulimit -f 1`, 1024
// bytes, beside a log of 1000): the write that crosses it takes what fits
// and then fails; the log is cut back and the failure is a full disk.
TEST_P(LogCutBackTest, AFileSizeLimitLeavesTheLogAsItWas) {
  scratch_.write("OSPLOTM.ERR", GetParam().old_log);
  const int number = test::error_in_child([this] {
    ::signal(SIGXFSZ, SIG_IGN);  // as the run has it
    const rlimit limit{GetParam().size_limit, GetParam().size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    report_missing_source();
  });
  EXPECT_EQ(number, error::disk_full);
  EXPECT_EQ(scratch_.read("OSPLOTM.ERR"), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LogCutBackTest,
    ::testing::Values(CutBackCase{"OfAThousandBytes", thousand_bytes, thousand_bytes, 1024},
                      CutBackCase{"AtTheLimitAlready",
                                  thousand_bytes + std::string(22, 'y') + "\r\n",
                                  thousand_bytes + std::string(22, 'y') + "\r\n", 1024},
                      CutBackCase{"EndedByA1A", thousand_bytes + "\x1a", thousand_bytes, 1024},
                      CutBackCase{"Empty", "", "", 100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm
