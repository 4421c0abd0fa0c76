// A file system for tests that passes every call on to another one, counts
// the calls, and makes one chosen call fail with a chosen host error (or one
// write take fewer bytes than given) after a number of calls that succeed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "doubles/forwarding_file_system.h"
#include "platform/file_system.h"

namespace osplotm::platform {

enum class FileSystemCall {
  current_directory,
  list_directory,
  status,
  open,
  can_open,
  file_status,
  read,
  write,
  seek,
  close,
  remove,
  truncate,
  can_remove,
};
// How many kinds of call there are.
inline constexpr std::size_t file_system_calls = 13;

class FaultyFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  // The next `call` after `after` more calls of it fails with `host_error`,
  // once. A failing close still closes the inner handle; any other failing
  // call is not passed on.
  void fail(FileSystemCall call, HostError host_error, int after = 0);
  // The next write after `after` more writes passes on only `taken` bytes
  // and reports just those taken, once. A gathered write counts as a write.
  void shorten_write(std::size_t taken, int after = 0);
  // Whether the fault was met.
  bool fault_met() const { return met_; }

  int calls(FileSystemCall call) const { return calls_[static_cast<std::size_t>(call)]; }
  // The largest count any read asked for, and the bytes all reads gave.
  std::size_t largest_read() const { return largest_read_; }
  std::uint64_t bytes_read() const { return bytes_read_; }

  HostError current_directory(char drive, std::string& path) override;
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

 private:
  struct Fault {
    FileSystemCall call;
    HostError host_error;  // 0 for a short write
    std::size_t taken;     // a short write's count
    int calls_before;      // calls still to pass untouched
  };

  // Counts the call; the fault when this call is the one to fail.
  std::optional<Fault> due(FileSystemCall call);

  std::optional<Fault> fault_;
  bool met_ = false;
  std::array<int, file_system_calls> calls_{};
  std::size_t largest_read_ = 0;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace osplotm::platform
