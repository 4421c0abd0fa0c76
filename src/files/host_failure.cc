#include "files/host_failure.h"

#include "files/failure_detail.h"

namespace osplotm {

void raise_host_error(platform::HostOperation operation, platform::HostError host_error,
                      const Where& where) {
  FailureDetail& detail = failure_detail();
  detail.reason = platform::host_error_text(host_error);
  detail.held = platform::held_by_another(host_error);
  raise_error(platform::error_number(operation, host_error), where);
}

}  // namespace osplotm
