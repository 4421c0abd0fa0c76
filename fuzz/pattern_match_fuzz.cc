// The directory-pattern matcher over arbitrary patterns and directories.
// The input's first line is a pattern, every further line a name in a
// directory (a name ending in "/" is a subdirectory). Checked:
// - matches_pattern agrees with the find-first rules, worked out here
//   character by character, for the pattern against every DOS name;
// - find_first gives the first ordinary file, in byte order of the names,
//   whose upper-cased name is a DOS name that the pattern matches, or ""; a
//   name without wildcards gives the one host file it means (the name as
//   written, else its first case variant) if that is an ordinary file;
// - remove_file removes exactly the files the search could give, and raises
//   53 when there is none.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_time_error.h"
#include "common/text.h"
#include "doubles/memory_file_system.h"
#include "files/directory_search.h"
#include "files/paths.h"

namespace {

using osplotm::RunTimeError;

[[noreturn]] void fail(const char* what, std::string_view pattern, std::string_view name) {
  std::fprintf(stderr, "pattern_match_fuzz: %s\n  pattern: %.*s\n  name: %.*s\n", what,
               static_cast<int>(pattern.size()), pattern.data(), static_cast<int>(name.size()),
               name.data());
  std::abort();
}

// The base (before the first ".") or the extension (after it).
std::string_view part_of(std::string_view name, bool extension) {
  const auto dot = name.find('.');
  if (!extension) return name.substr(0, dot);
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// Base against base in 8 places, extension against extension in 3, each
// short side filled out with blanks; "?" takes any character, "*" every
// place to the end of its part.
bool find_first_rules_match(std::string_view pattern, std::string_view name) {
  for (const bool extension : {false, true}) {
    const std::string_view wanted = part_of(pattern, extension);
    const std::string_view found = part_of(name, extension);
    const std::size_t places = extension ? 3 : 8;
    for (std::size_t place = 0; place < places; ++place) {
      const char w = place < wanted.size() ? wanted[place] : ' ';
      const char f = place < found.size() ? found[place] : ' ';
      if (w == '*') break;
      if (w != '?' && w != f) return false;
    }
  }
  return true;
}

bool may_stand_in_a_dos_name(char c) {
  return static_cast<unsigned char>(c) >= 0x20 && std::strchr("\"+,:;<=>[]|\\/*?.", c) == nullptr;
}

// 1 to 8 characters, then optionally "." and 1 to 3.
bool is_a_dos_name(std::string_view name) {
  const std::string_view base = part_of(name, false);
  const bool dotted = base.size() < name.size();
  const std::string_view extension = part_of(name, true);
  for (const std::string_view part : {base, extension}) {
    for (const char c : part) {
      if (!may_stand_in_a_dos_name(c)) return false;
    }
  }
  return !base.empty() && base.size() <= 8 && (!dotted || !extension.empty()) &&
         extension.size() <= 3;
}

struct Directory {
  std::set<std::string> files;  // host names, in byte order
  std::set<std::string> subdirectories;
};

// The host name that a name without wildcards means: the name as written
// (without a last "."), else the first in byte order that upper-cases to it;
// a file or a subdirectory; "" for none.
std::string meant_name(const Directory& directory, std::string_view name) {
  if (name.ends_with('.')) name.remove_suffix(1);
  std::set<std::string> all = directory.files;
  all.insert(directory.subdirectories.begin(), directory.subdirectories.end());
  if (all.contains(std::string(name))) return std::string(name);
  for (const std::string& host_name : all) {
    if (osplotm::upper_case(host_name) == name) return host_name;
  }
  return "";
}

// What the search may give: for a name without wildcards, the one file the
// name means when it is an ordinary file; for a pattern, ordinary files, not
// hidden, whose upper-cased names are DOS names that the pattern matches; in
// byte order.
std::vector<std::string> expected_matches(const Directory& directory, std::string_view pattern) {
  std::vector<std::string> matches;
  if (pattern.find_first_of("*?") == std::string_view::npos) {
    const std::string meant = meant_name(directory, pattern);
    if (!meant.empty() && directory.files.contains(meant) && meant.front() != '.' &&
        is_a_dos_name(osplotm::upper_case(meant))) {
      matches.push_back(meant);
    }
    return matches;
  }
  for (const std::string& name : directory.files) {
    const std::string upper = osplotm::upper_case(name);
    if (name.front() != '.' && is_a_dos_name(upper) && find_first_rules_match(pattern, upper)) {
      matches.push_back(name);
    }
  }
  return matches;
}

bool is_host_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first_end = input.find('\n');
  const std::string_view pattern = input.substr(0, first_end);
  Directory directory;
  for (std::size_t at = first_end; at != std::string_view::npos && at < input.size();) {
    const std::size_t end = input.find('\n', at + 1);
    std::string_view name =
        input.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
    at = end;
    const bool subdirectory = !name.empty() && name.back() == '/';
    if (subdirectory) name.remove_suffix(1);
    if (!is_host_name(name)) continue;
    if (directory.files.contains(std::string(name))) continue;
    (subdirectory ? directory.subdirectories : directory.files).emplace(name);
  }

  for (const std::string& name : directory.files) {
    const std::string upper = osplotm::upper_case(name);
    if (is_a_dos_name(upper) &&
        osplotm::matches_pattern(pattern, upper) != find_first_rules_match(pattern, upper)) {
      fail("matches_pattern breaks the find-first rules", pattern, name);
    }
  }

  osplotm::fuzzing::MemoryFileSystem files("/D");
  for (const std::string& name : directory.subdirectories) files.add_directory("/D/" + name);
  for (const std::string& name : directory.files) {
    if (!directory.subdirectories.contains(name)) files.add_file("/D/" + name, "");
  }
  for (const std::string& name : directory.subdirectories) directory.files.erase(name);
  osplotm::platform::set_file_system(&files);

  try {
    // Only a pattern for the directory itself has its matches worked out
    // here; any other still must not crash.
    const osplotm::CanonicalPath full = osplotm::canonical_path(pattern);
    const std::size_t last_separator = full.path.find_last_of("\\/");
    const bool in_the_directory = full.path.substr(0, last_separator + 1) == "C:\\D\\";
    std::string last = full.path.substr(last_separator + 1);
    if (last.empty()) last = "*.*";
    const std::vector<std::string> matches = expected_matches(directory, last);

    const std::string first = osplotm::find_first(pattern);
    if (in_the_directory) {
      const std::string wanted = matches.empty() ? "" : osplotm::upper_case(matches.front());
      if (first != wanted) fail("find_first gives another file", pattern, first);
    }

    int error = 0;
    try {
      osplotm::remove_file(pattern);
    } catch (const RunTimeError& raised) {
      error = raised.number;
    }
    if (in_the_directory && !full.path.ends_with("\\")) {
      if (matches.empty() != (error == osplotm::error::file_not_found)) {
        fail("remove_file raises wrongly", pattern, std::to_string(error));
      }
      for (const std::string& name : directory.files) {
        osplotm::platform::EntryStatus status;
        const bool removed = files.status("/D/" + name, status) != 0;
        const bool matched = std::find(matches.begin(), matches.end(), name) != matches.end();
        if (removed != matched) fail("remove_file removes the wrong files", pattern, name);
      }
    }
  } catch (const RunTimeError& raised) {
    if (raised.number != osplotm::error::bad_file_name &&
        raised.number != osplotm::error::device_unavailable) {
      fail("refused with an unexpected error", pattern, std::to_string(raised.number));
    }
  }
  osplotm::platform::set_file_system(nullptr);
  return 0;
}
