// OSPLOTM.ERR with its time and date lines masked: the one thing the clock
// of each run decides, when two runs' logs are compared.
#pragma once

#include <regex>
#include <string>

namespace osplotm::test {

inline std::string without_time_and_date(const std::string& log) {
  static const std::regex stamp(R"(Time: \d\d:\d\d:\d\d    Date: \d\d-\d\d-\d{4})");
  return std::regex_replace(log, stamp, "Time: hh:mm:ss    Date: mm-dd-yyyy");
}

}  // namespace osplotm::test
