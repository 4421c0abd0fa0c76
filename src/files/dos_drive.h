// How DOS names find their host files. The host's file system tells which
// drives there are, each drive's root and current directory (on a POSIX
// host C: alone, the root "/" with the working directory). A full path is
// found on the host component by component, each spelled as the host spells
// it: a name as written wins, otherwise the first name in byte order that
// differs from it only in the case of a to z.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_time_error.h"
#include "platform/file_system.h"

namespace osplotm {

// The current drive's letter, upper case.
char current_drive();

// Whether the drive of this (upper-case) letter exists.
bool drive_exists(char letter);

// The current directory of a drive as DOS spells it, without a leading "\":
// host /home/sysop/bbs gives HOME\SYSOP\BBS, the root "". Error 68 when the
// host cannot tell it (the working directory was removed, say).
std::string current_directory(char drive, const Where& where = Where::current());

// An entry of a host directory and what it names.
struct HostEntry {
  std::string path;
  std::string name;  // the last component, as the host spells it
  platform::EntryStatus status;
};

// The host directory that the directory part of a full path names, such as
// "C:\WC\" (separators "\" or "/"); nullopt when one of its components does
// not exist, is no directory or holds a wildcard.
std::optional<std::string> host_directory(std::string_view full_directory,
                                          const Where& where = Where::current());

// The host name that a DOS name stands for: DOS reads a name that ends in
// "." ("DATA.") as the name without an extension ("DATA").
std::string_view host_spelling(std::string_view dos_name);

// The entry of host `directory` that the (upper-case) DOS name names, or
// nullopt: the one host file every operation on that name acts on.
std::optional<HostEntry> find_host_entry(const std::string& directory, std::string_view dos_name,
                                         const Where& where = Where::current());

// How the case variants of a name are looked for once the name as written is
// not there: by reading the whole directory, or by asking for each variant's
// spelling, smallest first. Both find the same entry; find_host_entry takes
// the one that costs less for the directory's size.
enum class VariantSearch { listing, probing };

// The entry of host `directory` whose name upper-cased is `name` (upper
// case), other than `name` itself: the first in byte order that exists.
std::optional<HostEntry> find_case_variant(const std::string& directory, std::string_view name,
                                           VariantSearch search,
                                           const Where& where = Where::current());

// What a full path ("C:\\OUT\\OSPLOT1.BBS") names on the host, resolved
// once for the operation that acts on it: the host directory, the last
// component as the host spells a new file, and the entry that is there
// (the name as written, else its first case variant).
struct HostName {
  std::string directory;
  std::string name;
  std::optional<HostEntry> entry;
  // The host path the operation acts on: the entry's, else the new file's.
  std::string path() const;
};

// nullopt when the directory part does not resolve (the failure detail says
// which component did not).
std::optional<HostName> resolve_name(std::string_view full_path,
                                     const Where& where = Where::current());

// The names in host `directory`, in no particular order.
std::vector<std::string> directory_names(const std::string& directory,
                                         const Where& where = Where::current());

// The host path of the entry `name` in host `directory`.
std::string host_path(const std::string& directory, std::string_view name);

}  // namespace osplotm
