// The one place where the host's failures become the program's run-time
// error numbers, by the kind of operation that met them.
#pragma once

#include "platform/file_system.h"
#include "runtime/run_time_error.h"

namespace osplotm::platform {

enum class HostOperation {
  working_directory,  // learning the current directory of the drive
  open_input,         // opening an existing file to read it
  open_output,        // opening an existing file to empty and write it
  open_append,        // opening an existing file to write after its text
  create,             // creating a file that does not exist yet
  look_up,            // asking what a path names, while resolving it
  search,             // listing a directory
  read,
  write,
  seek,  // moving the position or asking a file's length
  close,
  remove,
};

// The run-time error number for `host_error` (not 0) met in `operation`.
int error_number(HostOperation operation, HostError host_error);

// Raises the run-time error for `host_error` met in `operation`.
[[noreturn]] void raise_host_error(HostOperation operation, HostError host_error,
                                   const Where& where);

}  // namespace osplotm::platform
