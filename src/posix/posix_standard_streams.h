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
  void write_output_if_room(std::string_view bytes) override;

  PosixStandardStreams(const PosixStandardStreams&) = delete;
  PosixStandardStreams& operator=(const PosixStandardStreams&) = delete;
  ~PosixStandardStreams() override;

 private:
  void write_all(std::string_view bytes);
  void write_at_the_end(std::string_view bytes);
  bool send_held_back_without_waiting();
  int terminal_without_waiting();

  // The terminal standard output is, opened again without waiting (its own
  // open file, so the shell's keeps its flags); -1 before it is wanted, -2
  // when it cannot be had.
  int terminal_without_waiting_ = -1;

  // Bytes an end signal kept from a write; the next write sends them first.
  std::string held_back_;
  // A redirected standard output that failed (a closed pipe, a full disk)
  // is not written again; a terminal is, each write on its own.
  bool output_failed_ = false;
  bool output_restarted_ = false;  // at the end, after Ctrl-S
};

}  // namespace osplotm::platform
