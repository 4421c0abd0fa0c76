// Host names on Windows: the file system spells them in UTF-16, the program
// in CP437 bytes. Both ways go through the one CP437 table (cp437.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace osplotm::platform {

// The UTF-16 spelling of a CP437 name or path.
std::wstring wide_name(std::string_view cp437);

// The CP437 spelling of a UTF-16 name or path; nullopt when it holds a
// character that no CP437 code shows (such a name is no DOS name).
std::optional<std::string> cp437_name(std::wstring_view wide);

}  // namespace osplotm::platform
