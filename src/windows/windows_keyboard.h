// The keyboard of the console (CONIN$, also when standard input is
// redirected). The console's input buffer is the keyboard buffer: a key
// counts when its key-down event is in it, Shift, Ctrl and Alt alone
// included; key-ups, focus and mouse events do not count. While the
// keyboard lives the console neither echoes nor edits lines (Ctrl-C stays
// an end event); its end puts the console's input mode back, leaving the
// unread keys for whatever reads next.
#pragma once

#include <windows.h>

#include "platform/keyboard.h"

namespace osplotm::platform {

class WindowsKeyboard final : public Keyboard {
 public:
  // Without a console, or with standard output not the console, there is
  // no keyboard (present() is false).
  WindowsKeyboard();
  ~WindowsKeyboard() override;
  WindowsKeyboard(const WindowsKeyboard&) = delete;
  WindowsKeyboard& operator=(const WindowsKeyboard&) = delete;

  bool present() override { return input_ != INVALID_HANDLE_VALUE; }
  int waiting() override;
  bool wait_for_more_than(int count, int milliseconds) override;
  void discard_waiting() override;
  int read_key() override;
  // Ctrl-C comes as a key while on: the console leaves it in the buffer
  // instead of raising its control event.
  void take_interrupt_as_key(bool on) override;
  // Takes Ctrl-C and Ctrl-Z (the console's end of file) out of the buffer,
  // every other event left in its order.
  void drop_end_of_input_keys() override;

 private:
  // Takes the events ahead of the first key-down out of the buffer: they
  // are no keys, and while they wait the input handle stays signalled.
  void drop_leading_non_keys();
  // Waits on the input handle and the end event; false on the end event or
  // when the time is up.
  bool wait_for_input(DWORD milliseconds);

  HANDLE input_ = INVALID_HANDLE_VALUE;
  DWORD found_mode_ = 0;
  DWORD run_mode_ = 0;
  bool mode_changed_ = false;
};

}  // namespace osplotm::platform
