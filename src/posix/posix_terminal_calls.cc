/*
 * Hands out by reference one shared table that starts with the host's calls.
 */
#include "posix/posix_terminal_calls.h"

#include <termios.h>
#include <unistd.h>

namespace osplotm::platform {

TerminalCalls& terminal_calls() {
  static TerminalCalls calls{::write, ::tcgetattr, ::tcsetattr};
  return calls;
}

}  // namespace osplotm::platform
