// Whether a channel is open: what tests look at after an operation that
// must have closed its files, or left one open.
#pragma once

#include "files/channel_table.h"

namespace osplotm::test {

inline bool channel_is_open(int number) {
  return find_channel(number) != nullptr;
}

}  // namespace osplotm::test
