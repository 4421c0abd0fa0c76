/*
 * Gives the program the Windows time of day, a millisecond count that never goes back, and a pause
 * that ends early once end_event() is signalled.
 */
#include <windows.h>

#include "platform/clock.h"
#include "platform/host.h"
#include "windows/windows_signals.h"

namespace osplotm::platform {
namespace {

class WindowsClock final : public Clock {
 public:
  WindowsClock() { ::QueryPerformanceFrequency(&frequency_); }

  LocalTime local_time() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // A leap second's 60 becomes 59, and milliseconds become hundredths (999 gives 99).
    return LocalTime{now.wYear,
                     now.wMonth,
                     now.wDay,
                     now.wHour,
                     now.wMinute,
                     now.wSecond > 59 ? 59 : now.wSecond,
                     now.wMilliseconds / 10};
  }

  // The performance counter never goes back and does not follow changes of
  // the time of day.
  std::int64_t steady_milliseconds() override {
    LARGE_INTEGER count;
    ::QueryPerformanceCounter(&count);
    const std::int64_t per_second = frequency_.QuadPart;
    // Whole seconds and remainder are scaled apart, so a large count is not multiplied by 1000 and
    // cannot overflow.
    return count.QuadPart / per_second * 1000 + count.QuadPart % per_second * 1000 / per_second;
  }

 private:
  LARGE_INTEGER frequency_{};
};

}  // namespace

Clock& host_clock() {
  static WindowsClock clock;
  return clock;
}

void pause_milliseconds(int milliseconds) {
  // A negative value would turn into a huge DWORD, and -1 into an endless wait.
  if (milliseconds <= 0) return;
  ::WaitForSingleObject(end_event(), static_cast<DWORD>(milliseconds));
}

}  // namespace osplotm::platform
