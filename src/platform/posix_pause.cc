/*
 * Sleeps the calling thread with nanosleep, which a caught signal ends early.
 */
#include <time.h>

#include "platform/pause.h"

namespace osplotm::platform {

void pause_milliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec length{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&length, nullptr);
}

}  // namespace osplotm::platform
