/*
 * Gives callers the Windows standard streams and keyboard as owned objects, seen only through the
 * platform's general interfaces.
 */
#include "platform/host.h"
#include "windows/windows_keyboard.h"
#include "windows/windows_standard_streams.h"

namespace osplotm::platform {

std::unique_ptr<StandardStreams> open_standard_streams() {
  return std::make_unique<WindowsStandardStreams>();
}

std::unique_ptr<Keyboard> open_terminal_keyboard() {
  return std::make_unique<WindowsKeyboard>();
}

}  // namespace osplotm::platform
