#include "files/directory_search.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "files/dos_drive.h"
#include "files/failure_detail.h"
#include "files/host_failure.h"
#include "platform/host_errors.h"

namespace osplotm {

namespace {

bool is_name_character(char c) {
  const auto code = static_cast<unsigned char>(c);
  // Without the unsigned cast, bytes from 0x80 up could be negative and fail the test. The range
  // test also keeps out the null character, which strchr would find at the end of the list.
  return code >= 0x20 && std::strchr("\"+,:;<=>[]|\\/*?.", c) == nullptr;
}

bool all_name_characters(std::string_view part) {
  for (const char c : part) {
    if (!is_name_character(c)) return false;
  }
  return true;
}

// A base or extension filled out to `width`, "*" turned into "?" to its end.
std::string filled_part(std::string_view part, std::size_t width) {
  std::string filled(width, ' ');
  for (std::size_t i = 0; i < width && i < part.size(); ++i) {
    if (part[i] == '*') {
      std::fill(filled.begin() + static_cast<std::ptrdiff_t>(i), filled.end(), '?');
      break;
    }
    filled[i] = part[i];
  }
  return filled;
}

// "GRAPH?.BBS" gives "GRAPH?  BBS".
std::string eight_plus_three(std::string_view name) {
  // Without a dot the extension is three blanks, so the pattern "*" matches only names that have
  // no extension, while "*.*" matches those with one too.
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return filled_part(base, 8) + filled_part(extension, 3);
}

}  // namespace

bool is_dos_name(std::string_view name) {
  // Splitting at the first dot leaves a second one in the extension, where it is refused: "A.B.C"
  // fails, as does "DATA." with its empty extension.
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !all_name_characters(base)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view extension = name.substr(dot + 1);
  return !extension.empty() && extension.size() <= 3 && all_name_characters(extension);
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
  const std::string wanted = eight_plus_three(pattern);
  const std::string found = eight_plus_three(name);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // "?" also matches a filling blank, so "GRAPH?.BBS" matches "GRAPH.BBS".
    if (wanted[i] != '?' && wanted[i] != found[i]) return false;
  }
  return true;
}

namespace {

// A match for the file of `host_name` in `directory`, if it is an ordinary
// one.
std::optional<SearchMatch> ordinary_file(const std::string& directory, std::string_view host_name,
                                         SearchExtent extent, const Where& where) {
  SearchMatch match{upper_case(host_name), host_path(directory, host_name), {}};
  const platform::HostError failure = platform::file_system().status(match.host_path, match.status);
  if (platform::is_no_such_file(failure)) return std::nullopt;  // a link to nothing
  // An entry that cannot be read (a link to itself, say) is no match of a
  // search that skips them; an end signal still ends the run.
  if (failure != 0 && extent == SearchExtent::all_readable && !platform::interrupted(failure)) {
    return std::nullopt;
  }
  if (failure != 0) raise_host_error(platform::HostOperation::look_up, failure, where);
  if (match.status.kind != platform::EntryKind::regular) return std::nullopt;
  return match;
}

// host_name must not be empty, as its first character is read at once.
bool is_visible_dos_name(std::string_view host_name, std::string_view name) {
  return host_name.front() != '.' && is_dos_name(name);  // a leading "." hides
}

}  // namespace

std::vector<SearchMatch> search_directory(std::string_view full_pattern, SearchExtent extent,
                                          const Where& where) {
  std::vector<SearchMatch> matches;
  const auto last_separator = full_pattern.find_last_of("\\/");
  const std::string_view pattern = full_pattern.substr(last_separator + 1);
  const auto directory = host_directory(full_pattern.substr(0, last_separator + 1), where);
  if (!directory) return matches;

  // A name without wildcards is the one host file that the name means.
  if (pattern.find_first_of("*?") == std::string_view::npos) {
    if (pattern.empty()) return matches;
    const auto entry = find_host_entry(*directory, pattern, where);
    if (entry && entry->status.kind == platform::EntryKind::directory) {
      // Told when the file is missing: the name is a directory's.
      failure_detail().host_path = entry->path;
      failure_detail().missing_is_no_directory = true;
    }
    if (!entry || entry->status.kind != platform::EntryKind::regular) return matches;
    Text name = upper_case(entry->name);
    if (is_visible_dos_name(entry->name, name)) {
      matches.push_back({std::move(name), entry->path, entry->status});
    }
    return matches;
  }

  // A pattern matches every host name it fits, each as its own DOS name;
  // only the names that fit are put in byte order.
  const std::vector<std::string> names = directory_names(*directory, where);
  std::vector<std::string_view> fitting;
  for (const std::string& host_name : names) {
    const Text name = upper_case(host_name);
    if (is_visible_dos_name(host_name, name) && matches_pattern(pattern, name)) {
      fitting.emplace_back(host_name);
    }
  }
  std::sort(fitting.begin(), fitting.end());
  for (const std::string_view host_name : fitting) {
    auto match = ordinary_file(*directory, host_name, extent, where);
    if (!match) continue;
    matches.push_back(std::move(*match));
    if (extent == SearchExtent::first_only) break;
  }
  return matches;
}

}  // namespace osplotm
