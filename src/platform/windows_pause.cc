/*
 * Sleeps by waiting on the end event, so an end signal cuts the pause short.
 */
#include <windows.h>

#include "platform/pause.h"
#include "platform/windows_console_control.h"

namespace osplotm::platform {

void pause_milliseconds(int milliseconds) {
  // Cast to DWORD, -1 would be INFINITE and the wait could last forever.
  if (milliseconds <= 0) return;
  ::WaitForSingleObject(end_event(), static_cast<DWORD>(milliseconds));
}

}  // namespace osplotm::platform
