// Finding, in a block read from a text file, the next byte that the reading
// rules act on: the bytes between are taken as they stand. A short stretch
// is scanned here, inline; a long one, where the processor compares 32 bytes
// at once, by the wide scan.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace osplotm {

namespace line_stops {

inline constexpr char cr = '\x0D';
inline constexpr char lf = '\x0A';
inline constexpr char nul = '\x00';
inline constexpr char end_of_text = '\x1A';

// How the scan stops: at CR, NUL and 0x1A always, at LF when `lf`, and at
// the scan's mark when `mark`.
template <bool lf, bool mark>
struct Stops {
  char marked = '\0';
  bool at(char c) const {
    return c == cr || c == nul || c == end_of_text || (lf && c == line_stops::lf) ||
           (mark && c == marked);
  }
};

// Sixteen bytes at a time where the processor compares them at once, then
// byte by byte.
template <bool lf, bool mark>
const char* find_narrow(const char* from, const char* to, Stops<lf, mark> stops) {
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8(cr);
  const __m128i lfs = _mm_set1_epi8(line_stops::lf);
  const __m128i nuls = _mm_setzero_si128();
  const __m128i ends = _mm_set1_epi8(end_of_text);
  const __m128i marks = _mm_set1_epi8(stops.marked);
  while (to - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i met =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, crs),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, nuls), _mm_cmpeq_epi8(bytes, ends)));
    if constexpr (lf) met = _mm_or_si128(met, _mm_cmpeq_epi8(bytes, lfs));
    if constexpr (mark) met = _mm_or_si128(met, _mm_cmpeq_epi8(bytes, marks));
    const int mask = _mm_movemask_epi8(met);
    if (mask != 0) return from + std::countr_zero(static_cast<unsigned>(mask));
    from += 16;
  }
#endif
  while (from != to && !stops.at(*from)) ++from;
  return from;
}

// The wide scan, 64 bytes at a time, and whether this processor has it.
const char* find_wide(const char* from, const char* to, Stops<true, false> stops);
const char* find_wide(const char* from, const char* to, Stops<false, true> stops);
extern const bool wide_scan;

// A line's first bytes are scanned narrow: most lines are short, and a short
// one would pay the wide scan's call and set-up for one or two of its steps.
inline constexpr std::size_t narrow_start = 128;

template <bool lf, bool mark>
const char* find(const char* from, const char* to, std::size_t line_so_far, Stops<lf, mark> stops) {
  if (!wide_scan || to - from < 64) return find_narrow(from, to, stops);
  if (line_so_far < narrow_start) {
    const auto narrow = static_cast<std::ptrdiff_t>(narrow_start - line_so_far);
    if (to - from <= narrow) return find_narrow(from, to, stops);
    const char* const stop = find_narrow(from, from + narrow, stops);
    if (stop != from + narrow) return stop;
    from += narrow;
  }
  return find_wide(from, to, stops);
}

}  // namespace line_stops

// The first CR, LF, NUL or 0x1A from `from` on; `to` when there is none.
// `line_so_far` is how many bytes the line has before `from`.
inline const char* find_line_stop(const char* from, const char* to, std::size_t line_so_far) {
  return line_stops::find(from, to, line_so_far, line_stops::Stops<true, false>{});
}

// The first CR, NUL, 0x1A or `mark` from `from` on; `to` when there is none.
inline const char* find_line_stop_or_mark(const char* from, const char* to, std::size_t line_so_far,
                                          char mark) {
  return line_stops::find(from, to, line_so_far, line_stops::Stops<false, true>{mark});
}

}  // namespace osplotm
