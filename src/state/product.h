// The names and counts the program is known by, used in more than one place.
#pragma once

#include <string_view>

namespace osplotm {

// The configuration, in the working directory.
inline constexpr std::string_view configuration_file = "OSPLOTM.CFG";
// How many times the console beeps when a run ends, split or failed.
inline constexpr int beeps = 4;

}  // namespace osplotm
