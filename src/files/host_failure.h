// Raising the run-time error that a failed host call stands for.
#pragma once

#include "common/run_time_error.h"
#include "files/failure_detail.h"
#include "platform/host_errors.h"

namespace osplotm {

// Raises the run-time error for `host_error` met in `operation`, with the
// host's own words for the diagnostic.
[[noreturn]] inline void raise_host_error(platform::HostOperation operation,
                                          platform::HostError host_error, const Where& where) {
  FailureDetail& detail = failure_detail();
  detail.reason = platform::host_error_text(host_error);
  detail.held = platform::held_by_another(host_error);
  raise_error(platform::error_number(operation, host_error), where);
}

}  // namespace osplotm
