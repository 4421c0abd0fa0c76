// Opening a channel: the checks in their order (number, name, full path,
// channel free, the file not held in a conflicting way, then the host asked
// whether it would open or create the file), then the file opened or created
// as the mode requires, then the channel with its buffer. osplotm --check
// asks the same checks and acts on none.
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

// What the full path names on the host, resolved once: every step of the
// open acts on it.
HostName resolved_name(const Text& full_path, const Where& where) {
  auto resolved = resolve_name(full_path, where);
  if (!resolved) raise_error(error::path_not_found, where);
  failure_detail().host_path = resolved->path();
  return std::move(*resolved);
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

OpenMode existing_mode(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::input:
      return OpenMode::read;
    case ChannelMode::output:
      return OpenMode::truncate_write;
    case ChannelMode::append:
      break;
  }
  return OpenMode::read_write;
}

HostOperation existing_operation(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::input:
      return HostOperation::open_input;
    case ChannelMode::output:
      return HostOperation::open_output;
    case ChannelMode::append:
      break;
  }
  return HostOperation::open_append;
}

OpenMode create_mode(ChannelMode mode) {
  return mode == ChannelMode::append ? OpenMode::create_read_write : OpenMode::create_write;
}

// An existing file the host refused. An append refused for reading and
// writing that writing alone would be granted is still refused, as an
// access error; `writing_alone` asks the host that.
template <typename AskWritingAlone>
[[noreturn]] void raise_refused(ChannelMode mode, HostError failure, AskWritingAlone writing_alone,
                                const Where& where) {
  if (mode == ChannelMode::append && platform::access_refused(failure) && writing_alone()) {
    raise_error(error::path_file_access_error, where);
  }
  raise_host_error(existing_operation(mode), failure, where);
}

// What the host would answer the open, asked without changing anything,
// and raised as the open would raise it. A file made since it was looked
// for (two runs into one directory) is asked about as the file there now.
void ask_host(HostName& file, ChannelMode mode, const Where& where) {
  auto& files = platform::file_system();
  if (!file.entry) {
    if (mode == ChannelMode::input) raise_error(error::file_not_found, where);
    const HostError failure = files.can_open(file.path(), create_mode(mode));
    if (failure == 0) return;
    if (platform::already_exists(failure)) {
      file.entry = find_host_entry(file.directory, file.name, where);
    }
    if (!file.entry) raise_host_error(HostOperation::create, failure, where);
  }
  check_existing(*file.entry, mode, where);
  const std::string& path = file.entry->path;
  if (const HostError failure = files.can_open(path, existing_mode(mode))) {
    raise_refused(
        mode, failure, [&] { return files.can_open(path, OpenMode::write) == 0; }, where);
  }
}

void open_existing(const HostEntry& entry, ChannelMode mode, PendingHandle& pending,
                   const Where& where) {
  auto& files = platform::file_system();
  const HostError failure = files.open(entry.path, existing_mode(mode), pending.handle());
  if (failure == 0) return;
  raise_refused(
      mode, failure,
      [&] {
        int write_only = -1;
        if (files.open(entry.path, OpenMode::write, write_only) != 0) return false;
        files.close(write_only);
        return true;
      },
      where);
}

// Creates the missing file. Another program may have made it since the host
// was asked: then it is opened as the file that is there now, held or
// refused like any file that exists.
void create_file(const HostName& file, ChannelMode mode, PendingHandle& pending,
                 const Where& where) {
  const HostError failure =
      platform::file_system().open(file.path(), create_mode(mode), pending.handle());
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

// Every check of an open, the host's answer the last, with nothing changed:
// the full path and what it names on the host.
struct CheckedOpen {
  Text full_path;
  HostName file;
};

CheckedOpen checked_open(std::string_view name, int number, ChannelMode mode, const Where& where) {
  Text full_path = checked_full_path(name, number, mode, where);
  HostName file = resolved_name(full_path, where);
  ask_host(file, mode, where);
  return {std::move(full_path), std::move(file)};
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

std::unique_ptr<TextChannel> new_channel(int number, ChannelMode mode, Text full_path,
                                         const Where& where) {
  std::unique_ptr<TextChannel> channel;
  try {
    channel = std::make_unique<TextChannel>();
  } catch (const std::bad_alloc&) {
    raise_error(error::out_of_memory, where);
  }
  channel->number = number;
  channel->mode = mode;
  channel->full_path = std::move(full_path);
  return channel;
}

void open_channel(std::string_view name, int number, ChannelMode mode, const Where& where) {
  begin_operation(action_of(mode), name);
  CheckedOpen checked = checked_open(name, number, mode, where);

  PendingHandle pending;
  if (checked.file.entry) {
    open_existing(*checked.file.entry, mode, pending, where);
  } else {
    create_file(checked.file, mode, pending, where);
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

  auto channel = new_channel(number, mode, std::move(checked.full_path), where);
  channel->identity = opened.identity;
  channel->append_start = append_start;
  channel->handle = pending.release();
  install_channel(std::move(channel));
}

OpenAnswer check_channel(std::string_view name, int number, ChannelMode mode, bool hold,
                         const Where& where) {
  begin_operation(action_of(mode), name);
  CheckedOpen checked = checked_open(name, number, mode, where);
  OpenAnswer answer{checked.file.entry.has_value(),
                    checked.file.entry ? checked.file.entry->status.size : 0,
                    checked.file.directory};
  if (hold) {
    auto channel = new_channel(number, mode, std::move(checked.full_path), where);
    if (checked.file.entry) channel->identity = checked.file.entry->status.identity;
    channel->dry = true;
    install_channel(std::move(channel));
  }
  return answer;
}

// No memory for what an open needs is error 7, wherever it runs out.
void open_in_mode(std::string_view name, int number, ChannelMode mode, const Where& where) {
  try {
    open_channel(name, number, mode, where);
  } catch (const std::bad_alloc&) {
    raise_error(error::out_of_memory, where);
  }
}

OpenAnswer check_in_mode(std::string_view name, int number, ChannelMode mode, bool hold,
                         const Where& where) {
  try {
    return check_channel(name, number, mode, hold, where);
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

OpenAnswer check_open(std::string_view path, int channel, ChannelMode mode, const Where& where) {
  return check_in_mode(path, channel, mode, false, where);
}

OpenAnswer open_dry(std::string_view path, int channel, ChannelMode mode, const Where& where) {
  return check_in_mode(path, channel, mode, true, where);
}

}  // namespace osplotm
