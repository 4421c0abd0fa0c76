// The eight colours of the PC text screen, and of the Windows console, in
// their order (blue in the low bit, red in the third) and in the ANSI order
// of a terminal (red in the low bit, blue in the third).
#pragma once

#include <array>

namespace osplotm::platform {

// PC colour n is ANSI colour pc_to_ansi[n], and ANSI colour n is PC colour
// pc_to_ansi[n]: red and blue, brown and cyan trade places.
inline constexpr std::array<int, 8> pc_to_ansi = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace osplotm::platform
