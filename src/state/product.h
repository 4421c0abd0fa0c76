// The names and counts the program is known by, used in more than one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace osplotm {

// The configuration, in the working directory.
inline constexpr std::string_view configuration_file = "OSPLOTM.CFG";
// The log a failure notice appends to, beside it.
inline constexpr std::string_view error_log_file = "OSPLOTM.ERR";
// A screen of the source begins with a line holding the first code and ends
// with a line holding the second; both count only in capitals, anywhere in
// the line.
inline constexpr std::string_view clear_screen_code = "@CLS@";
inline constexpr std::string_view pause_code = "@PAUSE@";
// The output file of screen `number`: "OSPLOT3.BBS".
inline std::string output_file_name(std::int16_t number) {
  return "OSPLOT" + std::to_string(number) + ".BBS";
}
// How many times the console beeps when a run ends, split or failed.
inline constexpr int beeps = 4;

}  // namespace osplotm
