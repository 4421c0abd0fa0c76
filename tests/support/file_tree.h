// The files of a run directory as a map from relative path to bytes, so a
// test can compare everything that is there with everything that should be.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/scratch_dir.h"

namespace osplotm::test {

// Relative path -> bytes; a path that ends in "/" is a directory (no bytes).
using FileTree = std::map<std::string, std::string>;

inline FileTree read_tree(const std::filesystem::path& root) {
  FileTree tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      tree[relative + "/"] = "";
    } else {
      tree[relative] = read_file(entry.path());
    }
  }
  return tree;
}

inline void write_tree(const std::filesystem::path& root, const FileTree& tree) {
  for (const auto& [relative, bytes] : tree) {
    if (relative.ends_with("/")) {
      std::filesystem::create_directories(root / relative);
    } else {
      std::filesystem::create_directories((root / relative).parent_path());
      write_file(root / relative, bytes);
    }
  }
}

inline void make_read_only(const std::filesystem::path& file) {
  if (::chmod(file.c_str(), 0444) != 0) throw std::runtime_error("chmod failed");
}

}  // namespace osplotm::test
