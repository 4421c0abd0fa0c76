// What a host failure means to the program: the host's own error code, met
// in one kind of operation, read as a run-time error number. Each host has
// one table for it, readable at a glance (posix_host_errors.cc for the
// POSIX hosts).
#pragma once

#include <string>

#include "errors/error_numbers.h"
#include "platform/file_system.h"

namespace osplotm::platform {

enum class HostOperation {
  current_directory,  // learning the current directory of a drive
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

// Whether a look-up failed only because there is no such file: no such
// entry, or a component of it that is no directory.
bool is_no_such_file(HostError host_error);

// Whether the host refused the access for its permissions (rather than for
// a lock, a missing file or a failing drive).
bool access_refused(HostError host_error);

// Whether the call was cut short by a signal (EINTR; on Windows none is).
bool interrupted(HostError host_error);

// Whether a creation failed because an entry of that name is there already.
bool already_exists(HostError host_error);

// The host's own words for a failure (strerror, FormatMessage), on one line
// and without a full stop.
std::string host_error_text(HostError host_error);

// Whether the failure is another program holding the file (a lock or a
// sharing violation) rather than its permissions.
bool held_by_another(HostError host_error);

// The host's short (8.3) name for the last component of a host path, "" when
// it has none (a POSIX host never has one).
std::string short_name(const std::string& host_path);

// What a host's code tells of a failure's cause that the run-time error
// number it is read as does not: a disk that is full and a file-size limit
// are both error 61, and each wants its own fix.
enum class HostCause {
  other,
  file_size_limit,   // no file may grow that large (a limit, or the file system's)
  open_file_limit,   // the program may hold no more files open
  read_only_volume,  // the file system or the disk takes no writes at all
};

HostCause cause_of(HostError host_error);

// What the sysop does about a cause, in the host's own terms ("ulimit -f"),
// for the end of a diagnostic; "" for HostCause::other.
std::string remedy(HostCause cause);

// How to take a file's read-only mark off on this host, the host's own way
// first: "chmod u+w PATH" (with the other host's way after it).
std::string make_writable(const std::string& host_path);

// How a network share (\\server\share) becomes a path DOS names reach.
std::string reach_network_share();

}  // namespace osplotm::platform
