// What the run borrows from the host for its whole length: the standard
// streams, and the keyboard of the controlling terminal. The keyboard puts
// the terminal's modes back when it is destroyed.
#pragma once

#include <memory>

#include "platform/keyboard.h"
#include "platform/standard_streams.h"

namespace osplotm::platform {

std::unique_ptr<StandardStreams> open_standard_streams();
std::unique_ptr<Keyboard> open_terminal_keyboard();

}  // namespace osplotm::platform
