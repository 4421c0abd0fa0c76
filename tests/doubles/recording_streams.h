// A test double for standard output and input: says whether they are
// terminals as told and keeps every byte written, with the number of writes,
// and the line shown beside the screen.
#pragma once

#include <string>

#include "platform/standard_streams.h"

namespace osplotm::platform {

class RecordingStreams final : public StandardStreams {
 public:
  explicit RecordingStreams(bool terminal, bool input_terminal = true)
      : terminal_(terminal), input_terminal_(input_terminal) {}

  bool output_is_terminal() override { return terminal_; }
  bool input_is_terminal() override { return input_terminal_; }
  bool output_waiting() override { return waiting; }
  void write_output(std::string_view bytes) override {
    written.append(bytes);
    ++writes;
  }
  void show_status(std::string_view line) override { status = line; }
  void clear_status() override { status.clear(); }

  // The line shown beside the screen now; "" for none.
  std::string status;

  // Whether the terminal says it has not yet taken what was written.
  bool waiting = false;

  // Everything written so far, and how many writes brought it.
  std::string written;
  int writes = 0;

  // The bytes written since the last call.
  std::string take_new() {
    std::string fresh = written.substr(taken_);
    taken_ = written.size();
    return fresh;
  }

 private:
  bool terminal_;
  bool input_terminal_;
  std::size_t taken_ = 0;
};

}  // namespace osplotm::platform
