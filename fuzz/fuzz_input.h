// A fuzz target's input read as a list of operations: one byte at a time, or
// a run of bytes taken as a text. Past its end every byte reads as 0 and
// every text as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace osplotm::fuzzing {

struct Input {
  Input(const std::uint8_t* data, std::size_t size)
      : bytes(reinterpret_cast<const char*>(data), size) {}

  std::string_view bytes;  // what is still to be read

  int next() {
    if (bytes.empty()) return 0;
    const int byte = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    return byte;
  }
  // Up to `length` bytes: fewer when the input ends first.
  std::string_view text(std::size_t length) {
    const std::string_view taken = bytes.substr(0, length);
    bytes.remove_prefix(taken.size());
    return taken;
  }
};

}  // namespace osplotm::fuzzing
