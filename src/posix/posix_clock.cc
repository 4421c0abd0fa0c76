#include <sys/time.h>
#include <time.h>

#include "platform/clock.h"
#include "platform/host.h"

namespace osplotm::platform {
namespace {

class PosixClock final : public Clock {
 public:
  LocalTime local_time() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return LocalTime{local.tm_year + 1900,
                     local.tm_mon + 1,
                     local.tm_mday,
                     local.tm_hour,
                     local.tm_min,
                     local.tm_sec > 59 ? 59 : local.tm_sec,
                     static_cast<int>(now.tv_nsec / 10000000)};
  }

  // To within the kernel's tick (a few milliseconds), which is all the
  // refresh pace and the 18.2 Hz wait need; the console reads it a few times
  // for every copied line, and this clock costs a fifth of the exact one.
  std::int64_t steady_milliseconds() override {
    timespec now{};
    // Linux: a BSD or macOS port uses CLOCK_MONOTONIC_FAST or CLOCK_MONOTONIC.
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }
};

}  // namespace

Clock& host_clock() {
  static PosixClock clock;
  return clock;
}

void pause_milliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec length{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&length, nullptr);
}

}  // namespace osplotm::platform
