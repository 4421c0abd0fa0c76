/*
 * Keeps one program-wide pointer to the keyboard in use, pointing at a keyboard without keys until
 * another is installed, so callers of keyboard() need no null check.
 */
#include "platform/keyboard.h"

#include "platform/clock.h"

namespace osplotm::platform {
namespace {

class NoKeyboard final : public Keyboard {
 public:
  bool present() override { return false; }
  int waiting() override { return 0; }
  bool wait_for_more_than(int, int milliseconds) override {
    pause_milliseconds(milliseconds);
    return false;
  }
  void discard_waiting() override {}
  int read_key() override { return -1; }
};

NoKeyboard no_keyboard;
Keyboard* installed = &no_keyboard;

}  // namespace

Keyboard& keyboard() {
  return *installed;
}

void set_keyboard(Keyboard* replacement) {
  // The replacement stays the caller's: install nullptr before destroying it.
  installed = replacement != nullptr ? replacement : &no_keyboard;
}

}  // namespace osplotm::platform
