// The console's timed wait: its length in ticks, and what ends it, with a
// keyboard and a clock that the test drives.
#include "console/console_wait.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "doubles/manual_clock.h"
#include "doubles/scripted_keyboard.h"
#include "platform/keyboard.h"
#include "support/installed.h"

namespace osplotm {
namespace {

// A length in seconds with the ticks expected for it; nullopt marks a wait that has no time limit.
struct TickCase {
  std::int32_t seconds;
  std::optional<std::int64_t> ticks;
};

class WaitTicksTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(WaitTicksTest, EighteenASecondPlusAFifthRounded) {
  EXPECT_EQ(wait_ticks(GetParam().seconds), GetParam().ticks) << GetParam().seconds << " s";
}

// The cases lie on both sides of the rounding: 7 s give 126 + 1.4, so 127, while 8 s give 144 +
// 1.6, so 146. 131,071 s is the longest wait with a limit; one second more, or -1, has none.
INSTANTIATE_TEST_SUITE_P(Seconds, WaitTicksTest,
                         ::testing::Values(TickCase{1, 18}, TickCase{2, 36}, TickCase{3, 55},
                                           TickCase{4, 73}, TickCase{5, 91}, TickCase{7, 127},
                                           TickCase{8, 146}, TickCase{10, 182},
                                           TickCase{131071, 2385492}, TickCase{0, std::nullopt},
                                           TickCase{131072, std::nullopt},
                                           TickCase{2147483647, std::nullopt},
                                           TickCase{-1, std::nullopt}));

TEST(WaitTicksTest, NinetyOneTicksLastFiveSeconds) {
  EXPECT_EQ(ticks_to_milliseconds(91), 5000);
  EXPECT_EQ(ticks_to_milliseconds(18), 989);
}

using platform::ScriptedKeyboard;

class WaitTest : public ::testing::Test {
 protected:
  // Must stay declared before clock_installed_, which is built from it; members are destroyed in
  // reverse order, so the clock outlives its installation.
  platform::ManualClock clock_;
  test::InstalledClock clock_installed_{clock_};
};

// A keyboard with keys already waiting, and perhaps one more going down at a
// given time: when the wait ends, and what is left waiting.
struct KeyCase {
  const char* name;
  int waiting_before;
  std::optional<std::int64_t> key_at;
  std::int32_t seconds;
  std::int64_t ends_at;
  int waiting_after;
};

// WaitTest already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class WaitWithKeysTest : public WaitTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WaitWithKeysTest, EndsAtTheKeyOrTheTicksAndLeavesTheKeysWaiting) {
  const KeyCase& c = GetParam();
  ScriptedKeyboard keys(clock_, c.waiting_before);
  if (c.key_at) keys.key_at = *c.key_at;
  test::InstalledKeyboard keys_installed(keys);
  wait_for_key_or_time(c.seconds);
  // The end is checked to the millisecond: 18 ticks must end at 989, and a key at 1234 must end a
  // 5 s wait at 1234 rather than 5000.
  EXPECT_EQ(clock_.now, c.ends_at);
  EXPECT_EQ(keys.waiting(), c.waiting_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitWithKeysTest,
    ::testing::Values(KeyCase{"TheTicksPass", 0, std::nullopt, 5, 5000, 0},
                      KeyCase{"AKeyDuringTheWaitEndsItAndStaysWaiting", 0, 1234, 5, 1234, 1},
                      KeyCase{"KeysWaitingBeforeDoNotEndIt", 3, std::nullopt, 1, 989, 3},
                      KeyCase{"WithoutTimeLimitOnlyAKeyEndsIt", 0, 3600000, 0, 3600000, 1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// 0 s and 200,000 s both have no tick count, and no keyboard is installed here, so neither call
// may let the clock advance.
TEST_F(WaitTest, WithoutTimeLimitAndWithoutKeyboardItReturnsAtOnce) {
  wait_for_key_or_time(0);
  wait_for_key_or_time(200000);
  EXPECT_EQ(clock_.now, 0);
}

TEST_F(WaitTest, WithoutKeyboardTheTimeEndsIt) {
  platform::ManualClock fast(400);  // every reading 400 ms later
  test::InstalledClock fast_installed(fast);
  wait_for_key_or_time(3);
  // 3 s are 55 ticks, or 3,021 ms. A clock moving in steps of 400 ms cannot stop exactly there, so
  // only the lower bound is checked.
  EXPECT_GE(fast.now, 3021);
}

TEST_F(WaitTest, ConsoleWaitGoesThroughTheSameRules) {
  ScriptedKeyboard keys(clock_, 0);
  keys.key_at = 10;
  test::InstalledKeyboard keys_installed(keys);
  Console screen;
  screen.wait_seconds(5);
  // The key at 10 ms must end the 5 s wait, which shows that the method heeds keys and does not
  // just sleep.
  EXPECT_EQ(clock_.now, 10);
}

}  // namespace
}  // namespace osplotm
