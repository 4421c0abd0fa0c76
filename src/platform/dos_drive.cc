/*
 * Turns DOS names into host paths by walking the host's directories, and the host's working
 * directory into its DOS spelling. host_directory resolves a full directory one component at a
 * time, giving each to find_host_entry, which tries the name as written and then searches the
 * sorted listing for a name that upper-cases to it. A name that matches nothing comes back as
 * nullopt, while other host failures go to raise_host_error.
 */
#include "platform/dos_drive.h"

#include <algorithm>
#include <cerrno>

#include "platform/host_errors.h"
#include "runtime/text.h"

namespace osplotm::platform {

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// An answer that is empty or not absolute counts as a failure even when the host's code is 0,
// since host_directory walks on from this path.
std::string host_working_directory(const Where& where) {
  std::string path;
  const HostError failure = file_system().working_directory(path);
  if (failure != 0 || path.empty() || path.front() != '/') {
    raise_host_error(HostOperation::working_directory, failure, where);
  }
  return path;
}

// The DOS spelling of an absolute host path: "/home/sysop" gives "HOME\SYSOP".
std::string dos_spelling(std::string_view host) {
  while (!host.empty() && host.front() == '/') host.remove_prefix(1);
  std::string dos = upper_case(host);
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

// Whether a lookup found nothing, rather than failed.
bool names_nothing(HostError failure) {
  return failure == ENOENT || failure == ENOTDIR;
}

}  // namespace

bool drive_exists(char letter) {
  return letter == current_drive;
}

std::string current_directory(const Where& where) {
  return dos_spelling(host_working_directory(where));
}

std::string host_path(const std::string& directory, std::string_view name) {
  std::string path = directory;
  // The root already ends in its separator, so "/" and "DATA" give "/DATA", not "//DATA".
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

std::vector<std::string> sorted_names(const std::string& directory, const Where& where) {
  std::vector<std::string> names;
  const HostError failure = file_system().list_directory(directory, names);
  if (failure != 0) raise_host_error(HostOperation::search, failure, where);
  // Sorted so that the pick between names differing only in case does not hang on the host's
  // listing order: "Data" comes before "data".
  std::sort(names.begin(), names.end());
  return names;
}

std::string_view host_spelling(std::string_view dos_name) {
  if (dos_name.ends_with('.')) dos_name.remove_suffix(1);
  return dos_name;
}

std::optional<HostEntry> find_host_entry(const std::string& directory, std::string_view dos_name,
                                         const Where& where) {
  dos_name = host_spelling(dos_name);
  HostEntry entry{host_path(directory, dos_name), {}};
  HostError failure = file_system().status(entry.path, entry.status);
  if (failure == 0) return entry;
  if (!names_nothing(failure)) raise_host_error(HostOperation::look_up, failure, where);

  for (const std::string& name : sorted_names(directory, where)) {
    // The exact name was tried above. dos_name must be in upper case, or nothing here can match
    // it.
    if (name == dos_name || upper_case(name) != dos_name) continue;
    entry.path = host_path(directory, name);
    failure = file_system().status(entry.path, entry.status);
    if (failure == 0) return entry;
    // An entry removed since the listing, or a dangling link, gives way to the next candidate.
    if (!names_nothing(failure)) raise_host_error(HostOperation::look_up, failure, where);
  }
  return std::nullopt;
}

std::optional<std::string> host_directory(std::string_view full_directory, const Where& where) {
  std::string_view rest = full_directory.substr(2);  // past "C:"
  std::string host = "/";

  // A path into the current directory starts from the working directory as
  // the host names it, without searching for its components again.
  const std::string working = host_working_directory(where);
  std::string prefix = "\\" + dos_spelling(working);
  // For "/home/sysop" the prefix is "\HOME\SYSOP\", so "C:\HOME\SYSOP\DATA" leaves only "DATA" to
  // look up; the closing separator keeps "\HOME\SYSOP2" from matching. At the root the prefix is
  // already "\".
  if (prefix.size() > 1) prefix += '\\';
  if (rest.size() >= prefix.size() &&
      std::equal(prefix.begin(), prefix.end(), rest.begin(), [](char wanted, char typed) {
        return wanted == typed || (wanted == '\\' && typed == '/');
      })) {
    host = working;
    rest.remove_prefix(prefix.size());
  }

  while (!rest.empty()) {
    const auto end = std::find_if(rest.begin(), rest.end(), is_separator);
    const std::string_view component(rest.begin(), end);
    rest.remove_prefix(component.size() + (end == rest.end() ? 0 : 1));
    if (component.empty()) continue;
    if (component.find_first_of("*?") != std::string_view::npos) return std::nullopt;
    const auto entry = find_host_entry(host, component, where);
    if (!entry || entry->status.kind != EntryKind::directory) return std::nullopt;
    host = entry->path;
  }
  return host;
}

}  // namespace osplotm::platform
