// The keyboard: keys typed at the terminal, waiting until the program reads
// them. A wait can notice a key arrive without taking it.
#pragma once

namespace osplotm::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Whether keys can come at all (false without a terminal).
  virtual bool present() = 0;
  // Bytes typed and not read yet.
  virtual int waiting() = 0;
  // Returns as soon as more than `count` bytes wait (true), or after
  // `milliseconds` or an interrupting signal (false). Reads nothing.
  virtual bool wait_for_more_than(int count, int milliseconds) = 0;
  // Throws away every byte waiting.
  virtual void discard_waiting() = 0;
  // Waits for one key and takes it: an escape sequence (an arrow or a
  // function key) or a character's UTF-8 bytes count as one key. Returns
  // early on a signal. Gives the key's character: its byte for a key of one
  // byte (27 for Esc), 0 for any other key (an arrow, a function key, an
  // Alt key, a character beyond ASCII, a Shift alone), -1 when none came.
  virtual int read_key() = 0;

  // While on, the terminal's interrupt character (Ctrl-C) comes as a key
  // like any other instead of as an end signal. None by default.
  virtual void take_interrupt_as_key(bool /*on*/) {}
  // Takes the terminal's end-of-file (Ctrl-D) and interrupt characters out
  // of the keys waiting and leaves every other key waiting, in order: a
  // shell that reads them next would end, or drop its line. None by default.
  virtual void drop_end_of_input_keys() {}
};

// The program-wide keyboard: one without keys (waits only sleep) until the
// top of the run installs the terminal's.
Keyboard& keyboard();
void set_keyboard(Keyboard* replacement);  // nullptr: back to none

}  // namespace osplotm::platform
