#include "files/dos_drive.h"

#include <algorithm>
#include <cstdint>

#include "common/text.h"
#include "files/failure_detail.h"
#include "files/host_failure.h"

namespace osplotm {

namespace {

using platform::EntryKind;
using platform::file_system;
using platform::HostError;
using platform::HostOperation;

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// A drive's current directory: its host path, and the names of the
// directories from the drive's root down to it as the host spells them
// (none for the root).
struct HostDirectory {
  std::string path;
  std::vector<std::string> names;
};

// The names are the path past the root's, split at the separator that the
// root's path ends in.
HostDirectory host_current_directory(char drive, const Where& where) {
  HostDirectory directory;
  const HostError failure = file_system().current_directory(drive, directory.path);
  if (failure != 0) raise_host_error(HostOperation::current_directory, failure, where);
  const std::string root = file_system().root_path(drive);
  std::string_view rest(directory.path);
  rest.remove_prefix(std::min(root.size(), rest.size()));
  while (!rest.empty()) {
    const auto separator = rest.find(root.back());
    const std::string_view name = rest.substr(0, separator);
    if (!name.empty()) directory.names.emplace_back(name);
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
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

constexpr std::string_view small_letters = "abcdefghijklmnopqrstuvwxyz";
// Names with more letters than this are listed: 2^16 probes cost more than
// any directory.
constexpr std::size_t most_letters_probed = 16;

bool is_capital(char c) {
  return c >= 'A' && c <= 'Z';
}

// Whether `host_name` differs from `name` only in the case of a to z, and
// is not `name` itself.
bool is_case_variant(std::string_view host_name, std::string_view name) {
  if (host_name.size() != name.size() || host_name == name) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (upper_case(host_name[i]) != name[i]) return false;
  }
  return true;
}

// What the host said of the last name that names nothing.
HostError last_look_up_failure = 0;

// The entry of `name` in `directory` if it exists; nullopt if nothing is
// there (or a link to nothing); any other failure is raised.
std::optional<HostEntry> existing_entry(const std::string& directory, std::string_view name,
                                        const Where& where) {
  HostEntry entry{host_path(directory, name), std::string(name), {}};
  const HostError failure = file_system().status(entry.path, entry.status);
  if (failure == 0) return entry;
  if (!platform::is_no_such_file(failure)) raise_host_error(HostOperation::look_up, failure, where);
  last_look_up_failure = failure;
  return std::nullopt;
}

// One pass over the directory finds the variants (rarely more than one);
// only those are put in byte order.
std::optional<HostEntry> list_case_variants(const std::string& directory, std::string_view name,
                                            const Where& where) {
  const std::vector<std::string> names = directory_names(directory, where);
  std::vector<std::string_view> variants;
  for (const std::string& host_name : names) {
    if (is_case_variant(host_name, name)) variants.emplace_back(host_name);
  }
  std::sort(variants.begin(), variants.end());
  for (const std::string_view variant : variants) {
    if (auto entry = existing_entry(directory, variant, where)) return entry;
  }
  return std::nullopt;
}

// Capitals sort before small letters, so the variants of a name in byte
// order are the numbers 1, 2, 3, ... with one bit a letter, the first
// letter the highest bit, a set bit a small letter.
std::optional<HostEntry> probe_case_variants(const std::string& directory, std::string_view name,
                                             const Where& where) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (is_capital(name[i])) letters.push_back(i);
  }
  if (letters.size() > most_letters_probed) return list_case_variants(directory, name, where);
  const std::uint32_t variants = std::uint32_t{1} << letters.size();
  std::string spelling(name);
  for (std::uint32_t bits = 1; bits < variants; ++bits) {
    for (std::size_t j = 0; j < letters.size(); ++j) {
      const bool small = (bits >> (letters.size() - 1 - j)) & 1U;
      const char capital = name[letters[j]];
      spelling[letters[j]] = small ? static_cast<char>(capital + ('a' - 'A')) : capital;
    }
    if (auto entry = existing_entry(directory, spelling, where)) return entry;
  }
  return std::nullopt;
}

// A listing reads every entry; a probe asks the host for one spelling, of
// which a name of n letters has 2^n - 1. Asking for a missing name costs
// about as much as reading ten entries, and the usual hosts give a directory
// 20 to 40 bytes of size an entry: probing is the cheaper once the
// directory's size passes 256 bytes a probe. (A host that gives directories
// no size is listed.)
constexpr std::int64_t directory_bytes_per_probe = 256;

VariantSearch cheaper_search(const std::string& directory, std::size_t letters,
                             const Where& where) {
  if (letters > most_letters_probed) return VariantSearch::listing;
  platform::EntryStatus status;
  const HostError failure = file_system().status(directory, status);
  if (failure != 0) raise_host_error(HostOperation::look_up, failure, where);
  const std::int64_t probes = (std::int64_t{1} << letters) - 1;
  return status.size > probes * directory_bytes_per_probe ? VariantSearch::probing
                                                          : VariantSearch::listing;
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

std::vector<std::string> directory_names(const std::string& directory, const Where& where) {
  std::vector<std::string> names;
  const HostError failure = file_system().list_directory(directory, names);
  if (failure != 0) raise_host_error(HostOperation::search, failure, where);
  return names;
}

std::string_view host_spelling(std::string_view dos_name) {
  if (dos_name.ends_with('.')) dos_name.remove_suffix(1);
  return dos_name;
}

std::optional<HostEntry> find_case_variant(const std::string& directory, std::string_view name,
                                           VariantSearch search, const Where& where) {
  return search == VariantSearch::probing ? probe_case_variants(directory, name, where)
                                          : list_case_variants(directory, name, where);
}

std::optional<HostEntry> find_host_entry(const std::string& directory, std::string_view dos_name,
                                         const Where& where) {
  dos_name = host_spelling(dos_name);
  if (auto entry = existing_entry(directory, dos_name, where)) return entry;

  // Only a to z have a case to vary: a name that holds one of them, or none
  // of A to Z, has no variant.
  const auto letters =
      static_cast<std::size_t>(std::count_if(dos_name.begin(), dos_name.end(), is_capital));
  if (letters == 0 || dos_name.find_first_of(small_letters) != std::string_view::npos) {
    return std::nullopt;
  }
  return find_case_variant(directory, dos_name, cheaper_search(directory, letters, where), where);
}

std::optional<std::string> host_directory(std::string_view full_directory, const Where& where) {
  const char drive = full_directory.front();
  std::string_view rest = full_directory.substr(2);  // past "C:"
  std::string host = file_system().root_path(drive);

  // A path into the current directory starts from it as the host names it,
  // without searching for its components again.
  const HostDirectory working = host_current_directory(drive, where);
  std::string prefix = "\\" + dos_spelling(working.names);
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
    if (component.empty()) continue;
    const auto entry = component.find_first_of("*?") == std::string_view::npos
                           ? find_host_entry(host, component, where)
                           : std::nullopt;
    if (!entry || entry->status.kind != EntryKind::directory) {
      FailureDetail& detail = failure_detail();
      detail.missing = component;
      detail.missing_in = host;
      detail.missing_is_no_directory = entry.has_value();
      detail.missing_error = entry ? 0 : last_look_up_failure;
      return std::nullopt;
    }
    host = entry->path;
  }
  return host;
}

std::string HostName::path() const {
  return entry ? entry->path : host_path(directory, name);
}

std::optional<HostName> resolve_name(std::string_view full_path, const Where& where) {
  const auto last_separator = full_path.find_last_of("\\/");
  auto directory = host_directory(full_path.substr(0, last_separator + 1), where);
  if (!directory) return std::nullopt;
  HostName resolved{std::move(*directory),
                    std::string(host_spelling(full_path.substr(last_separator + 1))), std::nullopt};
  resolved.entry = find_host_entry(resolved.directory, resolved.name, where);
  return resolved;
}

}  // namespace osplotm
