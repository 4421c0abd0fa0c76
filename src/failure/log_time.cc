#include "failure/log_time.h"

#include <cstdio>

#include "platform/clock.h"

namespace osplotm {

Text time_text() {
  const platform::LocalTime now = platform::clock().local_time();
  int hours = now.hour;
  int minutes = now.minute;
  int seconds = now.second;
  // Hundredths round to the nearest second, carrying upward; the hours are
  // not wrapped, so the last half second of the day reads 24:00:00.
  if (now.hundredths >= 50) {
    ++seconds;
    if (seconds == 60) {
      seconds = 0;
      ++minutes;
      if (minutes == 60) {
        minutes = 0;
        ++hours;
      }
    }
  }
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  return text;
}

Text date_text() {
  const platform::LocalTime today = platform::clock().local_time();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", today.month, today.day, today.year);
  return text;
}

}  // namespace osplotm
