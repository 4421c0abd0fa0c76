/*
 * Turns DOS names and paths into the names the host file system uses, and gives the host's current
 * directory in DOS spelling. host_directory walks a full path one component at a time and asks
 * find_host_entry for each, which tries the name as given and then searches the sorted listing by
 * upper-cased names. Something missing comes back as an empty optional, while other host failures
 * are raised as run-time errors at the caller's position. Nothing is kept between calls, so each
 * one asks the host afresh.
 */
#include "runtime/dos_drive.h"

#include <algorithm>

#include "runtime/host_failure.h"
#include "runtime/text.h"

namespace osplotm {

namespace {

using platform::EntryKind;
using platform::file_system;
using platform::HostError;
using platform::HostOperation;

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

platform::HostDirectory host_current_directory(char drive, const Where& where) {
  platform::HostDirectory directory;
  const HostError failure = file_system().current_directory(drive, directory);
  if (failure != 0) raise_host_error(HostOperation::current_directory, failure, where);
  return directory;
}

// The DOS spelling of a drive's directory: the host's names from the root
// down, upper-cased and joined by "\" ("HOME\SYSOP").
std::string dos_spelling(const std::vector<std::string>& names) {
  std::string dos;
  for (const std::string& name : names) {
    if (!dos.empty()) dos += '\\';
    dos += upper_case(name);
  }
  return dos;
}

}  // namespace

char current_drive() {
  return file_system().current_drive();
}

bool drive_exists(char letter) {
  return file_system().drive_exists(letter);
}

std::string current_directory(char drive, const Where& where) {
  return dos_spelling(host_current_directory(drive, where).names);
}

std::string host_path(const std::string& directory, std::string_view name) {
  return file_system().entry_path(directory, name);
}

std::vector<std::string> sorted_names(const std::string& directory, const Where& where) {
  std::vector<std::string> names;
  const HostError failure = file_system().list_directory(directory, names);
  if (failure != 0) raise_host_error(HostOperation::search, failure, where);
  std::sort(names.begin(), names.end());
  return names;
}

// DOS takes "README." and "README" as one name, so one final dot is dropped.
std::string_view host_spelling(std::string_view dos_name) {
  if (dos_name.ends_with('.')) dos_name.remove_suffix(1);
  return dos_name;
}

// The name must come in capitals for the search to work, since the listing's names are upper-cased
// before they are compared with it.
std::optional<HostEntry> find_host_entry(const std::string& directory, std::string_view dos_name,
                                         const Where& where) {
  dos_name = host_spelling(dos_name);
  HostEntry entry{host_path(directory, dos_name), {}};
  HostError failure = file_system().status(entry.path, entry.status);
  if (failure == 0) return entry;
  if (!platform::names_nothing(failure)) raise_host_error(HostOperation::look_up, failure, where);

  for (const std::string& name : sorted_names(directory, where)) {
    // The exact spelling was tried above. Of several names that match, the first in byte order
    // wins.
    if (name == dos_name || upper_case(name) != dos_name) continue;
    entry.path = host_path(directory, name);
    failure = file_system().status(entry.path, entry.status);
    if (failure == 0) return entry;
    // An entry that went away since the listing is passed over, and the search goes on.
    if (!platform::names_nothing(failure)) raise_host_error(HostOperation::look_up, failure, where);
  }
  return std::nullopt;
}

// The path must begin with a drive letter and a colon.
std::optional<std::string> host_directory(std::string_view full_directory, const Where& where) {
  const char drive = full_directory.front();
  std::string_view rest = full_directory.substr(2);  // past "C:"
  std::string host = file_system().root_path(drive);

  // A path into the current directory starts from it as the host names it,
  // without searching for its components again.
  const platform::HostDirectory working = host_current_directory(drive, where);
  std::string prefix = "\\" + dos_spelling(working.names);
  // At the root the prefix is already "\" alone. Elsewhere the closing "\" keeps "\HOME\SYSOPS\"
  // from passing for a path into "\HOME\SYSOP".
  if (prefix.size() > 1) prefix += '\\';
  if (rest.size() >= prefix.size() &&
      std::equal(prefix.begin(), prefix.end(), rest.begin(), [](char wanted, char typed) {
        return wanted == typed || (wanted == '\\' && typed == '/');
      })) {
    host = working.path;
    rest.remove_prefix(prefix.size());
  }

  while (!rest.empty()) {
    const auto end = std::find_if(rest.begin(), rest.end(), is_separator);
    const std::string_view component(rest.begin(), end);
    rest.remove_prefix(component.size() + (end == rest.end() ? 0 : 1));
    // A leading or doubled separator gives an empty component, which is skipped.
    if (component.empty()) continue;
    if (component.find_first_of("*?") != std::string_view::npos) return std::nullopt;
    const auto entry = find_host_entry(host, component, where);
    if (!entry || entry->status.kind != EntryKind::directory) return std::nullopt;
    host = entry->path;
  }
  return host;
}

}  // namespace osplotm
