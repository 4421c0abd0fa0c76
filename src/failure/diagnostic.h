// The lines a run leaves on standard error: one for the failure that ends it
// (a run-time error's report or a failure notice), made from what was
// gathered where it was raised (runtime/failure_detail.h), and the warnings
// about a source that split in a surprising way. They are kept until the
// terminal is given back and written once at the end, so the screen, the
// redirected standard output and the files stay as they are.
#pragma once

#include <string>
#include <string_view>

#include "failure/report_failure.h"

namespace osplotm {

// "osplotm: <what failed>: <which file>: <why>, <hint>" for run-time error
// `number`, without a line end.
std::string diagnostic_line(int number);

// The same for a failure notice.
std::string notice_line(FailureKind kind);

// What `name` (as a configuration gave it) breaks of the DOS name rules, or
// "": "DISPLAYFILES is longer than 8 characters". `host_directory`, when not
// empty, is the host directory its faulty component was looked for in: the
// host's short name for it is added when it has one.
std::string name_fault(std::string_view name, const std::string& host_directory = {});

// Keeps a line to be written on standard error at the end of the run.
void keep_for_standard_error(std::string_view line);

// The lines kept, each ending in "\n"; none are kept afterwards.
std::string take_kept_lines();

}  // namespace osplotm
