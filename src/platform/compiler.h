// What differs between the compilers that build the system, in one place:
// GCC (on Linux, and MinGW-w64 GCC for Windows) and Clang (the fuzz
// targets).
#pragma once

// A function the optimiser never inlines, starting at an `n`-byte boundary.
#define OSPLOTM_NOINLINE_ALIGNED(n) __attribute__((noinline, aligned(n)))

// A function left out of the coverage that guides a fuzzer (Clang's
// instrumentation); nothing for other compilers.
#if defined(__clang__)
#define OSPLOTM_NOT_COVERED __attribute__((no_sanitize("coverage")))
#else
#define OSPLOTM_NOT_COVERED
#endif

namespace osplotm::platform {

// Tells the optimiser that `value` may be read and changed here, so a loop
// that counts it can be neither folded nor shortened, while the value stays
// in a register (no memory round trip, as a volatile would cost).
template <typename T>
inline void keep_value(T& value) {
  __asm__ __volatile__("" : "+r"(value));
}

}  // namespace osplotm::platform
