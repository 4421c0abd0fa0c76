// The host clock: the time of day with hundredths, the date, and a steady
// count of milliseconds for timed waits; and pauses.
#pragma once

#include <cstdint>

namespace osplotm::platform {

struct LocalTime {
  int year;        // 4 digits
  int month;       // 1 to 12
  int day;         // 1 to 31
  int hour;        // 0 to 23
  int minute;      // 0 to 59
  int second;      // 0 to 59
  int hundredths;  // 0 to 99
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime local_time() = 0;
  virtual std::int64_t steady_milliseconds() = 0;
  // Counts a 16-bit counter from 0 to `steps`, one increment at a time and
  // nothing else meanwhile: a pause as long as the machine is slow, with no
  // clock read. A test's clock notes the count instead.
  virtual void count_idle(std::int16_t steps) { count_to(steps); }

  // The count itself, the same on every host.
  static void count_to(std::int16_t steps);
};

// The program-wide clock: the host's unless a test installed another.
Clock& clock();
void set_clock(Clock* replacement);  // nullptr restores the host's

// Sleeps for about `milliseconds` (the host's, whatever clock is installed);
// an end signal cuts it short.
void pause_milliseconds(int milliseconds);

}  // namespace osplotm::platform
