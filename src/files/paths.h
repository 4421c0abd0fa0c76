// Path names and directory search: every name becomes a full DOS-style path
// (drive, current directory, upper case, 8 + 3 components, at most 129
// characters) before it is opened, compared or searched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/run_time_error.h"
#include "common/text.h"

namespace osplotm {

// The longest full path there is.
inline constexpr std::size_t max_path_length = 129;

// Whether no DOS name may hold the character: the control characters and
// " + , : ; < = > [ ] |.
bool is_refused(char c);

struct CanonicalPath {
  Text path;      // C:\WC\GRAPHS.BBS
  bool wildcard;  // the last component holds "*" or "?"
};

CanonicalPath canonical_path(std::string_view name, const Where& where = Where::current());

// The bare name of the first ordinary file matching the pattern, or "".
Text find_first(std::string_view pattern, const Where& where = Where::current());

// Removes every ordinary file matching the pattern.
void remove_file(std::string_view pattern, const Where& where = Where::current());
// Raises what remove_file would raise, removing nothing (osplotm --check).
void check_remove(std::string_view pattern, const Where& where = Where::current());

}  // namespace osplotm
