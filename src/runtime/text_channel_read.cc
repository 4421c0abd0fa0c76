// Reading an input channel: bytes are taken from the 512-byte buffer, which
// is refilled from the file as it runs dry; a CR (or CR LF) ends a line, NUL
// bytes are dropped and the data end at the first 0x1A.
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/file_system.h"
#include "runtime/channel_table.h"
#include "runtime/host_failure.h"
#include "runtime/text_channel.h"

namespace osplotm {

namespace {

constexpr char cr = '\x0D';
constexpr char lf = '\x0A';
constexpr char nul = '\x00';
constexpr char end_of_text = '\x1A';
constexpr int no_byte = -1;

bool is_plain(char c) {
  return c != cr && c != lf && c != nul && c != end_of_text;
}

TextChannel& input_channel(int number, int error_for_writers, const Where& where) {
  TextChannel* channel = find_channel(number);
  if (channel == nullptr) raise_error(error::bad_file_name_or_number, where);
  if (channel->mode != ChannelMode::input) raise_error(error_for_writers, where);
  return *channel;
}

// The next byte, or no_byte once the data have ended.
int take_byte(TextChannel& channel, const Where& where) {
  if (channel.data_ended) return no_byte;
  if (channel.read_pos == channel.buffer_fill) {
    std::size_t got = 0;
    const platform::HostError failure = platform::file_system().read(
        channel.handle, channel.buffer.data(), TextChannel::buffer_size, got);
    if (failure != 0) raise_host_error(platform::HostOperation::read, failure, where);
    channel.buffer_fill = static_cast<std::uint16_t>(got);
    channel.read_pos = 0;
    if (got == 0) {
      channel.data_ended = true;
      return no_byte;
    }
  }
  const char byte = channel.buffer[channel.read_pos++];
  if (byte == end_of_text) {
    --channel.read_pos;
    channel.data_ended = true;
    return no_byte;
  }
  return static_cast<unsigned char>(byte);
}

// Steps back over the byte taken last.
void put_back(TextChannel& channel) {
  --channel.read_pos;
}

// The first byte from `from` on that is not plain, or `to`. Sixteen bytes at
// a time where the processor compares them at once, then eight: the bytes
// that are not plain are all below 0x20, and a word with no byte below 0x20
// is passed over whole.
const char* skip_plain(const char* from, const char* to) {
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8(cr);
  const __m128i lfs = _mm_set1_epi8(lf);
  const __m128i nuls = _mm_setzero_si128();
  const __m128i ends = _mm_set1_epi8(end_of_text);
  while (to - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i met =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, crs), _mm_cmpeq_epi8(bytes, lfs)),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, nuls), _mm_cmpeq_epi8(bytes, ends)));
    const int mask = _mm_movemask_epi8(met);
    if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
    from += 16;
  }
#endif
  constexpr std::uint64_t below_0x20 = 0x2020202020202020u;
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  while (to - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    if (((word - below_0x20) & ~word & high_bits) != 0) {
      for (int i = 0; i < 8; ++i) {
        if (!is_plain(from[i])) return from + i;
      }
    }
    from += 8;
  }
  while (from != to && is_plain(*from)) ++from;
  return from;
}

// Takes the plain and NUL bytes that follow the one just taken in the
// buffer, appending the plain ones to the line and dropping the NULs.
void take_run(TextChannel& channel, Text& line) {
  const char* const buffer = channel.buffer.data();
  const char* const fill = buffer + channel.buffer_fill;
  const char* start = buffer + channel.read_pos - 1;
  const char* end = start;
  for (;;) {
    end = skip_plain(end, fill);
    line.append(start, static_cast<std::size_t>(end - start));
    while (end < fill && *end == nul) ++end;
    if (end == fill || !is_plain(*end)) break;
    start = end;
  }
  channel.read_pos = static_cast<std::uint16_t>(end - buffer);
}

// How long the line read last was: lines of one file tend to be alike, so a
// line's string starts that big and a long line is not copied over each
// time it outgrows its storage.
std::size_t last_line_length = 0;

Text collect_line(TextChannel& channel, int byte, const Where& where) {
  Text line;
  line.reserve(last_line_length);
  bool after_lf = false;  // the byte before this one was an LF
  while (byte != no_byte) {
    const char c = static_cast<char>(byte);
    if (c == cr && !after_lf) {
      const int next = take_byte(channel, where);
      if (next != no_byte && static_cast<char>(next) != lf) put_back(channel);
      break;
    }
    if (c == cr || c == lf) {
      line += c;
    } else {
      take_run(channel, line);
    }
    after_lf = c == lf;
    if (line.size() > max_text_length - 1) raise_error(error::illegal_function_call, where);
    byte = take_byte(channel, where);
  }
  last_line_length = line.size();
  return line;
}

}  // namespace

Text read_line(int channel_number, const Where& where) {
  TextChannel& channel = input_channel(channel_number, error::input_past_end, where);
  const int first = take_byte(channel, where);
  if (first == no_byte) raise_error(error::input_past_end, where);
  try {
    return collect_line(channel, first, where);
  } catch (const std::bad_alloc&) {
    raise_error(error::out_of_string_space, where);
  }
}

std::int16_t at_end(int channel_number, const Where& where) {
  TextChannel& channel = input_channel(channel_number, error::bad_file_mode, where);
  if (channel.data_ended) return -1;
  if (take_byte(channel, where) == no_byte) return -1;
  put_back(channel);
  return 0;
}

}  // namespace osplotm
