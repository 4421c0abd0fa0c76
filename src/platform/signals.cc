/*
 * Process-wide signal flags, zero until a signal or resize is recorded.
 */
#include "platform/signals.h"

namespace osplotm::platform::detail {

Flag caught_end_signal{0};
Flag repaint_wanted{0};
Flag continued_count{0};

}  // namespace osplotm::platform::detail
