// The host's file descriptors 0 and 1.
#pragma once

#include <string>

#include "platform/standard_streams.h"

namespace osplotm::platform {

class PosixStandardStreams final : public StandardStreams {
 public:
  // Opens /dev/null on descriptors 0, 1 and 2 that the process was started
  // without, so that no file the run opens later takes one of their numbers
  // and receives the screen or the report.
  PosixStandardStreams();

  bool output_is_terminal() override;
  bool input_is_terminal() override;
  TerminalSize output_terminal_size() override;
  bool output_waiting() override;
  void write_output(std::string_view bytes) override;

 private:
  void write_all(std::string_view bytes);

  // Bytes an end signal kept from a write; the next write sends them first.
  std::string held_back_;
  bool output_failed_ = false;
};

}  // namespace osplotm::platform
