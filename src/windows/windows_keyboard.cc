#include "windows/windows_keyboard.h"

#include <algorithm>
#include <vector>

#include "platform/signals.h"
#include "windows/windows_signals.h"

namespace osplotm::platform {
namespace {

// The longest wait with the waiting events taken out of the buffer: they
// are put back, in order, at least this often.
constexpr std::int64_t held_out_ms = 50;

bool is_key_down(const INPUT_RECORD& event) {
  return event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown;
}

std::vector<INPUT_RECORD> peek_all(HANDLE input) {
  DWORD count = 0;
  if (!::GetNumberOfConsoleInputEvents(input, &count) || count == 0) return {};
  std::vector<INPUT_RECORD> events(count);
  DWORD got = 0;
  if (!::PeekConsoleInputW(input, events.data(), count, &got)) return {};
  events.resize(got);
  return events;
}

// Every event in the buffer, taken out.
std::vector<INPUT_RECORD> take_all(HANDLE input) {
  std::vector<INPUT_RECORD> events = peek_all(input);
  DWORD got = 0;
  if (events.empty() ||
      !::ReadConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &got)) {
    return {};
  }
  events.resize(got);
  return events;
}

void put_back(HANDLE input, const std::vector<INPUT_RECORD>& events) {
  DWORD written = 0;
  if (!events.empty()) {
    ::WriteConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &written);
  }
}

std::int64_t now_ms() {
  return static_cast<std::int64_t>(::GetTickCount64());
}

}  // namespace

// Only while standard output is the console: with it redirected (to a
// pager that reads the console too) the keys are the other program's.
WindowsKeyboard::WindowsKeyboard() {
  DWORD output_mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &output_mode)) return;
  const HANDLE input =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  if (!::GetConsoleMode(input, &found_mode_)) {
    ::CloseHandle(input);
    return;
  }
  input_ = input;
  const DWORD quiet =
      (found_mode_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                         ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT)) |
      ENABLE_PROCESSED_INPUT;
  mode_changed_ = ::SetConsoleMode(input_, quiet) != 0;
  run_mode_ = mode_changed_ ? quiet : found_mode_;
  if (mode_changed_) keep_console_input(input_, found_mode_);
}

WindowsKeyboard::~WindowsKeyboard() {
  if (input_ == INVALID_HANDLE_VALUE) return;
  deliver_interrupt_as_key(INVALID_HANDLE_VALUE);
  if (mode_changed_) {
    keep_console_input(INVALID_HANDLE_VALUE, 0);
    ::SetConsoleMode(input_, found_mode_);
  }
  ::CloseHandle(input_);
}

void WindowsKeyboard::drop_leading_non_keys() {
  INPUT_RECORD event;
  DWORD got = 0;
  while (::PeekConsoleInputW(input_, &event, 1, &got) && got == 1 && !is_key_down(event)) {
    ::ReadConsoleInputW(input_, &event, 1, &got);
  }
}

int WindowsKeyboard::waiting() {
  if (input_ == INVALID_HANDLE_VALUE) return 0;
  drop_leading_non_keys();
  const std::vector<INPUT_RECORD> events = peek_all(input_);
  return static_cast<int>(std::count_if(events.begin(), events.end(), is_key_down));
}

bool WindowsKeyboard::wait_for_input(DWORD milliseconds) {
  const HANDLE watched[2] = {input_, end_event()};
  return ::WaitForMultipleObjects(2, watched, FALSE, milliseconds) == WAIT_OBJECT_0;
}

// The console takes what is typed into its buffer while the program waits
// on the input handle (Wine's, on a terminal, only then), so the wait is on
// the handle itself. Keys that wait already keep it signalled: for the
// wait they are taken out of the buffer, and put back in their order.
bool WindowsKeyboard::wait_for_more_than(int count, int milliseconds) {
  if (waiting() > count) return true;
  if (input_ == INVALID_HANDLE_VALUE) {
    ::WaitForSingleObject(end_event(), static_cast<DWORD>(std::max(0, milliseconds)));
    return false;
  }
  const std::int64_t end = now_ms() + milliseconds;
  for (;;) {
    const std::int64_t left = end - now_ms();
    if (left <= 0 || caught_signal() != 0) return false;
    if (peek_all(input_).empty()) {
      wait_for_input(static_cast<DWORD>(left));
    } else {
      // The keys waiting keep the handle signalled, so they are taken out
      // for a short wait and put back in front of what came meanwhile.
      std::vector<INPUT_RECORD> held = take_all(input_);
      wait_for_input(static_cast<DWORD>(std::min(left, held_out_ms)));
      const std::vector<INPUT_RECORD> arrived = take_all(input_);
      held.insert(held.end(), arrived.begin(), arrived.end());
      put_back(input_, held);
    }
    if (waiting() > count) return true;
  }
}

void WindowsKeyboard::discard_waiting() {
  if (input_ != INVALID_HANDLE_VALUE) ::FlushConsoleInputBuffer(input_);
}

void WindowsKeyboard::take_interrupt_as_key(bool on) {
  if (input_ == INVALID_HANDLE_VALUE) return;
  const DWORD mode = on ? run_mode_ & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT) : run_mode_;
  ::SetConsoleMode(input_, mode);
  deliver_interrupt_as_key(on ? input_ : INVALID_HANDLE_VALUE);
}

void WindowsKeyboard::drop_end_of_input_keys() {
  if (input_ == INVALID_HANDLE_VALUE) return;
  std::vector<INPUT_RECORD> events = take_all(input_);
  std::erase_if(events, [](const INPUT_RECORD& event) {
    if (event.EventType != KEY_EVENT) return false;
    const wchar_t c = event.Event.KeyEvent.uChar.UnicodeChar;
    return c == 0x03 || c == 0x1A;
  });
  put_back(input_, events);
}

int WindowsKeyboard::read_key() {
  if (input_ == INVALID_HANDLE_VALUE) return -1;
  for (;;) {
    if (!wait_for_input(INFINITE)) return -1;  // an end event
    INPUT_RECORD event;
    DWORD got = 0;
    if (!::ReadConsoleInputW(input_, &event, 1, &got)) return -1;
    if (got == 1 && is_key_down(event)) {
      const wchar_t c = event.Event.KeyEvent.uChar.UnicodeChar;
      return c < 0x80 ? static_cast<int>(c) : 0;
    }
  }
}

}  // namespace osplotm::platform
