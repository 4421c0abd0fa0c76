// A whole file read through the host's file system, as its bytes lie on
// disk (no text rules).
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace osplotm {

// The bytes of the file at the host path `path`; false, with `failure` the
// host's error, when the host refuses to open or read it.
bool read_host_file(const std::string& path, std::string& bytes, platform::HostError& failure);

}  // namespace osplotm

namespace osplotm {

// The names a display-file argument stands for. A name whose last part
// holds * or ? (which the Windows shell leaves to the program, and a POSIX
// shell passes on when nothing matched) names the files of its directory
// that it matches, letters matched without regard to case, in byte order,
// each spelt with the directory as written; empty when none matches. Any
// other name stands for itself.
std::vector<std::string> names_matching(const std::string& argument);

}  // namespace osplotm
