// What the POSIX signal handlers need beyond signals.h: the modes of the
// terminal that the run changed, for a stop or a second end signal to put
// back.
#pragma once

#include <termios.h>

namespace osplotm::platform {

// The terminal whose modes the run changed: `found` as the run found them,
// `run` as the run wants them. A stop and a second end signal put `found`
// back; continuing puts `run` back. Forgotten (-1 for none) before the run's
// own end puts the found modes back.
void keep_terminal_modes(int terminal, const termios& found, const termios& run);
void forget_terminal_modes();

// Whether two sets of modes are the same, flags and control characters.
// Safe in a signal handler.
bool same_terminal_modes(const termios& a, const termios& b);

}  // namespace osplotm::platform
