#include "files/channel_table.h"

#include <algorithm>
#include <cstring>

#include "files/failure_detail.h"
#include "files/host_failure.h"

namespace osplotm {

namespace {

// The extra element lets a channel number serve as the index unchanged: 256 entries, with index 0
// refused by find_channel.
std::array<std::unique_ptr<TextChannel>, max_channel_number + 1> channels;

bool writes(const TextChannel& channel) {
  return channel.mode != ChannelMode::input;
}

// Takes the channel out of the table; its file is the caller's to close.
std::unique_ptr<TextChannel> free_channel(TextChannel& channel) {
  // The move leaves the entry null, which is what marks the number free. The argument then lives
  // only as long as the returned pointer.
  return std::move(channels[static_cast<std::size_t>(channel.number)]);
}

// The null test must come first, because scans pass free entries too and the callers dereference
// the channel once this holds.
bool compared_channel(const std::unique_ptr<TextChannel>& channel, ChannelsCompared compared) {
  return channel && (compared == ChannelsCompared::all || writes(*channel));
}

// A failed append leaves the file as it was before it: nothing is told of a
// cut that fails too, the write's failure is the one reported.
void cut_back_append(const TextChannel& channel) {
  if (channel.mode == ChannelMode::append) {
    platform::file_system().truncate(channel.handle, channel.append_start);
  }
}

}  // namespace

TextChannel* find_channel(int number) {
  if (number < 1 || number > max_channel_number) return nullptr;
  return channels[static_cast<std::size_t>(number)].get();
}

void install_channel(std::unique_ptr<TextChannel> channel) {
  // Installing over an occupied entry would destroy that channel without closing its handle, a
  // plain int.
  auto& entry = channels[static_cast<std::size_t>(channel->number)];
  entry = std::move(channel);
}

bool path_is_open(std::string_view full_path, ChannelsCompared compared) {
  return std::any_of(channels.begin(), channels.end(), [&](const auto& channel) {
    return compared_channel(channel, compared) && channel->full_path == full_path;
  });
}

bool host_file_is_open(const platform::FileIdentity& identity, ChannelsCompared compared) {
  return std::any_of(channels.begin(), channels.end(), [&](const auto& channel) {
    return compared_channel(channel, compared) && channel->identity == identity;
  });
}

void write_out(TextChannel& channel, std::string_view more, const Where& where) {
  const std::size_t waiting = channel.buffer_fill;
  if (channel.dry) channel.buffer_fill = 0;
  if (channel.dry || (waiting == 0 && more.empty())) return;
  auto& files = platform::file_system();
  std::size_t taken = 0;
  const platform::HostError failure =
      more.empty() ? files.write(channel.handle, channel.buffer.data(), waiting, taken)
                   : files.write_gathered(channel.handle, {channel.buffer.data(), waiting},
                                          {more.data(), more.size()}, taken);
  if (failure == 0 && taken == waiting + more.size()) {
    channel.buffer_fill = 0;
    return;
  }
  const int number = failure == 0 ? error::disk_full
                                  : platform::error_number(platform::HostOperation::write, failure);
  note_channel_failure(channel, "writing");
  if (failure != 0) failure_detail().reason = platform::host_error_text(failure);
  failure_detail().host_error = failure;
  if (number == error::disk_full || channel.mode == ChannelMode::append) {
    const auto closed = free_channel(channel);
    cut_back_append(*closed);
    platform::file_system().close(closed->handle);
  } else {
    // The channel stays open with the waiting bytes that did not reach the
    // file; those that did leave the buffer, so that they are not written
    // twice. Of `more` nothing is kept: the line it belongs to failed.
    const std::size_t out = std::min(taken, waiting);
    std::memmove(channel.buffer.data(), channel.buffer.data() + out, waiting - out);
    channel.buffer_fill = static_cast<std::uint16_t>(waiting - out);
  }
  raise_error(number, where);
}

int close_channel(TextChannel& channel) {
  const auto closed = free_channel(channel);
  if (closed->dry) return 0;
  int number = 0;
  platform::HostError first_failure = 0;
  if (writes(*closed) && closed->buffer_fill > 0) {
    std::size_t taken = 0;
    const platform::HostError failure = platform::file_system().write(
        closed->handle, closed->buffer.data(), closed->buffer_fill, taken);
    if (failure != 0) {
      number = platform::error_number(platform::HostOperation::write, failure);
      first_failure = failure;
    } else if (taken < closed->buffer_fill) {
      number = error::disk_full;
    }
    if (number != 0) cut_back_append(*closed);
  }
  const platform::HostError failure = platform::file_system().close(closed->handle);
  if (number == 0 && failure != 0) {
    number = platform::error_number(platform::HostOperation::close, failure);
    first_failure = failure;
  }
  if (number != 0) {
    note_channel_failure(*closed, "closing");
    if (first_failure != 0) failure_detail().reason = platform::host_error_text(first_failure);
    failure_detail().host_error = first_failure;
  }
  return number;
}

// Where the reader stands in the file stays: it tells which line failed.
void note_channel_failure(const TextChannel& channel, std::string_view action) {
  const FailureDetail before = failure_detail();
  begin_operation(action, channel.full_path);
  FailureDetail& detail = failure_detail();
  detail.full_path = channel.full_path;
  detail.line_number = before.line_number;
  detail.line_holds_lf = before.line_holds_lf;
  detail.last_line_empty = before.last_line_empty;
  detail.first_empty_line = before.first_empty_line;
}

}  // namespace osplotm
