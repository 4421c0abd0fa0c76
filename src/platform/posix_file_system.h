// The file system of the host, through POSIX calls.
#pragma once

#include <cstddef>
#include <span>

#include "platform/file_system.h"

namespace osplotm::platform {

class PosixFileSystem : public FileSystem {
 public:
  // A handle opened for reading only is read ahead in blocks of this size,
  // so that small reads cost few system calls. What was read ahead is kept
  // by descriptor for the whole process, so every instance reads alike.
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
  HostError write_gathered(int handle, std::span<const char> first, std::span<const char> second,
                           std::size_t& taken) override;
  HostError seek(int handle, std::int64_t position) override;
  HostError close(int handle) override;
  HostError remove(const std::string& path) override;
};

}  // namespace osplotm::platform
