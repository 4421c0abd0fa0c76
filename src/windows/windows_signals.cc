#include "windows/windows_signals.h"

#include <windows.h>

#include <cstring>

#include "platform/signals.h"

namespace osplotm::platform {

namespace {

// The signal numbers the run ends with, 128 + each: those of the C library
// for Ctrl-C and Ctrl-Break, a hang-up's for a console that goes away.
constexpr int interrupt_signal = 2;  // SIGINT
constexpr int break_signal = 21;     // SIGBREAK
constexpr int hang_up_signal = 1;

// A console that is closed, or a session that ends, gives the handler this
// long before the system ends the process: the run has that time to close
// its channels.
constexpr DWORD closing_grace_ms = 4000;

// What an emergency exit puts back, handed from the main thread, which keeps it, to
// the handler's thread, which reads it: each holds the lock while it keeps
// or reads. The main thread holds it only to copy a few values and never
// waits for the handler meanwhile, so the handler waits a moment at most.
SRWLOCK held_lock = SRWLOCK_INIT;

class HeldLock {
 public:
  HeldLock() { ::AcquireSRWLockExclusive(&held_lock); }
  ~HeldLock() { ::ReleaseSRWLockExclusive(&held_lock); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
};

struct ConsoleState {
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD output_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0;
  bool sequences = false;
  char bytes[reset_sequence_capacity] = {};
  std::size_t byte_count = 0;
};
ConsoleState held;

// Where Ctrl-C goes as a key while the run wants it so (under the lock).
HANDLE interrupt_keys_to = INVALID_HANDLE_VALUE;
HANDLE end_set = nullptr;    // an end event came
HANDLE run_ended = nullptr;  // the run has given everything back
bool handler_installed = false;

void make_events() {
  if (end_set == nullptr) end_set = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (run_ended == nullptr) run_ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

// On the handler thread, while the main thread may be anywhere: only
// console calls on kept handles and values, under the lock.
void emergency_restore() {
  const HeldLock lock;
  if (held.output != INVALID_HANDLE_VALUE) {
    if (held.sequences && held.byte_count > 0) {
      DWORD written = 0;
      ::WriteFile(held.output, held.bytes, static_cast<DWORD>(held.byte_count), &written, nullptr);
    }
    ::SetConsoleTextAttribute(held.output, held.attributes);
    ::SetConsoleCursorInfo(held.output, &held.cursor);
    ::SetConsoleMode(held.output, held.output_mode);
  }
  if (held.input != INVALID_HANDLE_VALUE) ::SetConsoleMode(held.input, held.input_mode);
}

// While Ctrl-C is a key, the key goes into the input the run reads.
bool put_interrupt_key() {
  const HeldLock lock;
  if (interrupt_keys_to == INVALID_HANDLE_VALUE) return false;
  INPUT_RECORD key{};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wRepeatCount = 1;
  key.Event.KeyEvent.wVirtualKeyCode = 'C';
  key.Event.KeyEvent.uChar.UnicodeChar = 0x03;
  key.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
  DWORD written = 0;
  ::WriteConsoleInputW(interrupt_keys_to, &key, 1, &written);
  return true;
}

int signal_for(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return interrupt_signal;
    case CTRL_BREAK_EVENT:
      return break_signal;
    default:
      return hang_up_signal;
  }
}

// The first event is recorded for the run to end by; a second one ends the
// process at once, the console put back. TerminateProcess, not ExitProcess:
// nothing of the run's (its locks, its buffers) is touched from here.
// Runs on a thread that the system starts for each event.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT && put_interrupt_key()) return TRUE;
  const int signal = signal_for(event);
  // Two events at once run on two threads: one of them is the first.
  int none = 0;
  if (detail::caught_end_signal.compare_exchange_strong(none, signal)) {
    ::SetEvent(end_set);
    // Returning from these ends the process: wait for the run to end first.
    if (signal == hang_up_signal) {
      if (::WaitForSingleObject(run_ended, closing_grace_ms) != WAIT_OBJECT_0) {
        emergency_restore();
        ::TerminateProcess(::GetCurrentProcess(), 128 + signal);
      }
    }
    return TRUE;
  }
  emergency_restore();
  ::TerminateProcess(::GetCurrentProcess(), 128 + signal);
  return TRUE;
}

}  // namespace

HANDLE end_event() {
  make_events();
  return end_set;
}

void catch_end_signals() {
  make_events();
  detail::caught_end_signal = 0;
  ::ResetEvent(end_set);
  ::ResetEvent(run_ended);
  handler_installed = ::SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
}

void release_end_signals() {
  if (handler_installed) ::SetConsoleCtrlHandler(on_console_event, FALSE);
  handler_installed = false;
  {
    const HeldLock lock;
    interrupt_keys_to = INVALID_HANDLE_VALUE;
    held.input = INVALID_HANDLE_VALUE;
    held.output = INVALID_HANDLE_VALUE;
    held.byte_count = 0;
  }
  if (run_ended != nullptr) ::SetEvent(run_ended);
  detail::caught_end_signal = 0;
  if (end_set != nullptr) ::ResetEvent(end_set);
}

void deliver_interrupt_as_key(HANDLE input) {
  const HeldLock lock;
  interrupt_keys_to = input;
}

void keep_console_input(HANDLE input, DWORD found_mode) {
  const HeldLock lock;
  held.input_mode = found_mode;
  held.input = input;
}

void keep_console_output(HANDLE output, DWORD found_mode, const CONSOLE_CURSOR_INFO& found_cursor,
                         WORD found_attributes, bool sequences) {
  const HeldLock lock;
  held.output_mode = found_mode;
  held.cursor = found_cursor;
  held.attributes = found_attributes;
  held.sequences = sequences;
  held.output = output;
}

void keep_reset_sequence(std::string_view bytes) {
  const HeldLock lock;
  held.byte_count = 0;
  if (bytes.size() > sizeof held.bytes) return;
  std::memcpy(held.bytes, bytes.data(), bytes.size());
  held.byte_count = bytes.size();
}

// The status 128 + n is the end here: Windows has no signal to end by.
void end_by_signal(int) {}

}  // namespace osplotm::platform
