#include "console/console_wait.h"

#include <algorithm>

#include "common/process_end.h"
#include "console/console.h"
#include "console/console_output.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/signals.h"

namespace osplotm {
namespace {

constexpr std::int32_t unlimited_from_seconds = 131072;
// The longest look at the keyboard before the clock and the signals are
// looked at again.
constexpr std::int64_t slice_ms = 50;

// Also paints the screen again when the job went on after a stop, as the
// console's own poll does: the wait may last long.
void end_on_signal() {
  if (platform::caught_signal() != 0) end_process(status_for_signal(platform::caught_signal()));
  if (platform::repaint_requested() && console().output() != nullptr) {
    console().output()->repaint(console());
  }
}

}  // namespace

std::optional<std::int64_t> wait_ticks(std::int32_t seconds) {
  if (seconds <= 0 || seconds >= unlimited_from_seconds) return std::nullopt;
  const std::int64_t fifths = seconds / 5;
  const std::int64_t rest = seconds % 5;
  return std::int64_t{18} * seconds + fifths + (rest >= 3 ? 1 : 0);
}

std::int64_t ticks_to_milliseconds(std::int64_t ticks) {
  return ticks * 10000 / 182;
}

namespace {

void wait_for_more_keys(const std::optional<std::int64_t>& ticks) {
  platform::Keyboard& keys = platform::keyboard();
  platform::Clock& clock = platform::clock();
  const int already_waiting = keys.waiting();
  const std::int64_t deadline =
      ticks ? clock.steady_milliseconds() + ticks_to_milliseconds(*ticks) : 0;
  for (;;) {
    std::int64_t slice = slice_ms;
    if (ticks) {
      const std::int64_t left = deadline - clock.steady_milliseconds();
      if (left <= 0) return;
      slice = std::min(slice, left);
    }
    if (keys.wait_for_more_than(already_waiting, static_cast<int>(slice))) return;
    end_on_signal();
  }
}

}  // namespace

// During the wait the interrupt character is a key like any other; after
// it, that character and the end-of-file one are not left for the shell.
void wait_for_key_or_time(std::int32_t seconds) {
  platform::Keyboard& keys = platform::keyboard();
  end_on_signal();
  const std::optional<std::int64_t> ticks = wait_ticks(seconds);
  if (!ticks && !keys.present()) return;
  keys.take_interrupt_as_key(true);
  wait_for_more_keys(ticks);
  keys.drop_end_of_input_keys();
  keys.take_interrupt_as_key(false);
}

}  // namespace osplotm
