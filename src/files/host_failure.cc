#include "files/host_failure.h"

#include "common/process_end.h"
#include "files/failure_detail.h"
#include "platform/signals.h"

namespace osplotm {

// A call that an end signal cut short (an open of a FIFO that waits for its
// reader, say) failed for that signal: the run ends by it.
void raise_host_error(platform::HostOperation operation, platform::HostError host_error,
                      const Where& where) {
  if (platform::interrupted(host_error) && platform::caught_signal() != 0) {
    end_process(status_for_signal(platform::caught_signal()));
  }
  FailureDetail& detail = failure_detail();
  detail.reason = platform::host_error_text(host_error);
  detail.host_error = host_error;
  detail.held = platform::held_by_another(host_error);
  raise_error(platform::error_number(operation, host_error), where);
}

}  // namespace osplotm
