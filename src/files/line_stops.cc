#include "files/line_stops.h"

#include <bit>

#include "platform/compiler.h"

#if defined(OSPLOTM_AVX2)
#include <immintrin.h>
#endif

namespace osplotm::line_stops {

#if defined(OSPLOTM_AVX2)

namespace {

// The stopping bytes among 32, as a mask of 0xFF bytes.
template <bool lf, bool mark>
OSPLOTM_TARGET_AVX2_INLINE __m256i wide_stops(__m256i bytes, __m256i marks) {
  __m256i met =
      _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(cr)),
                      _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()),
                                      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(end_of_text))));
  if constexpr (lf) {
    met = _mm256_or_si256(met, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(line_stops::lf)));
  }
  if constexpr (mark) met = _mm256_or_si256(met, _mm256_cmpeq_epi8(bytes, marks));
  return met;
}

// Which of 32 bytes lie below 0x20, as a mask of 0xFF bytes: every byte
// that stops a scan does, and few others in a text.
OSPLOTM_TARGET_AVX2_INLINE __m256i wide_controls(__m256i bytes) {
  const __m256i highest_control = _mm256_set1_epi8(0x1F);
  return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, highest_control), bytes);
}

OSPLOTM_TARGET_AVX2_INLINE std::uint64_t wide_mask(__m256i first, __m256i second) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(first)) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(second)))
          << 32);
}

// Sixty-four bytes at a time: first the quick test for any byte below 0x20
// (or the mark), and only where one is met the exact one; what is left of
// the stretch goes to the narrow scan.
template <bool lf, bool mark>
OSPLOTM_TARGET_AVX2 const char* find_wide_as(const char* from, const char* to,
                                             Stops<lf, mark> stops) {
  const __m256i marks = _mm256_set1_epi8(stops.marked);
  while (to - from >= 64) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    __m256i met = _mm256_or_si256(wide_controls(first), wide_controls(second));
    if constexpr (mark) {
      met = _mm256_or_si256(
          met, _mm256_or_si256(_mm256_cmpeq_epi8(first, marks), _mm256_cmpeq_epi8(second, marks)));
    }
    if (!_mm256_testz_si256(met, met)) {
      const std::uint64_t stopping =
          wide_mask(wide_stops<lf, mark>(first, marks), wide_stops<lf, mark>(second, marks));
      if (stopping != 0) return from + std::countr_zero(stopping);
    }
    from += 64;
  }
  return find_narrow(from, to, stops);
}

}  // namespace

const bool wide_scan = platform::processor_has_avx2();

const char* find_wide(const char* from, const char* to, Stops<true, false> stops) {
  return find_wide_as(from, to, stops);
}
const char* find_wide(const char* from, const char* to, Stops<false, true> stops) {
  return find_wide_as(from, to, stops);
}

#else

const bool wide_scan = false;

const char* find_wide(const char* from, const char* to, Stops<true, false> stops) {
  return find_narrow(from, to, stops);
}
const char* find_wide(const char* from, const char* to, Stops<false, true> stops) {
  return find_narrow(from, to, stops);
}

#endif

}  // namespace osplotm::line_stops
