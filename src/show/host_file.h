// A whole file read through the host's file system, as its bytes lie on
// disk (no text rules).
#pragma once

#include <string>

#include "platform/file_system.h"

namespace osplotm {

// The bytes of the file at the host path `path`; false, with `failure` the
// host's error, when the host refuses to open or read it.
bool read_host_file(const std::string& path, std::string& bytes, platform::HostError& failure);

}  // namespace osplotm
