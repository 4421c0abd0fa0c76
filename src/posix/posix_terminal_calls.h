// The calls the run makes on the terminal and standard output, through one
// table: a test puts in calls that fail (a write to the terminal, reading
// or setting its modes), which a real terminal does only at random. The
// signal handlers make their own calls directly.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>

namespace osplotm::platform {

struct TerminalCalls {
  ssize_t (*write)(int fd, const void* bytes, std::size_t count);
  int (*get_modes)(int fd, termios* modes);                  // tcgetattr
  int (*set_modes)(int fd, int when, const termios* modes);  // tcsetattr
};

// The host's own calls unless a test changed them.
TerminalCalls& terminal_calls();

}  // namespace osplotm::platform
