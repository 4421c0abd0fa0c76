// A test double for the clock: the steady count moves only when the test
// moves it, or by a fixed step at every reading.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace osplotm::platform {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t step_per_reading = 0) : step_(step_per_reading) {}

  LocalTime local_time() override { return time; }
  std::int64_t steady_milliseconds() override {
    const std::int64_t reading = now;
    now += step_;
    return reading;
  }

  // Notes each count instead of making it.
  void count_idle(std::int16_t steps) override {
    ++idle_counts;
    last_idle_steps = steps;
  }

  std::int64_t now = 0;
  int idle_counts = 0;
  std::int16_t last_idle_steps = 0;
  LocalTime time{2000, 1, 1, 0, 0, 0, 0};

 private:
  std::int64_t step_;
};

}  // namespace osplotm::platform
