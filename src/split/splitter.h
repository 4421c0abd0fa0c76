// The display-file splitter: one OSPLOT<n>.BBS per screen of the source.
#pragma once

#include <cstdint>

namespace osplotm {

void split_display_file();

// The number of source lines that hold "@CLS@", read through channel 1 and
// closed again; the count stops at the largest screen number there is.
std::int16_t count_screens();

// A count to 20000 after every copied line that does not end a screen.
void idle_delay();

}  // namespace osplotm
