// A file system held in memory for the fuzz targets: a working directory, a
// few directories and files, and reads that may hand out fewer bytes than
// asked for, as a host may. Fast enough for a million runs a minute, and
// nothing on the disk changes.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace osplotm::fuzzing {

// Keeps a whole tree as a flat map from full path to entry, where a flag marks directories and
// kinship is found by comparing path text. Open handles sit in a second map that holds a path and
// a position; reads, writes and truncations look the entry up again by that path, so two handles
// on one file share its bytes but not their positions. A test first fills the tree with
// add_directory and add_file, then uses the FileSystem calls, which answer 0 or an errno value.
class MemoryFileSystem : public platform::FileSystem {
 public:
  explicit MemoryFileSystem(std::string working_directory)
      : working_directory_(std::move(working_directory)) {
    add_directory(working_directory_);
  }

  // Every directory on the way is made too.
  void add_directory(const std::string& path) {
    // The path must be absolute. Starting at 1 makes the first turn cut out "/" itself; later
    // turns stop at each following slash. For "/work/OUT/OLD" the loop makes "/", "/work" and
    // "/work/OUT", and the line after it makes the full path.
    for (std::size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
      entry(path.substr(0, slash == 1 ? 1 : slash)).directory = true;
    }
    entry(path).directory = true;
  }
  // Replaces the bytes of a file that is already there, which keeps its inode. Directories on the
  // way are not made, so add them first, or listing the parent gives ENOENT.
  void add_file(const std::string& path, std::string bytes) {
    Entry& entry = this->entry(path);
    entry.directory = false;
    entry.bytes = std::move(bytes);
  }
  // Each read hands out at most this many bytes (0: as many as asked for).
  void limit_reads(std::size_t most) { read_limit_ = most; }
  // The working directory cannot be learned (it was removed, say).
  void lose_working_directory() { working_directory_lost_ = true; }

  char current_drive() override { return 'C'; }
  bool drive_exists(char drive) override { return drive == 'C'; }
  platform::HostError current_directory(char, std::string& path) override {
    if (working_directory_lost_) return ENOENT;
    path = working_directory_;
    return 0;
  }
  std::string root_path(char) override { return "/"; }
  std::string entry_path(const std::string& directory, std::string_view name) override {
    // The root already ends in a slash. Adding another would give "//OUT", which matches no key in
    // the map.
    return (directory == "/" ? directory : directory + "/") + std::string(name);
  }

  platform::HostError list_directory(const std::string& directory,
                                     std::vector<std::string>& names) override {
    const auto found = entries_.find(directory);
    if (found == entries_.end()) return ENOENT;
    if (!found->second.directory) return ENOTDIR;
    // Cleared only after both checks, so a failed call leaves the caller's list as it was.
    names.clear();
    const std::string prefix = directory == "/" ? "/" : directory + "/";
    for (const auto& [path, entry] : entries_) {
      // Takes direct children only: the path must be longer than the prefix, start with it and
      // have no slash after it. With the prefix "/work/", "/work/OUT" gives "OUT", while
      // "/work/OUT/OLD" is left out. The length test also keeps "/" from listing itself.
      if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
          path.find('/', prefix.size()) == std::string::npos) {
        names.push_back(path.substr(prefix.size()));
      }
    }
    return 0;
  }

  platform::HostError status(const std::string& path, platform::EntryStatus& status) override {
    const auto found = entries_.find(path);
    // As on a host, a path that runs through a regular file gives ENOTDIR, and one that is merely
    // absent gives ENOENT.
    if (found == entries_.end()) return parent_is_file(path) ? ENOTDIR : ENOENT;
    status = status_of(found);
    return 0;
  }

  platform::HostError open(const std::string& path, platform::OpenMode mode, int& handle) override {
    using platform::OpenMode;
    auto found = entries_.find(path);
    const bool creates = mode == OpenMode::create_write || mode == OpenMode::create_read_write;
    if (creates) {
      if (found != entries_.end()) return EEXIST;
      // Goes through entry() so that the new file gets its inode; the second find then picks up
      // the iterator used below.
      entry(path);
      found = entries_.find(path);
    } else if (found == entries_.end()) {
      return ENOENT;
    }
    if (found->second.directory) return EISDIR;
    if (mode == OpenMode::truncate_write) found->second.bytes.clear();
    // Numbers only go up and are not used again after a close, so a stale handle gives EBADF
    // instead of reaching another file.
    handle = next_handle_++;
    open_[handle] = OpenFile{path, 0};
    return 0;
  }

  // As open would answer: every file may be read and written.
  platform::HostError can_open(const std::string& path, platform::OpenMode mode) override {
    using platform::OpenMode;
    const auto found = entries_.find(path);
    // Creating needs the name to be free and its parent to be a directory. The parent is the text
    // before the last slash, except that "/A" has its only slash at 0 and so needs "/" spelled
    // out.
    if (mode == OpenMode::create_write || mode == OpenMode::create_read_write) {
      if (found != entries_.end()) return EEXIST;
      const auto slash = path.rfind('/');
      const auto directory = entries_.find(slash == 0 ? "/" : path.substr(0, slash));
      if (directory == entries_.end()) return ENOENT;
      return directory->second.directory ? 0 : ENOTDIR;
    }
    if (found == entries_.end()) return ENOENT;
    return found->second.directory ? EISDIR : 0;
  }

  platform::HostError file_status(int handle, platform::EntryStatus& status) override {
    const auto file = open_.find(handle);
    if (file == open_.end()) return EBADF;
    status = status_of(entries_.find(file->second.path));
    return 0;
  }

  platform::HostError read(int handle, char* into, std::size_t count, std::size_t& got) override {
    // Set before the handle is checked, so a failed read reports 0 bytes.
    got = 0;
    const auto file = open_.find(handle);
    if (file == open_.end()) return EBADF;
    const std::string& bytes = entries_[file->second.path].bytes;
    if (read_limit_ != 0) count = std::min(count, read_limit_);
    // A position past the end is brought back to the end. Without this the subtraction below would
    // wrap round; with it, such a read succeeds with 0 bytes.
    const std::size_t at = std::min<std::size_t>(file->second.position, bytes.size());
    got = std::min(count, bytes.size() - at);
    std::memcpy(into, bytes.data() + at, got);
    file->second.position = at + got;
    return 0;
  }

  platform::HostError write(int handle, const char* bytes, std::size_t count,
                            std::size_t& taken) override {
    taken = 0;
    const auto file = open_.find(handle);
    if (file == open_.end()) return EBADF;
    std::string& content = entries_[file->second.path].bytes;
    const std::size_t at = file->second.position;
    // Grows the content only when the write runs past its end, filling any gap after a seek with
    // zero bytes. A write that ends earlier leaves the tail in place. All of count is taken; there
    // are no short writes here.
    if (content.size() < at + count) content.resize(at + count);
    std::memcpy(content.data() + at, bytes, count);
    file->second.position = at + count;
    taken = count;
    return 0;
  }

  platform::HostError write_gathered(int handle, std::span<const char> first,
                                     std::span<const char> second, std::size_t& taken) override {
    // write sets its count afresh, so the second part needs a counter of its own. If the second
    // part fails, taken still tells how much of the first went in.
    std::size_t second_taken = 0;
    const platform::HostError failure = write(handle, first.data(), first.size(), taken);
    if (failure != 0) return failure;
    const platform::HostError second_failure =
        write(handle, second.data(), second.size(), second_taken);
    taken += second_taken;
    return second_failure;
  }

  platform::HostError seek(int handle, std::int64_t position) override {
    const auto file = open_.find(handle);
    if (file == open_.end()) return EBADF;
    // The content is not touched here: after a seek past the end, it grows only at the next write.
    file->second.position = static_cast<std::size_t>(position);
    return 0;
  }

  platform::HostError close(int handle) override { return open_.erase(handle) == 1 ? 0 : EBADF; }

  platform::HostError remove(const std::string& path) override {
    const auto found = entries_.find(path);
    if (found == entries_.end()) return ENOENT;
    if (found->second.directory) return EISDIR;
    entries_.erase(found);
    return 0;
  }

  platform::HostError truncate(int handle, std::int64_t length) override {
    const auto file = open_.find(handle);
    if (file == open_.end()) return EBADF;
    std::string& content = entries_[file->second.path].bytes;
    // Can only shorten: a length beyond the content is refused, not padded. The handle's position
    // stays where it was, even if that is now past the end.
    if (length < 0 || static_cast<std::size_t>(length) > content.size()) return EINVAL;
    content.resize(static_cast<std::size_t>(length));
    return 0;
  }

  platform::HostError can_remove(const std::string& path) override {
    const auto found = entries_.find(path);
    if (found == entries_.end()) return ENOENT;
    return found->second.directory ? EISDIR : 0;
  }

  int open_handles() const { return static_cast<int>(open_.size()); }

 private:
  struct Entry {
    bool directory = false;
    std::string bytes;
    std::uint64_t inode = 0;
  };
  // Holds the path and not the entry, so each use finds the file by name again.
  struct OpenFile {
    std::string path;
    std::size_t position;
  };

  platform::EntryStatus status_of(std::map<std::string, Entry>::const_iterator entry) const {
    platform::EntryStatus status;
    status.kind =
        entry->second.directory ? platform::EntryKind::directory : platform::EntryKind::regular;
    // No entry is read-only, which agrees with can_open.
    status.writable = true;
    // The first part is the same for all entries, so the inode alone tells them apart.
    status.identity = {1, entry->second.inode};
    status.size = static_cast<std::int64_t>(entry->second.bytes.size());
    return status;
  }

  // The entry of this path, made when there is none.
  Entry& entry(const std::string& path) {
    Entry& found = entries_[path];
    // An inode of 0 marks an entry just made by the map lookup. Numbers start at 1 and are not
    // given out twice, so a file removed and made again has a new identity.
    if (found.inode == 0) found.inode = ++last_inode_;
    return found;
  }

  bool parent_is_file(const std::string& path) const {
    // Starts past the leading slash and tests each shorter path on the way, but not the full path.
    // For "/work/GRAPHS.BBS/X" it looks up "/work", then "/work/GRAPHS.BBS", which is a file, and
    // answers true.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      const auto found = entries_.find(path.substr(0, slash));
      if (found != entries_.end() && !found->second.directory) return true;
    }
    return false;
  }

  std::string working_directory_;
  bool working_directory_lost_ = false;
  // Keys are absolute paths without a trailing slash, save for "/" itself; the lookups match them
  // exactly.
  std::map<std::string, Entry> entries_;
  std::map<int, OpenFile> open_;
  int next_handle_ = 3;
  std::uint64_t last_inode_ = 0;
  std::size_t read_limit_ = 0;
};

}  // namespace osplotm::fuzzing
