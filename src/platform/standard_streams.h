// Standard output and standard input as the console sees them: is each a
// terminal, and writing bytes to standard output.
#pragma once

#include <string_view>

namespace osplotm::platform {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  virtual bool output_is_terminal() = 0;
  virtual bool input_is_terminal() = 0;
  // Writes all of bytes, in order. A standard output that refuses them (a
  // closed pipe, a full disk) loses them: nothing raises.
  virtual void write_output(std::string_view bytes) = 0;
};

}  // namespace osplotm::platform
