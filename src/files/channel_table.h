// The channel table: one entry per channel number from 1 to 255, free or
// holding one open TextChannel. Program-wide state, shared by the channel
// operations and by remove_file's already-open test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/run_time_error.h"
#include "common/text.h"
#include "files/text_channel.h"
#include "platform/file_system.h"

namespace osplotm {

inline constexpr int max_channel_number = 255;

struct TextChannel {
  static constexpr std::size_t buffer_size = 512;

  int number = 0;
  ChannelMode mode = ChannelMode::input;
  Text full_path;
  int handle = -1;
  platform::FileIdentity identity;  // of the host file, to know it under other names
  // Input: the block last read. Output and append: bytes waiting to be
  // written.
  std::array<char, buffer_size> buffer;
  // Input: how many bytes of the block hold data. Output and append: how
  // many bytes wait in the buffer.
  std::uint16_t buffer_fill = 0;
  std::uint16_t read_pos = 0;  // input only: the next unread byte of the block
  bool data_ended = false;     // input only; never cleared while open
  // Append only: where the appending began (the end of the file, or the
  // 0x1A that ended its text). A failed write cuts the file back to it.
  std::int64_t append_start = 0;
  bool dry = false;  // holds no file: writes and closes nothing (open_dry)
};

// The open channel of this number; nullptr when it is free or outside 1 to 255.
TextChannel* find_channel(int number);

// Puts an open channel in the table at its number, which must be free.
void install_channel(std::unique_ptr<TextChannel> channel);

enum class ChannelsCompared { writers, all };

// Whether a channel (of the output and append ones, or of all) holds the
// file of this full path.
bool path_is_open(std::string_view full_path, ChannelsCompared compared);
// Whether such a channel holds this host file, under any name (a link).
bool host_file_is_open(const platform::FileIdentity& identity, ChannelsCompared compared);

// Writes the bytes waiting in an output or append channel's buffer, then
// `more` (which may be empty), in one write to the file. When the file takes
// fewer (disk full) the channel is closed and freed before error 61 is
// raised; other failures leave it open, its buffer holding only the waiting
// bytes that did not reach the file. An append channel whose write fails in
// any way is cut back to where its appending began, then closed and freed:
// what it appends (an entry of the error log) is there whole or not at all.
void write_out(TextChannel& channel, std::string_view more, const Where& where);
inline void write_out(TextChannel& channel, const Where& where) {
  write_out(channel, {}, where);
}

// Writes out the waiting bytes and closes the file. The channel is closed
// and its number free afterwards whatever fails; the result is the error
// number of the first failure, 0 when there was none. An append channel
// whose last write fails is cut back first, as in write_out.
int close_channel(TextChannel& channel);

// Notes the channel's file as the one a failure of `action` met.
void note_channel_failure(const TextChannel& channel, std::string_view action);

}  // namespace osplotm
