/*
 * Reads a host file whole into a string, and turns a name with * or ? into the sorted paths of the
 * files it matches. Both go through the platform's file system, whose calls answer 0 for success.
 * The matching looks at the last part of the path; the directory before it is taken literally.
 */
#include "show/host_file.h"

#include <algorithm>

namespace osplotm {

bool read_host_file(const std::string& path, std::string& bytes, platform::HostError& failure) {
  constexpr std::size_t read_size = 65536;
  platform::FileSystem& files = platform::file_system();
  int handle = -1;
  failure = files.open(path, platform::OpenMode::read, handle);
  if (failure != 0) return false;
  std::string chunk(read_size, '\0');
  for (;;) {
    std::size_t got = 0;
    failure = files.read(handle, chunk.data(), chunk.size(), got);
    if (failure != 0 || got == 0) break;
    // Appended to what the caller's string already holds; after a failed read the chunks that came
    // before stay in it.
    bytes.append(chunk, 0, got);
  }
  // Closed after a failed read too, whose error is then kept over one from closing.
  const platform::HostError closing = files.close(handle);
  if (failure == 0) failure = closing;
  return failure == 0;
}

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// * any run of characters, ? one; letters without regard to case.
bool matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern.front() == '*') {
    // Skipping 0 characters lets * match nothing, and skipping them all lets it end the pattern.
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (matches(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern.front() != '?' && lower(pattern.front()) != lower(name.front())) return false;
  return matches(pattern.substr(1), name.substr(1));
}

}  // namespace

std::vector<std::string> names_matching(const std::string& argument) {
  const std::size_t separator = argument.find_last_of("/\\");
  // The separator stays with the directory: "a/B*.BBS" gives "a/" and "B*.BBS".
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  const std::string pattern = argument.substr(start);
  if (pattern.find_first_of("*?") == std::string::npos) return {argument};
  const std::string written_directory = argument.substr(0, start);
  std::vector<std::string> names;
  if (platform::file_system().list_directory(written_directory.empty() ? "." : written_directory,
                                             names) != 0) {
    return {};
  }
  std::vector<std::string> matching;
  for (const std::string& name : names) {
    if (!matches(pattern, name)) continue;
    platform::EntryStatus status;
    const std::string path = written_directory + name;
    // Directories are left out; a name whose status cannot be had is kept.
    if (platform::file_system().status(path, status) == 0 &&
        status.kind == platform::EntryKind::directory) {
      continue;
    }
    matching.push_back(path);
  }
  // Sorted here, so the result does not depend on the order of the listing.
  std::sort(matching.begin(), matching.end());
  return matching;
}

}  // namespace osplotm
