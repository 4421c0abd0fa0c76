/*
 * Checks the texts that the error log takes from the clock, against readings the test picks
 * itself. Each test builds a ScriptedClock, installs it for its own scope through InstalledClock,
 * then compares time_text or date_text with a literal. Two tables feed one reading per case; the
 * last test feeds two readings, to show that each function takes one of its own.
 */
#include "failure/log_time.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "support/installed.h"

namespace osplotm {
namespace {

// A clock that gives the listed readings one after the other, the last one
// again once they run out.
class ScriptedClock : public platform::Clock {
 public:
  explicit ScriptedClock(std::vector<platform::LocalTime> readings)
      : readings_(std::move(readings)) {}
  platform::LocalTime local_time() override {
    // Copied before the index moves, so the first call gives the first entry. The list must hold
    // at least one reading.
    const platform::LocalTime reading = readings_[next_];
    // Stops at the last index: with two readings next_ runs 0, 1, 1.
    if (next_ + 1 < readings_.size()) ++next_;
    return reading;
  }
  std::int64_t steady_milliseconds() override { return 0; }

 private:
  std::vector<platform::LocalTime> readings_;
  std::size_t next_ = 0;
};

platform::LocalTime at(int hour, int minute, int second, int hundredths) {
  return {2024, 6, 15, hour, minute, second, hundredths};
}

struct TimeCase {
  platform::LocalTime reading;
  const char* expected;
  // Found by GoogleTest through the argument's type; a failing case is then shown by its expected
  // text.
  friend void PrintTo(const TimeCase& c, std::ostream* out) { *out << c.expected; }
};

class TimeTextTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTextTest, RoundsHundredthsToTheNearestSecond) {
  ScriptedClock clock({GetParam().reading});
  test::InstalledClock installed(clock);
  EXPECT_EQ(time_text(), GetParam().expected);
}

// Rounding carries upward: 13:04:59.50 becomes 60 seconds, so 13:05:00, and 07:59:59.99 carries
// through the minutes into 08:00:00.
INSTANTIATE_TEST_SUITE_P(Readings, TimeTextTest,
                         ::testing::Values(TimeCase{at(0, 0, 0, 0), "00:00:00"},
                                           TimeCase{at(9, 5, 7, 49), "09:05:07"},
                                           TimeCase{at(9, 5, 7, 50), "09:05:08"},
                                           TimeCase{at(13, 4, 59, 50), "13:05:00"},
                                           TimeCase{at(7, 59, 59, 99), "08:00:00"},
                                           TimeCase{at(23, 59, 59, 49), "23:59:59"},
                                           // The hours are not wrapped.
                                           TimeCase{at(23, 59, 59, 50), "24:00:00"},
                                           TimeCase{at(23, 59, 59, 99), "24:00:00"}));

struct DateCase {
  platform::LocalTime reading;
  const char* expected;
  friend void PrintTo(const DateCase& c, std::ostream* out) { *out << c.expected; }
};

class DateTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, IsMonthDayAndFourDigitYear) {
  ScriptedClock clock({GetParam().reading});
  test::InstalledClock installed(clock);
  EXPECT_EQ(date_text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Readings, DateTextTest,
                         ::testing::Values(DateCase{{2024, 1, 2, 0, 0, 0, 0}, "01-02-2024"},
                                           DateCase{{1999, 12, 31, 23, 59, 59, 99}, "12-31-1999"},
                                           DateCase{{2005, 10, 9, 12, 0, 0, 0}, "10-09-2005"}));

TEST(TimeAndDateTest, EachReadsTheClockAfresh) {
  // time_text uses up the first reading, 59.60 seconds rounding to 24:00:00. date_text then gets
  // the second; had they shared one, the date would be 12-31-1999.
  ScriptedClock clock({{1999, 12, 31, 23, 59, 59, 60}, {2000, 1, 1, 0, 0, 0, 10}});
  test::InstalledClock installed(clock);
  EXPECT_EQ(time_text(), "24:00:00");
  EXPECT_EQ(date_text(), "01-01-2000");
}

}  // namespace
}  // namespace osplotm
