// The console's timed wait: its length in ticks, and what ends it, with a
// keyboard and a clock that the test drives.
#include "runtime/console_wait.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"
#include "platform/manual_clock.h"
#include "platform/scripted_keyboard.h"
#include "runtime/console.h"

namespace osplotm {
namespace {

// An empty ticks stands for a wait without a time limit.
struct TickCase {
  std::int32_t seconds;
  std::optional<std::int64_t> ticks;
};

class WaitTicksTest : public ::testing::TestWithParam<TickCase> {};

// The count is 18 times the seconds plus a fifth of them, rounded: 3 s give 54.6, so 55, and 7 s
// give 127.4, so 127. Zero, a negative value and 131072 (2 to the 17th) give no count.
TEST_P(WaitTicksTest, EighteenASecondPlusAFifthRounded) {
  EXPECT_EQ(wait_ticks(GetParam().seconds), GetParam().ticks) << GetParam().seconds << " s";
}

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
  // At 18.2 ticks a second 18 ticks are 989.01 ms, so a wait of one second is a little short.
  EXPECT_EQ(ticks_to_milliseconds(18), 989);
}

using platform::ScriptedKeyboard;

class WaitTest : public ::testing::Test {
 protected:
  WaitTest() { platform::set_clock(&clock_); }
  ~WaitTest() override {
    // Both pointers are global and would outlive the objects they name, so they are cleared before
    // the next test.
    platform::set_clock(nullptr);
    platform::set_keyboard(nullptr);
  }
  platform::ManualClock clock_;
};

TEST_F(WaitTest, EndsWhenTheTicksHavePassed) {
  ScriptedKeyboard keys(clock_, 0);
  platform::set_keyboard(&keys);
  wait_for_key_or_time(5);
  EXPECT_EQ(clock_.now, 5000);
}

TEST_F(WaitTest, AKeyDuringTheWaitEndsItAndStaysWaiting) {
  ScriptedKeyboard keys(clock_, 0);
  keys.key_at = 1234;
  platform::set_keyboard(&keys);
  wait_for_key_or_time(5);
  EXPECT_EQ(clock_.now, 1234);
  EXPECT_EQ(keys.waiting(), 1);
}

TEST_F(WaitTest, KeysWaitingBeforeTheWaitDoNotEndIt) {
  ScriptedKeyboard keys(clock_, 3);
  platform::set_keyboard(&keys);
  // One second is 18 ticks, hence 989 ms and not 1000.
  wait_for_key_or_time(1);
  EXPECT_EQ(clock_.now, 989);
  EXPECT_EQ(keys.waiting(), 3);
}

TEST_F(WaitTest, WithoutTimeLimitOnlyAKeyEndsIt) {
  ScriptedKeyboard keys(clock_, 0);
  keys.key_at = 3600000;  // an hour later
  platform::set_keyboard(&keys);
  wait_for_key_or_time(0);
  EXPECT_EQ(clock_.now, 3600000);
}

TEST_F(WaitTest, WithoutTimeLimitAndWithoutKeyboardItReturnsAtOnce) {
  wait_for_key_or_time(0);
  // 200000 s is past the largest count, so like 0 it means no limit; with no keyboard either,
  // nothing could end the wait.
  wait_for_key_or_time(200000);
  EXPECT_EQ(clock_.now, 0);
}

TEST_F(WaitTest, WithoutKeyboardTheTimeEndsIt) {
  platform::ManualClock fast(400);  // every reading 400 ms later
  platform::set_clock(&fast);
  wait_for_key_or_time(3);
  // 3 s are 55 ticks, or 3021 ms, and a clock that jumps 400 ms at a time can step past that, so
  // the end is checked as a lower bound.
  EXPECT_GE(fast.now, 3021);
}

TEST_F(WaitTest, ConsoleWaitGoesThroughTheSameRules) {
  ScriptedKeyboard keys(clock_, 0);
  keys.key_at = 10;
  platform::set_keyboard(&keys);
  Console screen;
  screen.wait_seconds(5);
  EXPECT_EQ(clock_.now, 10);
}

}  // namespace
}  // namespace osplotm
