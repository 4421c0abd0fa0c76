#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "platform/compiler.h"
#include "platform/posix_file_lock.h"
#include "platform/signals.h"

namespace osplotm::platform {

namespace {

// Bytes read from a file but not yet handed out: block[begin, end).
struct ReadAhead {
  std::unique_ptr<char[]> block;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// By descriptor, for every handle open for reading only.
std::unordered_map<int, ReadAhead> read_ahead;

// The handle read last and its read-ahead: a channel reads one handle block
// after block, and a look-up in the map for every block would cost more
// than taking the block. The map's entries stay where they are until erased.
int last_reader = -1;
ReadAhead* last_read_ahead = nullptr;

// The read-ahead of a handle open for reading only; nullptr for the others.
ReadAhead* read_ahead_of(int handle) {
  if (handle == last_reader) return last_read_ahead;
  const auto found = read_ahead.find(handle);
  if (found == read_ahead.end()) return nullptr;
  last_reader = handle;
  last_read_ahead = &found->second;
  return last_read_ahead;
}

void forget_read_ahead(int handle) {
  if (handle == last_reader) {
    last_reader = -1;
    last_read_ahead = nullptr;
  }
  read_ahead.erase(handle);
}

// Reads the next block ahead once everything read ahead is handed out.
HostError fill_when_empty(int handle, ReadAhead& ahead) {
  if (ahead.begin != ahead.end) return 0;
  for (;;) {
    const ssize_t n = ::read(handle, ahead.block.get(), PosixFileSystem::read_ahead_size);
    if (n >= 0) {
      ahead.begin = 0;
      ahead.end = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR || caught_signal() != 0) return errno;
  }
}

EntryStatus entry_status(const struct stat& info) {
  EntryStatus status;
  if (S_ISREG(info.st_mode)) {
    status.kind = EntryKind::regular;
  } else if (S_ISDIR(info.st_mode)) {
    status.kind = EntryKind::directory;
  } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    status.kind = EntryKind::device;
  }
  status.writable = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  status.identity = {static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
  status.size = static_cast<std::int64_t>(info.st_size);
  return status;
}

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::read:
      return O_RDONLY;
    case OpenMode::write:
      return O_WRONLY;
    case OpenMode::read_write:
      return O_RDWR;
    case OpenMode::truncate_write:
      return O_WRONLY;  // emptied once it is held
    case OpenMode::create_write:
      return O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::create_read_write:
      return O_RDWR | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

// A read in place that must read the next block ahead first, or finds no
// read-ahead for the handle.
OSPLOTM_NOINLINE HostError read_block_in_place(int handle, std::size_t count, const char*& bytes,
                                               std::size_t& got) {
  got = 0;
  bytes = nullptr;
  ReadAhead* const ahead = read_ahead_of(handle);
  if (ahead == nullptr) return EBADF;
  if (const HostError failure = fill_when_empty(handle, *ahead)) return failure;
  got = std::min(count, ahead->end - ahead->begin);
  bytes = ahead->block.get() + ahead->begin;
  ahead->begin += got;
  return 0;
}

}  // namespace

// C: is the only drive: the host's root "/", with the working directory as
// its current directory.
char PosixFileSystem::current_drive() {
  return 'C';
}

bool PosixFileSystem::drive_exists(char drive) {
  return drive == 'C';
}

HostError PosixFileSystem::current_directory(char drive, HostDirectory& directory) {
  if (drive != 'C') return ENODEV;
  std::string buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
  directory.path.assign(buffer.c_str());
  // Linux reports an unreachable working directory as "(unreachable)/...".
  if (directory.path.empty() || directory.path.front() != '/') return ENOENT;
  directory.names.clear();
  std::string_view rest(directory.path);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    if (!name.empty()) directory.names.emplace_back(name);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return 0;
}

std::string PosixFileSystem::root_path(char) {
  return "/";
}

std::string PosixFileSystem::entry_path(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

HostError PosixFileSystem::list_directory(const std::string& directory,
                                          std::vector<std::string>& names) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return errno;
  names.clear();
  HostError failure = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      failure = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  return failure;
}

HostError PosixFileSystem::status(const std::string& path, EntryStatus& status) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return errno;
  status = entry_status(info);
  return 0;
}

namespace {

// Empties the file of `descriptor` if it is an ordinary one, as O_TRUNC
// would: a device or a FIFO is left as it is.
HostError empty_file(int descriptor) {
  struct stat info;
  if (::fstat(descriptor, &info) != 0) return errno;
  if (S_ISREG(info.st_mode) && ::ftruncate(descriptor, 0) != 0) return errno;
  return 0;
}

// The file held as DOS shares it (shared for reading, alone for writing),
// and only then emptied, so that an open refused for sharing changes
// nothing; the descriptor is closed again when either fails.
HostError share_and_prepare(int descriptor, OpenMode mode) {
  HostError failure =
      hold_file(descriptor, mode == OpenMode::read ? Sharing::shared : Sharing::exclusive);
  if (failure == 0 && mode == OpenMode::truncate_write) failure = empty_file(descriptor);
  if (failure != 0) ::close(descriptor);
  return failure;
}

}  // namespace

HostError PosixFileSystem::open(const std::string& path, OpenMode mode, int& handle) {
  // An open that waits (a FIFO with no reader yet) is cut short by a stop
  // and goes on after it; an end signal gives up on it.
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), open_flags(mode) | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR && caught_signal() == 0);
  if (descriptor < 0) return errno;
  if (const HostError failure = share_and_prepare(descriptor, mode)) return failure;
  if (mode == OpenMode::read) {
    try {
      read_ahead[descriptor].block.reset(new char[read_ahead_size]);
    } catch (const std::bad_alloc&) {
      forget_read_ahead(descriptor);
      ::close(descriptor);
      return ENOMEM;
    }
  }
  handle = descriptor;
  return 0;
}

HostError PosixFileSystem::file_status(int handle, EntryStatus& status) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return errno;
  status = entry_status(info);
  return 0;
}

HostError PosixFileSystem::read(int handle, char* into, std::size_t count, std::size_t& got) {
  got = 0;
  if (read_ahead_of(handle) == nullptr) {
    for (;;) {
      const ssize_t n = ::read(handle, into, count);
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return 0;
      }
      if (errno != EINTR || caught_signal() != 0) return errno;
    }
  }
  const char* bytes = nullptr;
  const HostError failure = read_in_place(handle, count, bytes, got);
  if (got > 0) std::memcpy(into, bytes, got);
  return failure;
}

HostError PosixFileSystem::read_in_place(int handle, std::size_t count, const char*& bytes,
                                         std::size_t& got) {
  ReadAhead* const ahead = handle == last_reader ? last_read_ahead : read_ahead_of(handle);
  if (ahead == nullptr || ahead->begin == ahead->end)
    return read_block_in_place(handle, count, bytes, got);
  got = std::min(count, ahead->end - ahead->begin);
  bytes = ahead->block.get() + ahead->begin;
  ahead->begin += got;
  return 0;
}

HostError PosixFileSystem::write(int handle, const char* bytes, std::size_t count,
                                 std::size_t& taken) {
  taken = 0;
  while (taken < count) {
    const ssize_t n = ::write(handle, bytes + taken, count - taken);
    if (n < 0) {
      if (errno == EINTR && caught_signal() == 0) continue;
      return errno;
    }
    if (n == 0) break;
    taken += static_cast<std::size_t>(n);
  }
  return 0;
}

HostError PosixFileSystem::write_gathered(int handle, std::span<const char> first,
                                          std::span<const char> second, std::size_t& taken) {
  taken = 0;
  const std::size_t count = first.size() + second.size();
  while (taken < count) {
    // What is still to go of each part.
    iovec parts[2];
    int part_count = 0;
    if (taken < first.size()) {
      parts[part_count++] = {const_cast<char*>(first.data() + taken), first.size() - taken};
    }
    const std::size_t second_taken = taken > first.size() ? taken - first.size() : 0;
    if (second_taken < second.size()) {
      parts[part_count++] = {const_cast<char*>(second.data() + second_taken),
                             second.size() - second_taken};
    }
    const ssize_t n = ::writev(handle, parts, part_count);
    if (n < 0) {
      if (errno == EINTR && caught_signal() == 0) continue;
      return errno;
    }
    if (n == 0) break;
    taken += static_cast<std::size_t>(n);
  }
  return 0;
}

HostError PosixFileSystem::seek(int handle, std::int64_t position) {
  if (ReadAhead* const ahead = read_ahead_of(handle)) ahead->begin = ahead->end = 0;
  if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) return errno;
  return 0;
}

HostError PosixFileSystem::close(int handle) {
  forget_read_ahead(handle);
  // The descriptor is released even when close reports a failure, so it is
  // never closed twice.
  return ::close(handle) == 0 ? 0 : errno;
}

HostError PosixFileSystem::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace osplotm::platform
