// The modes of the terminal that the run changed, kept where the signal
// handlers can reach them (posix_signals.cc).
#pragma once

#include <termios.h>

namespace osplotm::platform {

// The terminal whose modes the run changed: `found` as the run found them,
// `run` as the run wants them. A stop and a second end signal put `found`
// back; continuing puts `run` back. Forgotten (-1 for none) before the run's
// own end puts the found modes back.
void keep_terminal_modes(int terminal, const termios& found, const termios& run);
void forget_terminal_modes();

}  // namespace osplotm::platform
