// The end of the run through a run-time error: the one-line report, the key
// prompt on an interactive console, exit status 255.
#pragma once

#include <string>

#include "common/run_time_error.h"

namespace osplotm {

// The report line without its line ends: "File not found in module OSPLOTM
// at address 1A2B:0042" (the module field "OSPLOTM " then " at address ").
std::string fatal_error_report(int number, const Where& where);

// Writes the report at the console's cursor, closes every open channel with
// its bytes written out, asks for a key when standard input and standard
// output are both the terminal, and ends the process with status 255.
[[noreturn]] void fatal_error(int number, const Where& where);

}  // namespace osplotm
