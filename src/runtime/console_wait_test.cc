// The console's timed wait: its length in ticks, and what ends it, with a
// keyboard and a clock that the test drives.
#include "runtime/console_wait.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"
#include "platform/manual_clock.h"
#include "runtime/console.h"

namespace osplotm {
namespace {

struct TickCase {
  std::int32_t seconds;
  std::optional<std::int64_t> ticks;
};

class WaitTicksTest : public ::testing::TestWithParam<TickCase> {};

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
  EXPECT_EQ(ticks_to_milliseconds(18), 989);
}

// Keys arrive at given clock readings; every wait moves the clock on.
class ScriptedKeyboard final : public platform::Keyboard {
 public:
  ScriptedKeyboard(platform::ManualClock& clock, int waiting_at_start)
      : clock_(clock), waiting_(waiting_at_start) {}

  bool present() override { return true; }
  int waiting() override { return waiting_; }
  bool wait_for_more_than(int count, int milliseconds) override {
    const std::int64_t until = clock_.now + milliseconds;
    if (key_at_ >= 0 && key_at_ <= until) {
      clock_.now = std::max(clock_.now, key_at_);
      ++waiting_;
      key_at_ = -1;
    } else {
      clock_.now = until;
    }
    return waiting_ > count;
  }
  void discard_waiting() override { waiting_ = 0; }
  void read_key() override {}

  std::int64_t key_at_ = -1;  // clock reading at which a key goes down

 private:
  platform::ManualClock& clock_;
  int waiting_;
};

class WaitTest : public ::testing::Test {
 protected:
  WaitTest() { platform::set_clock(&clock_); }
  ~WaitTest() override {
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
  keys.key_at_ = 1234;
  platform::set_keyboard(&keys);
  wait_for_key_or_time(5);
  EXPECT_EQ(clock_.now, 1234);
  EXPECT_EQ(keys.waiting(), 1);
}

TEST_F(WaitTest, KeysWaitingBeforeTheWaitDoNotEndIt) {
  ScriptedKeyboard keys(clock_, 3);
  platform::set_keyboard(&keys);
  wait_for_key_or_time(1);
  EXPECT_EQ(clock_.now, 989);
  EXPECT_EQ(keys.waiting(), 3);
}

TEST_F(WaitTest, WithoutTimeLimitOnlyAKeyEndsIt) {
  ScriptedKeyboard keys(clock_, 0);
  keys.key_at_ = 3600000;  // an hour later
  platform::set_keyboard(&keys);
  wait_for_key_or_time(0);
  EXPECT_EQ(clock_.now, 3600000);
}

TEST_F(WaitTest, WithoutTimeLimitAndWithoutKeyboardItReturnsAtOnce) {
  wait_for_key_or_time(0);
  wait_for_key_or_time(200000);
  EXPECT_EQ(clock_.now, 0);
}

TEST_F(WaitTest, WithoutKeyboardTheTimeEndsIt) {
  platform::ManualClock fast(400);  // every reading 400 ms later
  platform::set_clock(&fast);
  wait_for_key_or_time(3);
  EXPECT_GE(fast.now, 3021);
}

TEST_F(WaitTest, ConsoleWaitGoesThroughTheSameRules) {
  ScriptedKeyboard keys(clock_, 0);
  keys.key_at_ = 10;
  platform::set_keyboard(&keys);
  Console screen;
  screen.wait_seconds(5);
  EXPECT_EQ(clock_.now, 10);
}

}  // namespace
}  // namespace osplotm
