// The console's timed wait: ticks of the 18.2 Hz clock, ended early by a key
// that arrives during the wait (and is left unread).
#pragma once

#include <cstdint>
#include <optional>

namespace osplotm {

// The ticks a wait of `seconds` lasts: 18 a second plus seconds / 5 made
// whole to the nearest (5 s give 91). None for 0 s and for 131,072 s and
// more; a negative count, taken as an unsigned one, lies beyond that too.
std::optional<std::int64_t> wait_ticks(std::int32_t seconds);

// How long `ticks` ticks last, in milliseconds (91 ticks are 5,000 ms).
std::int64_t ticks_to_milliseconds(std::int64_t ticks);

// Waits the ticks of `seconds` or until a key goes down, whichever comes
// first. Keys already waiting do not count. The terminal's interrupt
// character (Ctrl-C) ends it like any other key; afterwards it and the
// end-of-file character (Ctrl-D) are taken out of the keys waiting, all
// other keys stay. A wait without time limit
// returns at once when there is no keyboard, since nothing could end it. An
// end signal ends the process (status 128 + the signal).
void wait_for_key_or_time(std::int32_t seconds);

}  // namespace osplotm
