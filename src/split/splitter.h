// The display-file splitter: one OSPLOT<n>.BBS per screen of the source.
#pragma once

namespace osplotm {

void split_display_file();

// A count to 20000 after every copied line that does not end a screen.
void idle_delay();

}  // namespace osplotm
