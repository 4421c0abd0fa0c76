// Raising the run-time error that a failed host call stands for.
#pragma once

#include "common/run_time_error.h"
#include "platform/host_errors.h"

namespace osplotm {

// Raises the run-time error for `host_error` met in `operation`, with the
// host's own words for the diagnostic; a call that an end signal cut short
// ends the run by that signal instead.
[[noreturn]] void raise_host_error(platform::HostOperation operation,
                                   platform::HostError host_error, const Where& where);

}  // namespace osplotm
