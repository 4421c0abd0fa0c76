// What the benchmarks share beyond the tests' support (their scratch
// directories among it): synthetic display files, and a standard output that
// says it is a terminal and only counts what it is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/standard_streams.h"

namespace osplotm::bench {

// A display file of `screens` screens: each an "@CLS@" line, text lines, and
// a "@PAUSE@" line, every line `line_length` bytes before its CR LF, and
// `lines` lines in all.
std::string display_file(int screens, int lines, std::size_t line_length);

// Lines of `line_length` bytes ended by CR LF, `lines` of them, no codes.
std::string plain_lines(int lines, std::size_t line_length);

// Standard output on a terminal that takes everything at once.
class CountingTerminal final : public platform::StandardStreams {
 public:
  bool output_is_terminal() override { return true; }
  bool input_is_terminal() override { return true; }
  void write_output(std::string_view bytes) override {
    bytes_written += bytes.size();
    ++writes;
  }

  std::uint64_t bytes_written = 0;
  std::uint64_t writes = 0;
};

}  // namespace osplotm::bench
