// What a sysop needs to know about a failure beyond its number, gathered
// where the failure is raised: the name and where it came from, how far it
// reached on the host and the host's own reason. The top of the run turns it
// into one line on standard error (failure/diagnostic.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace osplotm {

struct FailureDetail {
  // Set by the run before it hands a name over: where the name came from
  // ("OSPLOTM.CFG line 2: output directory").
  std::string origin;
  // Set by the operation that meets the failure.
  std::string action;     // "opening", "reading", "writing", ...
  std::string name;       // the name as the operation was given it
  std::string full_path;  // its DOS full path, once known
  std::string host_path;  // the host file (or directory) it reached
  // The first component of the path that did not resolve, the host
  // directory it was looked for in, and whether it is there but no
  // directory.
  std::string missing;
  std::string missing_in;
  bool missing_is_no_directory = false;
  int missing_error = 0;        // the host's code for it (platform::HostError)
  std::string reason;           // the host's own words
  int host_error = 0;           // the host's code for them (platform::HostError)
  bool held = false;            // another program holds the file
  bool channel_in_use = false;  // its channel number has a file open still
  bool read_only = false;
  bool path_too_long = false;  // its full path passed the longest there is
  // Reading a line: its number in the file (when the reader counts them),
  // and for a line too long, whether its bytes so far hold an LF.
  std::int64_t line_number = 0;
  bool line_holds_lf = false;
  // Reading a configuration: whether the line read before was empty, and
  // the first empty line before it (0: none).
  bool last_line_empty = false;
  std::int64_t first_empty_line = 0;
};

// What reading the configuration found that explains a failure met later,
// wherever the names it gave are used; kept until it is read again.
struct ConfigurationNotes {
  bool saved_as_utf16 = false;  // it starts with a UTF-16 mark (Notepad's "Unicode")
};

ConfigurationNotes& configuration_notes();

// The program-wide detail of the failure met last.
FailureDetail& failure_detail();

// An operation on `name` starts: what an earlier one left is cleared, the
// origin stays.
void begin_operation(std::string_view action, std::string_view name);

// Where the names handed over next came from.
void set_origin(std::string_view origin);

}  // namespace osplotm
