// A file system that passes every call on to another one. A test double
// derives from it and overrides only the calls it changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace osplotm::platform {

// Hands each call, arguments unchanged, to the method of the same name on the wrapped file system
// and returns that method's answer as it stands. The wrapper holds nothing but a reference, so
// handles, positions and errors are the inner system's own. A derived class overrides the calls it
// wants to alter and passes the rest of its work on through inner() or the base class method.
class ForwardingFileSystem : public FileSystem {
 public:
  // Only a reference is kept, so the wrapped file system must outlive this object.
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  char current_drive() override { return inner_.current_drive(); }
  bool drive_exists(char drive) override { return inner_.drive_exists(drive); }
  HostError current_directory(char drive, std::string& path) override {
    return inner_.current_directory(drive, path);
  }
  std::string root_path(char drive) override { return inner_.root_path(drive); }
  std::string entry_path(const std::string& directory, std::string_view name) override {
    return inner_.entry_path(directory, name);
  }
  HostError list_directory(const std::string& directory, std::vector<std::string>& names) override {
    return inner_.list_directory(directory, names);
  }
  HostError status(const std::string& path, EntryStatus& status) override {
    return inner_.status(path, status);
  }
  HostError open(const std::string& path, OpenMode mode, int& handle) override {
    return inner_.open(path, mode, handle);
  }
  HostError can_open(const std::string& path, OpenMode mode) override {
    return inner_.can_open(path, mode);
  }
  HostError file_status(int handle, EntryStatus& status) override {
    return inner_.file_status(handle, status);
  }
  HostError read(int handle, char* into, std::size_t count, std::size_t& got) override {
    return inner_.read(handle, into, count, got);
  }
  HostError write(int handle, const char* bytes, std::size_t count, std::size_t& taken) override {
    return inner_.write(handle, bytes, count, taken);
  }
  // Goes straight to the inner gathered write and not through this class's write. A derived class
  // that overrides only write therefore does not see gathered writes; it has to override both to
  // meet them all.
  HostError write_gathered(int handle, std::span<const char> first, std::span<const char> second,
                           std::size_t& taken) override {
    return inner_.write_gathered(handle, first, second, taken);
  }
  HostError seek(int handle, std::int64_t position) override {
    return inner_.seek(handle, position);
  }
  HostError close(int handle) override { return inner_.close(handle); }
  HostError remove(const std::string& path) override { return inner_.remove(path); }
  HostError can_remove(const std::string& path) override { return inner_.can_remove(path); }

  HostError truncate(int handle, std::int64_t length) override {
    return inner_.truncate(handle, length);
  }

 protected:
  // Calls made on this reference skip the overrides of the derived class.
  FileSystem& inner() { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace osplotm::platform
