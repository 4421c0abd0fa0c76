// The host's file system as the run-time sees it: drives with a current
// directory each, and plain files and directories named by host paths,
// opened, read, written and removed. Every call reports the host's failure
// as the host's own error code, 0 for success; host_errors.h tells what a
// failure means to the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace osplotm::platform {

// The host's error code (errno on POSIX hosts); 0 when the call succeeded.
using HostError = int;

enum class EntryKind { regular, directory, device, other };

// What tells two names of one file apart from two files: the volume that
// holds the file and the file's number on it.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct EntryStatus {
  EntryKind kind = EntryKind::other;
  bool writable = false;  // the file is not read-only
  FileIdentity identity;
  std::int64_t size = 0;
};

enum class OpenMode {
  read,               // an existing file, for reading only
  write,              // an existing file, for writing only
  read_write,         // an existing file, for reading and writing
  truncate_write,     // an existing file, emptied, for writing only
  create_write,       // a new file, for writing only
  create_read_write,  // a new file, for reading and writing
};

// The seam to the host: each call is one that only the host can make, and
// reports the host's failure as its own code (0 for success).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The current drive's upper-case letter.
  virtual char current_drive() = 0;
  // Whether the drive of this upper-case letter exists.
  virtual bool drive_exists(char drive) = 0;
  // The host path of a drive's current directory; fails for a drive that
  // does not exist or a directory the host cannot tell (removed, say).
  virtual HostError current_directory(char drive, std::string& path) = 0;
  // The host path of a drive's root directory; it ends in the host's
  // separator ("/", or "C:\" on Windows), which joins the names below it.
  virtual std::string root_path(char drive) = 0;
  // The host path of the entry `name` in the host directory `directory`.
  virtual std::string entry_path(const std::string& directory, std::string_view name) = 0;

  // The names in a directory, "." and ".." left out, in no particular order;
  // fails for a missing or unreadable directory.
  virtual HostError list_directory(const std::string& directory,
                                   std::vector<std::string>& names) = 0;
  // What a path names, symbolic links followed; fails when it names nothing
  // or cannot be reached.
  virtual HostError status(const std::string& path, EntryStatus& status) = 0;

  // A handle to the file, held as DOS shares it until it is closed: for
  // reading, with other readers; for writing, alone. A file that another
  // open file holds in a way that conflicts is refused at once and left
  // unchanged (truncate_write empties a file only once it holds it), with
  // the host's code for a sharing violation (70 "Permission denied").
  virtual HostError open(const std::string& path, OpenMode mode, int& handle) = 0;
  // What open(path, mode) would answer now for this process (its effective
  // user and groups, the file's access lists, the sharing of the files
  // other programs hold), asked without opening, creating, emptying or
  // holding anything: 0 when it would succeed, else the code it would fail
  // with. For a file to be created: nothing of that name is there, not even
  // a link to nothing, and the directory takes a new entry. What the host
  // tells only by writing (a full disk, a file-size limit) is not asked.
  virtual HostError can_open(const std::string& path, OpenMode mode) = 0;
  // What the open file is, its size counted now.
  virtual HostError file_status(int handle, EntryStatus& status) = 0;
  // Up to `count` bytes from the file position into `into`; `got` 0 at the
  // end of the file; fails for a failing drive or a handle not open for
  // reading (`got` 0).
  virtual HostError read(int handle, char* into, std::size_t count, std::size_t& got) = 0;
  // `count` bytes at the file position; `taken` below `count` without an
  // error means the file took no more (a full disk).
  virtual HostError write(int handle, const char* bytes, std::size_t count, std::size_t& taken) = 0;
  // The bytes of `first`, then those of `second`, in one write where the
  // host gathers them; `taken` is counted over both, as for write.
  virtual HostError write_gathered(int handle, std::span<const char> first,
                                   std::span<const char> second, std::size_t& taken) = 0;
  // Moves the file position to `position` bytes from the start.
  virtual HostError seek(int handle, std::int64_t position) = 0;
  // The handle is gone afterwards, whatever the result; a failure is the
  // host's last write-out failing.
  virtual HostError close(int handle) = 0;

  // Cuts the open file to `length` bytes (it must not be longer); the file
  // position stays where it is.
  virtual HostError truncate(int handle, std::int64_t length) = 0;

  // Removes a file; fails for a directory, a missing file, or one the host
  // will not let go (held open, on Windows).
  virtual HostError remove(const std::string& path) = 0;
  // What remove(path) would answer now for this process, with nothing
  // removed: the file there, the directory letting this user take an entry
  // out, and on Windows no program holding the file against it.
  virtual HostError can_remove(const std::string& path) = 0;
};

// The program-wide file system: the host's unless a test installed another.
FileSystem& file_system();
void set_file_system(FileSystem* replacement);  // nullptr restores the host's

}  // namespace osplotm::platform
