// Memory running out, for tests that run in a child process of their own.
#pragma once

#include "support/under_emulator.h"

namespace osplotm::test {

// Whether the test may limit the process's address space: the address
// sanitizer reserves most of it up front, and under qemu-user the limit is
// the emulator's, whose own memory (its translated code, its heap) runs
// out before the program's does.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_space_is_ours = false;
#else
inline constexpr bool address_space_is_ours = !under_qemu_user;
#endif

// Takes every byte of memory the process may still have; the blocks are
// chained through their own first bytes and never given back (the child
// that does this ends soon after). Ends the process with status 253 when
// the address space cannot be limited.
void exhaust_memory();

}  // namespace osplotm::test
