// Reading an input channel: bytes are taken from blocks of up to 512 bytes,
// read into the channel's buffer as each runs dry; a CR
// (or CR LF) ends a line, NUL bytes are dropped and the data end at the
// first 0x1A.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "files/channel_table.h"
#include "files/failure_detail.h"
#include "files/host_failure.h"
#include "files/line_stops.h"
#include "files/text_channel.h"
#include "platform/file_system.h"

namespace osplotm {

namespace {

constexpr char cr = '\x0D';
constexpr char lf = '\x0A';
constexpr char nul = '\x00';
constexpr char end_of_text = '\x1A';
constexpr int no_byte = -1;

TextChannel& input_channel(int number, int error_for_writers, const Where& where) {
  TextChannel* channel = find_channel(number);
  if (channel == nullptr) raise_error(error::bad_file_name_or_number, where);
  if (channel->mode != ChannelMode::input) raise_error(error_for_writers, where);
  return *channel;
}

// Reads the next block; false at the physical end of the file, which sets
// data_ended.
bool take_block(TextChannel& channel, const Where& where) {
  std::size_t got = 0;
  const platform::HostError failure = platform::file_system().read(
      channel.handle, channel.buffer.data(), TextChannel::buffer_size, got);
  if (failure != 0) {
    note_channel_failure(channel, "reading");
    raise_host_error(platform::HostOperation::read, failure, where);
  }
  channel.buffer_fill = static_cast<std::uint16_t>(got);
  channel.read_pos = 0;
  if (got == 0) {
    channel.data_ended = true;
    return false;
  }
  return true;
}

// The next byte, or no_byte once the data have ended.
int take_byte(TextChannel& channel, const Where& where) {
  if (channel.data_ended) return no_byte;
  if (channel.read_pos == channel.buffer_fill && !take_block(channel, where)) return no_byte;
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

// Takes the rest of a line by the text-file rules into `line`, which holds
// the line's bytes so far, or the last of them with `earlier` more before
// those; `after_lf` says whether the byte before was an LF. A block at a
// time: its plain bytes up to the next byte the rules act on are appended
// at once.
void collect_line(TextChannel& channel, Text& line, std::size_t earlier, bool after_lf,
                  const Where& where) {
  const auto check_length = [&] {
    if (earlier + line.size() > max_text_length - 1) {
      note_channel_failure(channel, "reading");
      failure_detail().line_holds_lf = line.find(lf) != Text::npos;
      raise_error(error::illegal_function_call, where);
    }
  };
  for (;;) {
    if (channel.data_ended) return;
    if (channel.read_pos == channel.buffer_fill && !take_block(channel, where)) return;
    const char* const block = channel.buffer.data();
    const char* const from = block + channel.read_pos;
    const char* const stop = find_line_stop(from, block + channel.buffer_fill);
    channel.read_pos = static_cast<std::uint16_t>(stop - block);
    if (stop != from) {
      line.append(from, static_cast<std::size_t>(stop - from));
      after_lf = false;
      check_length();
    }
    if (channel.read_pos == channel.buffer_fill) continue;
    const char c = *stop;
    if (c == end_of_text) {
      channel.data_ended = true;  // never taken: the data end here
      return;
    }
    ++channel.read_pos;
    if (c == cr && !after_lf) {
      const int next = take_byte(channel, where);
      if (next != no_byte && static_cast<char>(next) != lf) put_back(channel);
      return;
    }
    after_lf = c == lf;
    if (c != nul) {  // an LF, or a CR right after one; a NUL is dropped
      line += c;
      check_length();
    }
  }
}

// How long the line read last was: lines of one file tend to be alike, so a
// line's string starts that big and a long line is not copied over each
// time it outgrows its storage.
std::size_t last_line_length = 0;

// The longest code the counting scan looks for in place.
constexpr std::size_t longest_scanned_code = 16;

// Whether the counting scan can look for the code in place: a code that
// holds a CR, a NUL or a 0x1A is left to the full rules (a line holds no
// NUL, and a CR only after an LF).
bool scanned_in_place(std::string_view code) {
  return !code.empty() && code.size() <= longest_scanned_code &&
         code.find_first_of(std::string_view("\r\0\x1A", 3)) == std::string_view::npos;
}

// What the counting scan keeps of a line as it passes over its bytes in the
// blocks: how many there are, whether the code was met, whether the last
// byte was an LF, and the last few bytes, for a code that begins in one
// block and ends in the next.
class LineScan {
 public:
  explicit LineScan(std::string_view code) : code_(code) {}

  // The code's first byte stands at `at` in a block that ends at `end`: a
  // code that lies wholly in the block is compared here (it holds no byte
  // that stops the scan, so it cannot match across one); one that runs past
  // the block's end is met when the next bytes are taken.
  void mark_at(const char* at, const char* end) {
    if (!found_ && end - at >= static_cast<std::ptrdiff_t>(code_.size()) &&
        std::memcmp(at, code_.data(), code_.size()) == 0) {
      found_ = true;
    }
  }

  // Bytes that belong to the line, in order, every code's first byte among
  // them already given to mark_at.
  void take(const char* from, const char* to) {
    const auto count = static_cast<std::size_t>(to - from);
    if (count == 0) return;
    length_ += count;
    after_lf_ = to[-1] == lf;
    if (found_) return;
    const std::size_t keep = code_.size() - 1;
    if (tail_size_ > 0 && std::memchr(tail_, code_[0], tail_size_) != nullptr) {
      // A code that begins in the tail ends within the first `keep` bytes.
      char joined[2 * longest_scanned_code];
      const std::size_t head = std::min(count, keep);
      std::memcpy(joined, tail_, tail_size_);
      std::memcpy(joined + tail_size_, from, head);
      if (std::string_view(joined, tail_size_ + head).find(code_) != std::string_view::npos) {
        found_ = true;
        return;
      }
    }
    if (count >= keep) {
      std::memcpy(tail_, to - keep, keep);
      tail_size_ = keep;
    } else {
      const std::size_t from_tail = std::min(tail_size_, keep - count);
      std::memmove(tail_, tail_ + tail_size_ - from_tail, from_tail);
      std::memcpy(tail_ + from_tail, from, count);
      tail_size_ = from_tail + count;
    }
  }

  std::string_view code() const { return code_; }
  std::size_t length() const { return length_; }
  bool found() const { return found_; }
  bool after_lf() const { return after_lf_; }
  // The last bytes taken, as many as a code that ends later may need; none
  // once the code was met.
  std::string_view tail() const {
    return found_ ? std::string_view() : std::string_view(tail_, tail_size_);
  }

 private:
  std::string_view code_;
  std::size_t length_ = 0;
  char tail_[longest_scanned_code - 1];
  std::size_t tail_size_ = 0;
  bool found_ = false;
  bool after_lf_ = false;
};

// The rest of a scanned line by the full rules (a NUL or a 0x1A in it, or
// its length near the limit): collected from the scan's tail on, in a line
// whose storage is used again.
bool finish_by_the_rules(TextChannel& channel, const LineScan& scan, const Where& where) {
  static Text rest;
  try {
    rest.assign(scan.tail());
    collect_line(channel, rest, scan.length() - rest.size(), scan.after_lf(), where);
  } catch (const std::bad_alloc&) {
    raise_error(error::out_of_string_space, where);
  }
  return scan.found() || contains(rest, scan.code());
}

}  // namespace

void read_line(int channel_number, Text& line, const Where& where) {
  TextChannel& channel = input_channel(channel_number, error::input_past_end, where);
  if (take_byte(channel, where) == no_byte) {
    note_channel_failure(channel, "reading");
    raise_error(error::input_past_end, where);
  }
  put_back(channel);
  line.clear();
  try {
    if (line.capacity() < last_line_length) line.reserve(last_line_length);
    collect_line(channel, line, 0, false, where);
  } catch (const std::bad_alloc&) {
    raise_error(error::out_of_string_space, where);
  }
  last_line_length = line.size();
}

Text read_line(int channel_number, const Where& where) {
  Text line;
  read_line(channel_number, line, where);
  return line;
}

bool read_line_contains(int channel_number, std::string_view code, const Where& where) {
  if (!scanned_in_place(code)) return contains(read_line(channel_number, where), code);
  TextChannel& channel = input_channel(channel_number, error::input_past_end, where);
  if (take_byte(channel, where) == no_byte) raise_error(error::input_past_end, where);
  put_back(channel);
  // Plain bytes, LFs and CRs are taken in place, a block at a time; at a
  // NUL or a 0x1A, or once the line could reach its longest in the block,
  // the full rules take over.
  constexpr std::size_t scanned_length = max_text_length - 1 - TextChannel::buffer_size;
  LineScan scan(code);
  for (;;) {
    if (channel.read_pos == channel.buffer_fill && !take_block(channel, where)) {
      return scan.found();
    }
    if (scan.length() > scanned_length) return finish_by_the_rules(channel, scan, where);
    const char* const block = channel.buffer.data();
    const char* const from = block + channel.read_pos;
    const char* const to = block + channel.buffer_fill;
    const char* stop = find_line_stop_or_mark(from, to, code[0]);
    while (stop != to && *stop == code[0]) {
      scan.mark_at(stop, to);
      stop = find_line_stop_or_mark(stop + 1, to, code[0]);
    }
    scan.take(from, stop);
    channel.read_pos = static_cast<std::uint16_t>(stop - block);
    if (stop == to) continue;
    if (*stop != cr) return finish_by_the_rules(channel, scan, where);
    ++channel.read_pos;
    if (scan.after_lf()) {
      scan.take(stop, stop + 1);  // a CR right after an LF stays in the line
      continue;
    }
    const int next = take_byte(channel, where);
    if (next != no_byte && static_cast<char>(next) != lf) put_back(channel);
    return scan.found();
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
