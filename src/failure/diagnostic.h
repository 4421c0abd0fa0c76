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
// "": "DISPLAYFILES is longer than 8 characters". With `offer_short_name`
// the host's short name for the faulty component is added when it has one
// (the directories before it are looked up for it, nothing else changes).
std::string name_fault(std::string_view name, bool offer_short_name = false);

// The text with its control bytes escaped ("\r", "\x1b"): bytes that a
// file gave would otherwise break a diagnostic into lines or reach the
// terminal.
std::string one_line(std::string_view text);

// Keeps a line to be written on standard error at the end of the run, its
// control bytes escaped.
void keep_for_standard_error(std::string_view line);

// The lines kept, each ending in "\n"; none are kept afterwards.
std::string take_kept_lines();

}  // namespace osplotm
