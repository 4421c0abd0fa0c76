// The file system of a Windows host, through the Win32 calls on UTF-16
// names. The drives are Windows' own: those it has, the current one, and
// each drive's current directory. Host paths are CP437 bytes
// ("D:\BBS\GRAPHS.BBS"), converted at each call. Files are shared with
// Windows' share modes: every open, for reading or writing, lets others
// read the file and no one else write it. A reader that shares writing is
// neither kept out nor keeps the run out; another writer, a reader that
// denies writers (of a file the run writes) and another run's open that
// conflicts fail with ERROR_SHARING_VIOLATION and change nothing.
#pragma once

#include <cstddef>

#include "platform/file_system.h"

namespace osplotm::platform {

class WindowsFileSystem : public FileSystem {
 public:
  // A handle opened for reading only is read ahead in blocks of this size,
  // as on the other hosts.
  static constexpr std::size_t read_ahead_size = 64 * 1024;

  char current_drive() override;
  bool drive_exists(char drive) override;
  HostError current_directory(char drive, HostDirectory& directory) override;
  std::string root_path(char drive) override;
  std::string entry_path(const std::string& directory, std::string_view name) override;
  HostError list_directory(const std::string& directory, std::vector<std::string>& names) override;
  HostError status(const std::string& path, EntryStatus& status) override;
  HostError open(const std::string& path, OpenMode mode, int& handle) override;
  HostError file_status(int handle, EntryStatus& status) override;
  HostError read(int handle, char* into, std::size_t count, std::size_t& got) override;
  HostError read_in_place(int handle, std::size_t count, const char*& bytes,
                          std::size_t& got) override;
  HostError write(int handle, const char* bytes, std::size_t count, std::size_t& taken) override;
  // Two writes: Windows gathers only unbuffered, sector-aligned writes.
  HostError write_gathered(int handle, std::span<const char> first, std::span<const char> second,
                           std::size_t& taken) override;
  HostError seek(int handle, std::int64_t position) override;
  HostError close(int handle) override;
  HostError remove(const std::string& path) override;
};

}  // namespace osplotm::platform
