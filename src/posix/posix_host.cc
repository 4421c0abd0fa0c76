/*
 * Makes the POSIX standard streams and keyboard behind their platform interfaces, a new object
 * owned by each caller.
 */
#include "platform/host.h"
#include "posix/posix_keyboard.h"
#include "posix/posix_standard_streams.h"

namespace osplotm::platform {

std::unique_ptr<StandardStreams> open_standard_streams() {
  return std::make_unique<PosixStandardStreams>();
}

std::unique_ptr<Keyboard> open_terminal_keyboard() {
  return std::make_unique<PosixKeyboard>();
}

}  // namespace osplotm::platform
