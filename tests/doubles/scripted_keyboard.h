// A test double for the keyboard that works with ManualClock: a wait moves
// the clock on instead of sleeping, and a key can be set to go down at a
// given clock reading. Waits in tests then cost no real time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "doubles/manual_clock.h"
#include "platform/keyboard.h"

namespace osplotm::platform {

class ScriptedKeyboard final : public Keyboard {
 public:
  explicit ScriptedKeyboard(ManualClock& clock, int waiting_at_start = 0)
      : clock_(clock), waiting_(waiting_at_start) {}

  bool present() override { return true; }
  int waiting() override { return waiting_; }
  bool wait_for_more_than(int count, int milliseconds) override {
    const std::int64_t until = clock_.now + milliseconds;
    if (key_at >= 0 && key_at <= until) {
      clock_.now = std::max(clock_.now, key_at);
      ++waiting_;
      key_at = -1;
    } else {
      clock_.now = until;
    }
    return waiting_ > count;
  }
  void discard_waiting() override { waiting_ = 0; }
  int read_key() override {
    if (waiting_ > 0) --waiting_;
    ++keys_read;
    return 'x';
  }

  std::int64_t key_at = -1;  // the clock reading at which a key goes down; -1 none
  int keys_read = 0;

 private:
  ManualClock& clock_;
  int waiting_;
};

}  // namespace osplotm::platform
