/*
 * Writes lines to numbered channels, measures their files and closes them. Written text and its
 * line end pass through add_bytes into the channel's buffer, which reaches the file when more
 * bytes need room or when length asks for the size. The closing functions go through the channel
 * table and skip numbers that are not open.
 */
#include "files/text_channel.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "files/channel_table.h"
#include "files/host_failure.h"
#include "platform/file_system.h"

namespace osplotm {

namespace {

TextChannel& open_channel(int number, const Where& where) {
  TextChannel* channel = find_channel(number);
  if (channel == nullptr) raise_error(error::bad_file_name_or_number, where);
  return *channel;
}

// Adds bytes to the buffer, writing it out whenever it is full and more
// bytes follow; 512 or more bytes still to come after such a write-out go to
// the file directly, in the same write as the buffer.
void add_bytes(TextChannel& channel, std::string_view bytes, const Where& where) {
  while (!bytes.empty()) {
    if (channel.buffer_fill == TextChannel::buffer_size) {
      if (bytes.size() >= TextChannel::buffer_size) {
        write_out(channel, bytes, where);
        return;
      }
      // The loop relies on this to empty the buffer: were buffer_fill still at buffer_size, count
      // would be 0 and the loop would never end.
      write_out(channel, where);
    }
    // With 500 of 512 bytes filled and 20 to add, 12 go in now; the next round writes the buffer
    // out and the other 8 start it again.
    const std::size_t count =
        std::min(bytes.size(), TextChannel::buffer_size - channel.buffer_fill);
    std::memcpy(channel.buffer.data() + channel.buffer_fill, bytes.data(), count);
    channel.buffer_fill = static_cast<std::uint16_t>(channel.buffer_fill + count);
    bytes.remove_prefix(count);
  }
}

}  // namespace

void write_line(int channel_number, std::string_view text, const Where& where) {
  TextChannel& channel = open_channel(channel_number, where);
  if (channel.mode == ChannelMode::input) raise_error(error::bad_file_mode, where);
  add_bytes(channel, text, where);
  // Added apart from the text, so the CR may end one full buffer and the LF begin the next.
  add_bytes(channel, "\r\n", where);
}

std::int32_t length(int channel_number, const Where& where) {
  TextChannel& channel = open_channel(channel_number, where);
  if (channel.mode != ChannelMode::input) write_out(channel, where);
  platform::EntryStatus status;
  const platform::HostError failure = platform::file_system().file_status(channel.handle, status);
  if (failure != 0) raise_host_error(platform::HostOperation::seek, failure, where);
  // A length cut to 32 bits could make a file of 4 GiB look empty.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(status.size, std::numeric_limits<std::int32_t>::max()));
}

void close(std::initializer_list<int> channel_numbers, const Where& where) {
  int first_failure = 0;
  for (const int number : channel_numbers) {
    TextChannel* channel = find_channel(number);
    if (channel == nullptr) continue;
    const int failure = close_channel(*channel);
    // A failure does not stop the loop: the remaining channels are closed too, and the first error
    // is raised once all have had their turn.
    if (first_failure == 0) first_failure = failure;
  }
  if (first_failure != 0) raise_error(first_failure, where);
}

void close_all(const Where& where) {
  int first_failure = 0;
  // Channels close in ascending order, so when several fail, the error raised is that of the
  // lowest number.
  for (int number = 1; number <= max_channel_number; ++number) {
    TextChannel* channel = find_channel(number);
    if (channel == nullptr) continue;
    const int failure = close_channel(*channel);
    if (first_failure == 0) first_failure = failure;
  }
  if (first_failure != 0) raise_error(first_failure, where);
}

void close_all_quietly() {
  for (int number = 1; number <= max_channel_number; ++number) {
    // close_channel returns its failure as a number, and dropping that number here is what keeps
    // the closing quiet.
    if (TextChannel* channel = find_channel(number)) close_channel(*channel);
  }
}

}  // namespace osplotm
