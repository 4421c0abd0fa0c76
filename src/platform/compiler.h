// What differs between the compilers that build the system, in one place:
// GCC and Clang (on Linux, and MinGW-w64 GCC for Windows) and Microsoft's.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

// A function the optimiser never inlines, starting at an `n`-byte boundary.
#if defined(_MSC_VER) && !defined(__clang__)
#define OSPLOTM_NOINLINE_ALIGNED(n) __declspec(noinline) __declspec(align(n))
#else
#define OSPLOTM_NOINLINE_ALIGNED(n) __attribute__((noinline, aligned(n)))
#endif

// A function left out of the coverage that guides a fuzzer (Clang's
// instrumentation); nothing for other compilers.
#if defined(__clang__)
#define OSPLOTM_NOT_COVERED __attribute__((no_sanitize("coverage")))
#else
#define OSPLOTM_NOT_COVERED
#endif

// A function the optimiser never inlines.
#if defined(_MSC_VER) && !defined(__clang__)
#define OSPLOTM_NOINLINE __declspec(noinline)
#else
#define OSPLOTM_NOINLINE __attribute__((noinline))
#endif

// Functions compiled for AVX2 whatever the build's target, for a processor
// that the program has asked has it (processor_has_avx2): only where GCC or
// Clang build for x86-64; OSPLOTM_AVX2 says whether there are such.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define OSPLOTM_AVX2 1
#define OSPLOTM_TARGET_AVX2 __attribute__((target("avx2")))
#define OSPLOTM_TARGET_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#endif

namespace osplotm::platform {

#if defined(OSPLOTM_AVX2)
inline bool processor_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

// Tells the optimiser that `value` may be read and changed here, so a loop
// that counts it can be neither folded nor shortened, while the value stays
// in a register (no memory round trip, as a volatile would cost).
template <typename T>
inline void keep_value(T& value) {
#if defined(_MSC_VER) && !defined(__clang__)
  _ReadWriteBarrier();
  (void)value;
#else
  __asm__ __volatile__("" : "+r"(value));
#endif
}

}  // namespace osplotm::platform
