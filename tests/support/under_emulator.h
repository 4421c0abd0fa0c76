// Whether the tests run under qemu-user, as a Linux cross build's do (arm64,
// armhf): some of what a test asks of the host then reaches the emulator
// instead of the program.
#pragma once

namespace osplotm::test {

#if defined(OSPLOTM_TESTS_UNDER_QEMU)
inline constexpr bool under_qemu_user = true;
#else
inline constexpr bool under_qemu_user = false;
#endif

}  // namespace osplotm::test
