// Standard output and standard input as the console sees them: is each a
// terminal, and writing bytes to standard output.
#pragma once

#include <cstddef>
#include <string_view>

namespace osplotm::platform {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  virtual bool output_is_terminal() = 0;
  virtual bool input_is_terminal() = 0;
  // Writes bytes in order and gives how many were written: all of them,
  // unless an end signal cut the write short. A standard output that refuses
  // them (a closed pipe, a full disk) takes them as written: nothing raises.
  virtual std::size_t write_output(std::string_view bytes) = 0;
};

}  // namespace osplotm::platform
