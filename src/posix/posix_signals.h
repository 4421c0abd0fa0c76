// What the POSIX signal handlers need beyond signals.h: the modes of the
// terminal that the run changed, for a stop or a second end signal to put
// back, and the terminal keyboard's waits, which no end signal can slip
// past.
#pragma once

#include <poll.h>
#include <termios.h>

namespace osplotm::platform {

// The terminal whose modes the run changed: `found` as the run found them,
// `run` as the run wants them. A stop and a second end signal put `found`
// back; continuing puts `run` back. Forgotten (-1 for none) before the run's
// own end puts the found modes back.
void keep_terminal_modes(int terminal, const termios& found, const termios& run);
void forget_terminal_modes();

// poll(), but an end signal caught before it or during it ends it at once
// (-1, EINTR); a negative `milliseconds` waits without limit.
int poll_unless_end_signal(pollfd* watched, nfds_t count, int milliseconds);

// Whether two sets of modes are the same, flags and control characters.
// Safe in a signal handler.
bool same_terminal_modes(const termios& a, const termios& b);

// Starts the terminal's output again when it was paused (Ctrl-S, XOFF, or
// a tcflow), so that the end's bytes reach it. Only from the foreground:
// a background job would be stopped for it. Safe in a signal handler.
void restart_terminal_output(int terminal);

}  // namespace osplotm::platform
