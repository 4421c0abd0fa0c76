/*
 * Passes file system calls through to an inner file system, but can make one chosen call fail or a
 * write come up short. A test arms a single fault with a call kind and a count of calls to let
 * through. Each forwarding method first asks `due`, which tallies the call and hands over the
 * fault when its turn comes. The fault is then spent, so later calls reach the inner file system
 * until another is armed.
 */
#include "doubles/faulty_file_system.h"

#include <algorithm>

namespace osplotm::platform {

// Arming replaces any fault still pending, so at most one waits at a time. With `after` at 2, two
// matching calls pass and the third fails.
void FaultyFileSystem::fail(FileSystemCall call, HostError host_error, int after) {
  fault_ = Fault{call, host_error, 0, after};
  met_ = false;
}

// Host error 0 marks this fault as a short write rather than a failure; the write methods branch
// on it.
void FaultyFileSystem::shorten_write(std::size_t taken, int after) {
  fault_ = Fault{FileSystemCall::write, 0, taken, after};
  met_ = false;
}

std::optional<FaultyFileSystem::Fault> FaultyFileSystem::due(FileSystemCall call) {
  // Counted before any fault is considered, so calls that are made to fail are in the tally too.
  ++calls_[static_cast<std::size_t>(call)];
  if (!fault_ || fault_->call != call) return std::nullopt;
  if (fault_->calls_before > 0) {
    --fault_->calls_before;
    return std::nullopt;
  }
  // Copied out first, because the reset destroys the stored fault.
  const Fault fault = *fault_;
  fault_.reset();
  met_ = true;
  return fault;
}

HostError FaultyFileSystem::current_directory(char drive, std::string& path) {
  if (const auto fault = due(FileSystemCall::current_directory)) return fault->host_error;
  return inner().current_directory(drive, path);
}

HostError FaultyFileSystem::list_directory(const std::string& directory,
                                           std::vector<std::string>& names) {
  if (const auto fault = due(FileSystemCall::list_directory)) return fault->host_error;
  return inner().list_directory(directory, names);
}

HostError FaultyFileSystem::status(const std::string& path, EntryStatus& status) {
  if (const auto fault = due(FileSystemCall::status)) return fault->host_error;
  return inner().status(path, status);
}

HostError FaultyFileSystem::open(const std::string& path, OpenMode mode, int& handle) {
  if (const auto fault = due(FileSystemCall::open)) return fault->host_error;
  return inner().open(path, mode, handle);
}

HostError FaultyFileSystem::can_open(const std::string& path, OpenMode mode) {
  if (const auto fault = due(FileSystemCall::can_open)) return fault->host_error;
  return inner().can_open(path, mode);
}

HostError FaultyFileSystem::file_status(int handle, EntryStatus& status) {
  if (const auto fault = due(FileSystemCall::file_status)) return fault->host_error;
  return inner().file_status(handle, status);
}

HostError FaultyFileSystem::read(int handle, char* into, std::size_t count, std::size_t& got) {
  // Records the size asked for, even when the read is then made to fail.
  largest_read_ = std::max(largest_read_, count);
  if (const auto fault = due(FileSystemCall::read)) {
    got = 0;
    return fault->host_error;
  }
  const HostError failure = inner().read(handle, into, count, got);
  bytes_read_ += got;
  return failure;
}

HostError FaultyFileSystem::write(int handle, const char* bytes, std::size_t count,
                                  std::size_t& taken) {
  if (const auto fault = due(FileSystemCall::write)) {
    taken = 0;
    // A short write still reaches the inner file system: with a count of 10 and a limit of 4, 4
    // bytes are passed on.
    if (fault->host_error != 0) return fault->host_error;
    return inner().write(handle, bytes, std::min(count, fault->taken), taken);
  }
  return inner().write(handle, bytes, count, taken);
}

HostError FaultyFileSystem::write_gathered(int handle, std::span<const char> first,
                                           std::span<const char> second, std::size_t& taken) {
  // Shares the `write` kind with plain writes, so both use up the same countdown and tally.
  if (const auto fault = due(FileSystemCall::write)) {
    taken = 0;
    if (fault->host_error != 0) return fault->host_error;
    // Only the first `taken` bytes of the two parts go on.
    const std::size_t from_first = std::min(first.size(), fault->taken);
    // The subtraction cannot wrap, as `from_first` is never above the limit. Parts of 3 and 8
    // bytes with a limit of 5 give 3 and 2.
    const std::size_t from_second = std::min(second.size(), fault->taken - from_first);
    return inner().write_gathered(handle, first.first(from_first), second.first(from_second),
                                  taken);
  }
  return inner().write_gathered(handle, first, second, taken);
}

HostError FaultyFileSystem::seek(int handle, std::int64_t position) {
  if (const auto fault = due(FileSystemCall::seek)) return fault->host_error;
  return inner().seek(handle, position);
}

HostError FaultyFileSystem::close(int handle) {
  const auto fault = due(FileSystemCall::close);
  // The inner close runs even when a fault is due, so the real handle is not left open; the
  // injected error then replaces the inner result.
  const HostError failure = inner().close(handle);
  return fault ? fault->host_error : failure;
}

HostError FaultyFileSystem::remove(const std::string& path) {
  if (const auto fault = due(FileSystemCall::remove)) return fault->host_error;
  return inner().remove(path);
}

HostError FaultyFileSystem::truncate(int handle, std::int64_t length) {
  if (const auto fault = due(FileSystemCall::truncate)) return fault->host_error;
  return inner().truncate(handle, length);
}

HostError FaultyFileSystem::can_remove(const std::string& path) {
  if (const auto fault = due(FileSystemCall::can_remove)) return fault->host_error;
  return inner().can_remove(path);
}

}  // namespace osplotm::platform
