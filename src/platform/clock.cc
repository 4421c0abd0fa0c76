/*
 * clock() falls back to the host's clock while the pointer is null; set_clock borrows its
 * argument.
 */
#include "platform/clock.h"

#include "platform/host.h"

namespace osplotm::platform {

namespace {
Clock* installed = nullptr;
}  // namespace

Clock& clock() {
  return installed != nullptr ? *installed : host_clock();
}

void set_clock(Clock* replacement) {
  installed = replacement;
}

}  // namespace osplotm::platform
