// The file system of the host, through POSIX calls.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "platform/file_system.h"

namespace osplotm::platform {

class PosixFileSystem : public FileSystem {
 public:
  // A handle opened for reading only is read ahead in blocks of this size,
  // so that small reads cost few system calls.
  static constexpr std::size_t read_ahead_size = 64 * 1024;

  HostError working_directory(std::string& path) override;
  HostError list_directory(const std::string& directory, std::vector<std::string>& names) override;
  HostError status(const std::string& path, EntryStatus& status) override;
  HostError open(const std::string& path, OpenMode mode, int& handle) override;
  HostError file_status(int handle, EntryStatus& status) override;
  HostError read(int handle, char* into, std::size_t count, std::size_t& got) override;
  HostError write(int handle, const char* bytes, std::size_t count, std::size_t& taken) override;
  HostError seek(int handle, std::int64_t position) override;
  HostError close(int handle) override;
  HostError remove(const std::string& path) override;

 private:
  // Bytes read from the file but not yet handed out: block[begin, end).
  struct ReadAhead {
    std::unique_ptr<char[]> block;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  std::unordered_map<int, ReadAhead> read_ahead_;
};

}  // namespace osplotm::platform
