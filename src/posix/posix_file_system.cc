// The file system of the host, through POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/host.h"
#include "platform/signals.h"
#include "posix/posix_file_lock.h"

namespace osplotm::platform {

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  char current_drive() override;
  bool drive_exists(char drive) override;
  HostError current_directory(char drive, std::string& path) override;
  std::string root_path(char drive) override;
  std::string entry_path(const std::string& directory, std::string_view name) override;
  HostError list_directory(const std::string& directory, std::vector<std::string>& names) override;
  HostError status(const std::string& path, EntryStatus& status) override;
  HostError open(const std::string& path, OpenMode mode, int& handle) override;
  HostError can_open(const std::string& path, OpenMode mode) override;
  HostError file_status(int handle, EntryStatus& status) override;
  HostError read(int handle, char* into, std::size_t count, std::size_t& got) override;
  HostError write(int handle, const char* bytes, std::size_t count, std::size_t& taken) override;
  HostError write_gathered(int handle, std::span<const char> first, std::span<const char> second,
                           std::size_t& taken) override;
  HostError seek(int handle, std::int64_t position) override;
  HostError close(int handle) override;
  HostError remove(const std::string& path) override;
  HostError truncate(int handle, std::int64_t length) override;
  HostError can_remove(const std::string& path) override;
};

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

}  // namespace

// C: is the only drive: the host's root "/", with the working directory as
// its current directory.
char PosixFileSystem::current_drive() {
  return 'C';
}

bool PosixFileSystem::drive_exists(char drive) {
  return drive == 'C';
}

HostError PosixFileSystem::current_directory(char drive, std::string& path) {
  if (drive != 'C') return ENODEV;
  std::string buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
  // Linux reports an unreachable working directory as "(unreachable)/...".
  if (buffer.front() != '/') return ENOENT;
  path.assign(buffer.c_str());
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
  handle = descriptor;
  return 0;
}

namespace {

int access_wanted(OpenMode mode) {
  switch (mode) {
    case OpenMode::read:
      return R_OK;
    case OpenMode::read_write:
    case OpenMode::create_read_write:
      return R_OK | W_OK;
    default:
      return W_OK;
  }
}

// Whether this process may, by its effective ids and groups and the access
// lists: the kernel's own answer.
HostError access_error(const std::string& path, int wanted) {
  return ::faccessat(AT_FDCWD, path.c_str(), wanted, AT_EACCESS) == 0 ? 0 : errno;
}

// Whether another open file holds the ordinary file as `wanted` would
// conflict with (another run's channel); looked at through a descriptor for
// reading alone, which holds nothing. A file this process cannot read is
// left to the open.
HostError held_against(const std::string& path, OpenMode mode) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return 0;
  const HostError conflict =
      held_elsewhere(descriptor, mode == OpenMode::read ? Sharing::shared : Sharing::exclusive);
  ::close(descriptor);
  return conflict;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

HostError PosixFileSystem::can_open(const std::string& path, OpenMode mode) {
  struct stat info;
  if (mode == OpenMode::create_write || mode == OpenMode::create_read_write) {
    // O_EXCL: a name that is taken, if only by a link to nothing, is no
    // new file.
    if (::lstat(path.c_str(), &info) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return access_error(directory_of(path), W_OK | X_OK);
  }
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode) && mode != OpenMode::read) return EISDIR;
  if (const HostError refused = access_error(path, access_wanted(mode))) return refused;
  // Only an ordinary file is opened to be asked: opening a FIFO or a
  // device may do something.
  return S_ISREG(info.st_mode) ? held_against(path, mode) : 0;
}

HostError PosixFileSystem::file_status(int handle, EntryStatus& status) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return errno;
  status = entry_status(info);
  return 0;
}

HostError PosixFileSystem::read(int handle, char* into, std::size_t count, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(handle, into, count);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR || caught_signal() != 0) return errno;
  }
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
  if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) return errno;
  return 0;
}

HostError PosixFileSystem::close(int handle) {
  // The descriptor is released even when close reports a failure, so it is
  // never closed twice.
  return ::close(handle) == 0 ? 0 : errno;
}

HostError PosixFileSystem::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

HostError PosixFileSystem::truncate(int handle, std::int64_t length) {
  int result;
  do {
    result = ::ftruncate(handle, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// unlink's own rules: the entry there and no directory, the directory
// writable and searchable for this process, and in a sticky directory the
// file or the directory its own.
HostError PosixFileSystem::can_remove(const std::string& path) {
  struct stat file;
  if (::lstat(path.c_str(), &file) != 0) return errno;
  if (S_ISDIR(file.st_mode)) return EISDIR;
  const std::string directory = directory_of(path);
  if (const HostError refused = access_error(directory, W_OK | X_OK)) return refused;
  struct stat folder;
  if (::stat(directory.c_str(), &folder) != 0) return errno;
  const uid_t user = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && user != 0 && file.st_uid != user &&
      folder.st_uid != user) {
    return EPERM;
  }
  return 0;
}

std::unique_ptr<FileSystem> new_host_file_system() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace osplotm::platform
