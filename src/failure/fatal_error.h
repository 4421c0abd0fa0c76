// The end of the run through a run-time error: the one-line report, the key
// prompt on an interactive console, exit status 255.
#pragma once

#include "runtime/run_time_error.h"

namespace osplotm {

[[noreturn]] void fatal_error(int number, const Where& where);

}  // namespace osplotm
