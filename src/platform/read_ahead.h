// The host's file system with reading ahead: a handle opened for reading
// only is read from the host in blocks of block_size, and each read is
// served from its block, so that a channel's 512-byte reads cost few host
// calls. Every other call goes to the host as it is. The one read-ahead of
// every host: host_file_system() is the host's own file system behind it.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "platform/file_system.h"

namespace osplotm::platform {

class ReadAheadFileSystem final : public FileSystem {
 public:
  static constexpr std::size_t block_size = 64 * 1024;

  explicit ReadAheadFileSystem(FileSystem& host) : host_(host) {}

  char current_drive() override { return host_.current_drive(); }
  bool drive_exists(char drive) override { return host_.drive_exists(drive); }
  HostError current_directory(char drive, std::string& path) override {
    return host_.current_directory(drive, path);
  }
  std::string root_path(char drive) override { return host_.root_path(drive); }
  std::string entry_path(const std::string& directory, std::string_view name) override {
    return host_.entry_path(directory, name);
  }
  HostError list_directory(const std::string& directory, std::vector<std::string>& names) override {
    return host_.list_directory(directory, names);
  }
  HostError status(const std::string& path, EntryStatus& status) override {
    return host_.status(path, status);
  }
  // A handle for reading gets its block first: with no memory for it,
  // std::bad_alloc, and nothing is opened.
  HostError open(const std::string& path, OpenMode mode, int& handle) override;
  HostError can_open(const std::string& path, OpenMode mode) override {
    return host_.can_open(path, mode);
  }
  HostError file_status(int handle, EntryStatus& status) override {
    return host_.file_status(handle, status);
  }
  // From the handle's block, which is read again once it is handed out; a
  // failing host read is reported when the block runs dry, at the read that
  // needs it.
  HostError read(int handle, char* into, std::size_t count, std::size_t& got) override;
  HostError write(int handle, const char* bytes, std::size_t count, std::size_t& taken) override {
    return host_.write(handle, bytes, count, taken);
  }
  HostError write_gathered(int handle, std::span<const char> first, std::span<const char> second,
                           std::size_t& taken) override {
    return host_.write_gathered(handle, first, second, taken);
  }
  // What was read ahead is dropped.
  HostError seek(int handle, std::int64_t position) override;
  HostError close(int handle) override;
  HostError remove(const std::string& path) override { return host_.remove(path); }
  HostError can_remove(const std::string& path) override { return host_.can_remove(path); }

  HostError truncate(int handle, std::int64_t length) override {
    return host_.truncate(handle, length);
  }

 private:
  // Bytes read from the host but not yet handed out: bytes[begin, end).
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  // The block of a handle open for reading only; nullptr for the others.
  Block* block_of(int handle);

  FileSystem& host_;
  std::unordered_map<int, Block> blocks_;
  // The handle read last and its block: a channel reads one handle block
  // after block, and the entries of the map stay where they are until erased.
  int last_handle_ = -1;
  Block* last_block_ = nullptr;
};

}  // namespace osplotm::platform
