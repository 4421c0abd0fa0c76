// What the host gives: its file system and clock, and what the run borrows for its
// whole length: the standard streams, and the keyboard of the controlling
// terminal (of the console on Windows). The keyboard puts the terminal's
// modes back when it is destroyed, the streams the console's output modes.
// Each host's own file (posix_host.cc, windows_host.cc) makes them.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/standard_streams.h"

namespace osplotm::platform {

// The host's file system behind the one read-ahead, and the host's clock,
// made on first use and kept for the process.
FileSystem& host_file_system();
Clock& host_clock();

// A new instance of the host's own file system, without the read-ahead
// (posix_file_system.cc, windows_file_system.cc).
std::unique_ptr<FileSystem> new_host_file_system();

std::unique_ptr<StandardStreams> open_standard_streams();
std::unique_ptr<Keyboard> open_terminal_keyboard();

}  // namespace osplotm::platform
