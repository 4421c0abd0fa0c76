// The host's file descriptors 0 and 1.
#pragma once

#include "platform/standard_streams.h"

namespace osplotm::platform {

class PosixStandardStreams final : public StandardStreams {
 public:
  bool output_is_terminal() override;
  bool input_is_terminal() override;
  std::size_t write_output(std::string_view bytes) override;

 private:
  bool output_failed_ = false;
};

}  // namespace osplotm::platform
