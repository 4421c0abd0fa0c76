// An entry of the error log is whole or absent, on every host: a write of
// the entry that fails through the seam (a full disk, a failing drive)
// leaves the log as it was before, the host's own file cut back.
#include <gtest/gtest.h>

#include <string>

#include "common/process_end.h"
#include "console/console.h"
#include "doubles/faulty_file_system.h"
#include "failure/report_failure.h"
#include "files/text_channel.h"
#include "platform/clock.h"
#include "state/program_state.h"
#include "support/channel_test_support.h"
#include "support/host_error_codes.h"
#include "support/installed.h"
#include "support/open_channel.h"
#include "support/scratch_dir.h"

namespace osplotm {
namespace {

class FixedClock : public platform::Clock {
 public:
  platform::LocalTime local_time() override { return {2023, 3, 7, 14, 5, 9, 50}; }
  std::int64_t steady_milliseconds() override { return 0; }
};

void report_missing_source() {
  state.source_path = "GRAPHS.BBS";
  report_failure(FailureKind::source_missing);
}

struct LogCase {
  const char* name;
  std::string old_log;
  std::string kept;  // the log afterwards: as it was, less a 0x1A that ended its text
  friend void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }
};

class LogEntryFaultTest : public ::testing::TestWithParam<LogCase> {
 protected:
  LogEntryFaultTest() : in_scratch_(scratch_.path()) {
    set_start_state();
    set_colour(7, 0);
    clear_screen();
  }
  ~LogEntryFaultTest() override { close_all_quietly(); }

  test::ScratchDir scratch_;
  test::WorkingDirectory in_scratch_;
  FixedClock clock_;
  test::InstalledClock clock_installed_{clock_};
};

// A write that takes 30 bytes of the entry and stops (a full disk), and one
// that fails outright: the run-time error, the channel closed, the log cut
// back to where the entry began.
TEST_P(LogEntryFaultTest, LeavesTheLogAsItWas) {
  for (const bool short_write : {true, false}) {
    SCOPED_TRACE(short_write ? "a short write" : "a failing write");
    scratch_.write("OSPLOTM.ERR", GetParam().old_log);
    platform::FaultyFileSystem faulty(platform::file_system());
    test::InstalledFileSystem installed(faulty);
    if (short_write) {
      faulty.shorten_write(30);
    } else {
      faulty.fail(platform::FileSystemCall::write, test::device_failure);
    }
    const int number = test::error_of(report_missing_source);
    EXPECT_TRUE(faulty.fault_met());
    EXPECT_EQ(number, short_write ? error::disk_full : error::device_io_error);
    EXPECT_FALSE(test::channel_is_open(1));
    EXPECT_EQ(scratch_.read("OSPLOTM.ERR"), GetParam().kept);
  }
}

const std::string old_entries = std::string(998, 'x') + "\r\n";

INSTANTIATE_TEST_SUITE_P(Logs, LogEntryFaultTest,
                         ::testing::Values(LogCase{"WithEntries", old_entries, old_entries},
                                           LogCase{"EndedByA1A", old_entries + "\x1a", old_entries},
                                           LogCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm
