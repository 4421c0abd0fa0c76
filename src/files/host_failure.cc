#include "files/host_failure.h"

namespace osplotm {

void raise_host_error(platform::HostOperation operation, platform::HostError host_error,
                      const Where& where) {
  raise_error(platform::error_number(operation, host_error), where);
}

}  // namespace osplotm
