// The keyboard of the controlling terminal (/dev/tty). While it lives the
// terminal neither echoes keys nor edits lines, so keys typed during the run
// do not spoil the screen and can be counted unread; its end puts the
// terminal's modes back, leaving the unread keys for whatever reads next.
// A stop of the job gives the modes back until it goes on (see signals.h).
// The modes are put back only while the terminal still has the run's: a
// program that shares the terminal may have set its own since.
#pragma once

#include <termios.h>

#include "platform/keyboard.h"

namespace osplotm::platform {

class PosixKeyboard final : public Keyboard {
 public:
  // Without a controlling terminal, with standard output not that terminal,
  // or in a background job, there is no keyboard (present() is false) and
  // the terminal is left alone.
  PosixKeyboard();
  ~PosixKeyboard() override;
  PosixKeyboard(const PosixKeyboard&) = delete;
  PosixKeyboard& operator=(const PosixKeyboard&) = delete;

  bool present() override { return fd_ >= 0; }
  int waiting() override;
  bool wait_for_more_than(int count, int milliseconds) override;
  void discard_waiting() override;
  int read_key() override;
  void take_interrupt_as_key(bool on) override;
  void drop_end_of_input_keys() override;

  // Puts the terminal's modes back now (the destructor does it too).
  void restore_modes();

 private:
  // The bytes in the terminal's input queue.
  int bytes_unread();
  // One byte if it comes within `milliseconds`, else -1.
  int next_byte(int milliseconds);
  // Sets `modes` as the run's modes, kept for a stop and the end.
  void use_run_modes(const termios& modes);
  // Whether keys can be put back into the terminal's input (TIOCSTI).
  bool can_put_keys_back();

  int fd_ = -1;
  termios saved_{};
  termios run_{};  // as the terminal reports them once set
  bool modes_changed_ = false;
  // Bytes in the queue that waiting() leaves out (negative: bytes it counts
  // that a shell read while the job was stopped), since the last continue.
  int not_counted_ = 0;
  int last_count_ = 0;
  int continues_seen_ = 0;
};

}  // namespace osplotm::platform
