// Opening a channel: the checks in their order (number, name, full path,
// channel free, the file not held in a conflicting way), then the file
// opened or created as the mode requires, then the channel with its buffer.
#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "files/channel_table.h"
#include "files/dos_drive.h"
#include "files/failure_detail.h"
#include "files/host_failure.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "platform/file_system.h"

namespace osplotm {

namespace {

using platform::EntryKind;
using platform::HostError;
using platform::HostOperation;
using platform::OpenMode;

constexpr char end_of_text = '\x1A';
// open_append looks for a 0x1A among this many bytes at the end of the file.
constexpr std::int64_t append_search_length = 128;

ChannelsCompared compared_for(ChannelMode mode) {
  return mode == ChannelMode::input ? ChannelsCompared::writers : ChannelsCompared::all;
}

// Steps 1 to 5 of every open, before anything on the disk is looked at:
// gives the full path.
Text checked_full_path(std::string_view name, int number, ChannelMode mode, const Where& where) {
  if (number < 0 || number > max_channel_number) {
    raise_error(error::bad_file_name_or_number, where);
  }
  if (name.empty()) raise_error(error::bad_file_name_or_number, where);
  CanonicalPath full = canonical_path(name, where);
  failure_detail().full_path = full.path;
  if (full.wildcard) raise_error(error::bad_file_name, where);
  if (number == 0) raise_error(error::bad_file_name_or_number, where);
  if (find_channel(number) != nullptr) {
    failure_detail().channel_in_use = true;
    raise_error(error::file_already_open, where);
  }
  if (path_is_open(full.path, compared_for(mode))) {
    raise_error(error::file_already_open, where);
  }
  return std::move(full.path);
}

// Where a full path lies on the host: the directory, and the entry when the
// file exists.
struct HostFile {
  std::string directory;
  std::string name;  // the last component as the host spells a new file
  std::optional<HostEntry> entry;
};

HostFile find_host_file(const Text& full_path, const Where& where) {
  const auto last_separator = full_path.find_last_of("\\/");
  HostFile file;
  const auto directory =
      host_directory(std::string_view(full_path).substr(0, last_separator + 1), where);
  if (!directory) raise_error(error::path_not_found, where);
  file.directory = *directory;
  file.name = host_spelling(std::string_view(full_path).substr(last_separator + 1));
  file.entry = find_host_entry(file.directory, file.name, where);
  failure_detail().host_path = file.entry ? file.entry->path : host_path(file.directory, file.name);
  return file;
}

// The host handle of an open in progress, closed unless the open succeeds.
class PendingHandle {
 public:
  PendingHandle() = default;
  PendingHandle(const PendingHandle&) = delete;
  PendingHandle& operator=(const PendingHandle&) = delete;
  ~PendingHandle() {
    if (handle_ >= 0) platform::file_system().close(handle_);
  }
  int& handle() { return handle_; }
  int release() { return std::exchange(handle_, -1); }

 private:
  int handle_ = -1;
};

// The checks on a file that exists: a directory is refused, and a file that
// will be written must carry a write bit (root ignores the bits, so the
// program asks) and may not be held by a channel under another name.
void check_existing(const HostEntry& entry, ChannelMode mode, const Where& where) {
  if (host_file_is_open(entry.status.identity, compared_for(mode))) {
    raise_error(error::file_already_open, where);
  }
  failure_detail().host_path = entry.path;
  if (entry.status.kind == EntryKind::directory) {
    failure_detail().missing_is_no_directory = true;
    raise_error(error::path_file_access_error, where);
  }
  if (mode != ChannelMode::input && !entry.status.writable) {
    failure_detail().read_only = true;
    raise_error(error::path_file_access_error, where);
  }
}

void open_existing(const HostEntry& entry, ChannelMode mode, PendingHandle& pending,
                   const Where& where) {
  auto& files = platform::file_system();
  switch (mode) {
    case ChannelMode::input:
      if (const HostError failure = files.open(entry.path, OpenMode::read, pending.handle())) {
        raise_host_error(HostOperation::open_input, failure, where);
      }
      return;
    case ChannelMode::output:
      if (const HostError failure =
              files.open(entry.path, OpenMode::truncate_write, pending.handle())) {
        raise_host_error(HostOperation::open_output, failure, where);
      }
      return;
    case ChannelMode::append: {
      const HostError failure = files.open(entry.path, OpenMode::read_write, pending.handle());
      if (failure == 0) return;
      // Refused for reading and writing: when writing alone would be
      // granted the file is still refused, as an access error.
      if (platform::access_refused(failure)) {
        int write_only = -1;
        if (files.open(entry.path, OpenMode::write, write_only) == 0) {
          files.close(write_only);
          raise_error(error::path_file_access_error, where);
        }
      }
      raise_host_error(HostOperation::open_append, failure, where);
    }
  }
}

// Creates the missing file. Another program may have made it since it was
// looked for (two runs into one directory): then it is opened as the file
// that is there now, held or refused like any file that exists.
void create_file(const HostFile& file, ChannelMode mode, PendingHandle& pending,
                 const Where& where) {
  const OpenMode create =
      mode == ChannelMode::append ? OpenMode::create_read_write : OpenMode::create_write;
  const HostError failure =
      platform::file_system().open(host_path(file.directory, file.name), create, pending.handle());
  if (failure == 0) return;
  if (platform::already_exists(failure)) {
    if (const auto entry = find_host_entry(file.directory, file.name, where)) {
      check_existing(*entry, mode, where);
      open_existing(*entry, mode, pending, where);
      return;
    }
  }
  raise_host_error(HostOperation::create, failure, where);
}

// Moves to where open_append writes: the first 0x1A among the last 128
// bytes, else the end of the file. Returns that position.
std::int64_t move_to_append_position(int handle, std::int64_t size, const Where& where) {
  if (size <= 0) return 0;
  auto& files = platform::file_system();
  const std::int64_t start = std::max<std::int64_t>(0, size - append_search_length);
  if (const HostError failure = files.seek(handle, start)) {
    raise_host_error(HostOperation::seek, failure, where);
  }
  char tail[append_search_length];
  std::size_t filled = 0;
  const auto wanted = static_cast<std::size_t>(size - start);
  while (filled < wanted) {
    std::size_t got = 0;
    if (const HostError failure = files.read(handle, tail + filled, wanted - filled, got)) {
      raise_host_error(HostOperation::read, failure, where);
    }
    if (got == 0) break;
    filled += got;
  }
  const char* found = std::find(tail, tail + filled, end_of_text);
  const std::int64_t position = found == tail + filled ? size : start + (found - tail);
  if (const HostError failure = files.seek(handle, position)) {
    raise_host_error(HostOperation::seek, failure, where);
  }
  return position;
}

constexpr std::string_view action_of(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::input:
      return "opening";
    case ChannelMode::output:
      return "writing";
    case ChannelMode::append:
      return "opening for appending";
  }
  return "opening";
}

void open_channel(std::string_view name, int number, ChannelMode mode, const Where& where) {
  begin_operation(action_of(mode), name);
  Text full_path = checked_full_path(name, number, mode, where);
  const HostFile file = find_host_file(full_path, where);

  PendingHandle pending;
  if (file.entry) {
    check_existing(*file.entry, mode, where);
    open_existing(*file.entry, mode, pending, where);
  } else if (mode == ChannelMode::input) {
    raise_error(error::file_not_found, where);
  } else {
    create_file(file, mode, pending, where);
  }

  auto& files = platform::file_system();
  platform::EntryStatus opened;
  if (const HostError failure = files.file_status(pending.handle(), opened)) {
    raise_host_error(HostOperation::seek, failure, where);
  }
  std::int64_t append_start = 0;
  if (mode == ChannelMode::append) {
    append_start = move_to_append_position(pending.handle(), opened.size, where);
  }

  std::unique_ptr<TextChannel> channel;
  try {
    channel = std::make_unique<TextChannel>();
  } catch (const std::bad_alloc&) {
    raise_error(error::out_of_memory, where);
  }
  channel->number = number;
  channel->mode = mode;
  channel->full_path = std::move(full_path);
  channel->identity = opened.identity;
  channel->append_start = append_start;
  channel->handle = pending.release();
  install_channel(std::move(channel));
}

// No memory for what an open needs is error 7, wherever it runs out.
void open_in_mode(std::string_view name, int number, ChannelMode mode, const Where& where) {
  try {
    open_channel(name, number, mode, where);
  } catch (const std::bad_alloc&) {
    raise_error(error::out_of_memory, where);
  }
}

}  // namespace

void open_input(std::string_view path, int channel, const Where& where) {
  open_in_mode(path, channel, ChannelMode::input, where);
}

void open_output(std::string_view path, int channel, const Where& where) {
  open_in_mode(path, channel, ChannelMode::output, where);
}

void open_append(std::string_view path, int channel, const Where& where) {
  open_in_mode(path, channel, ChannelMode::append, where);
}

}  // namespace osplotm
