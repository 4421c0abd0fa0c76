#include "platform/clock.h"

#include "platform/compiler.h"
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

// Never inlined, and at the start of a 64-byte line: the count costs the same
// wherever it is called from (the benchmarks time it alone), and its short
// loop never straddles two lines, which doubles its time on some processors.
OSPLOTM_NOINLINE_ALIGNED(64) void Clock::count_to(std::int16_t steps) {
  // Every one of the increments is made: keep_value says that the counter
  // may be read and changed there, so the optimiser can neither fold the loop
  // nor skip a step. The counter stays in a register, so each increment
  // costs a cycle or so instead of a round trip through memory.
  std::int16_t counter = 0;
  while (counter != steps) {
    counter = static_cast<std::int16_t>(counter + 1);
    keep_value(counter);
  }
}

}  // namespace osplotm::platform
