// Doing nothing for a while.
#pragma once

namespace osplotm::platform {

// Sleeps for about `milliseconds`; an end signal cuts it short.
void pause_milliseconds(int milliseconds);

}  // namespace osplotm::platform
