// Searching a directory for the ordinary files whose names match a pattern,
// by the rules of the DOS find-first service.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/run_time_error.h"
#include "common/text.h"
#include "platform/file_system.h"

namespace osplotm {

// Whether an upper-case name is one DOS can hold: a base of 1 to 8
// characters, then optionally "." and an extension of 1 to 3, none of them a
// separator, a wildcard, a control character or a refused character.
bool is_dos_name(std::string_view name);

// Whether `name` (upper case) matches the pattern component: both are split
// into a base of 8 and an extension of 3 characters filled out with blanks;
// "?" matches any one character, "*" counts as "?" to the end of its part.
bool matches_pattern(std::string_view pattern, std::string_view name);

struct SearchMatch {
  Text name;              // as DOS shows it: the host name upper-cased
  std::string host_path;  // the host file
  platform::EntryStatus status;
};

enum class SearchExtent {
  first_only,
  all,
  all_readable,  // every match; an entry whose status cannot be read is skipped
};

// The ordinary files that the last component of `full_pattern` matches in
// the directory its other components name. A last component without
// wildcards matches at most the one host file that its name means (the
// name as written, else its first case variant); one with wildcards matches
// every host name that fits, each as its own DOS name, in byte order of host
// names. Host names that are no DOS name or begin with "." (hidden) never
// match. Empty when a directory component does not exist or holds a
// wildcard.
std::vector<SearchMatch> search_directory(std::string_view full_pattern, SearchExtent extent,
                                          const Where& where = Where::current());

}  // namespace osplotm
