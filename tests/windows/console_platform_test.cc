// The Windows platform's console pieces on a real console: the keyboard on
// the console's input buffer, the standard output's screen and the window's
// title. Built for Windows; needs a console, so console_test.cc runs it
// under Wine on a pseudo-terminal.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cases/texts.h"
#include "platform/signals.h"
#include "windows/windows_keyboard.h"
#include "windows/windows_signals.h"
#include "windows/windows_standard_streams.h"

namespace osplotm::platform {
namespace {

HANDLE console_input() {
  return ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

INPUT_RECORD key(WORD virtual_key, wchar_t c, bool down, DWORD control = 0) {
  INPUT_RECORD event{};
  event.EventType = KEY_EVENT;
  event.Event.KeyEvent.bKeyDown = down;
  event.Event.KeyEvent.wRepeatCount = 1;
  event.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  event.Event.KeyEvent.uChar.UnicodeChar = c;
  event.Event.KeyEvent.dwControlKeyState = control;
  return event;
}

INPUT_RECORD focus() {
  INPUT_RECORD event{};
  event.EventType = FOCUS_EVENT;
  event.Event.FocusEvent.bSetFocus = TRUE;
  return event;
}

void type(HANDLE input, const std::vector<INPUT_RECORD>& events) {
  DWORD written = 0;
  ASSERT_TRUE(
      ::WriteConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &written));
  ASSERT_EQ(written, events.size());
}

std::vector<INPUT_RECORD> waiting_events(HANDLE input) {
  DWORD count = 0;
  ::GetNumberOfConsoleInputEvents(input, &count);
  std::vector<INPUT_RECORD> events(count);
  DWORD got = 0;
  if (count > 0) ::PeekConsoleInputW(input, events.data(), count, &got);
  events.resize(got);
  return events;
}

class ConsoleKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(input_, INVALID_HANDLE_VALUE) << "no console: run on a terminal";
    ::FlushConsoleInputBuffer(input_);
  }
  void TearDown() override {
    ::FlushConsoleInputBuffer(input_);
    ::CloseHandle(input_);
  }
  HANDLE input_ = console_input();
};

// Key-downs count, Shift alone among them; key-ups and focus events do not.
TEST_F(ConsoleKeys, KeyDownsInTheBufferAreTheKeysWaiting) {
  WindowsKeyboard keyboard;
  ASSERT_TRUE(keyboard.present());
  EXPECT_EQ(keyboard.waiting(), 0);
  EXPECT_FALSE(keyboard.wait_for_more_than(0, 100));
  type(input_, {focus(), key('A', L'a', true), key('A', L'a', false), key(VK_SHIFT, 0, true),
                key(VK_SHIFT, 0, false), focus(), key('B', L'b', true)});
  EXPECT_EQ(keyboard.waiting(), 3);
  EXPECT_TRUE(keyboard.wait_for_more_than(2, 1000));
  EXPECT_FALSE(keyboard.wait_for_more_than(3, 100));
  EXPECT_EQ(keyboard.waiting(), 3) << "counting reads no key";

  keyboard.read_key();
  EXPECT_EQ(keyboard.waiting(), 2) << "one key taken";
  keyboard.discard_waiting();
  EXPECT_EQ(keyboard.waiting(), 0);
  EXPECT_TRUE(waiting_events(input_).empty());
}

// A key typed during the wait ends it although keys wait already (they
// keep the input handle signalled), and every key stays, in its order.
TEST_F(ConsoleKeys, AKeyTypedWhileKeysWaitEndsTheWaitAndAllStayInOrder) {
  WindowsKeyboard keyboard;
  type(input_, {key('A', L'a', true), key('A', L'a', false)});
  ASSERT_EQ(keyboard.waiting(), 1);
  std::thread typist([this] {
    ::Sleep(300);
    type(input_, {key('B', L'b', true)});
  });
  EXPECT_TRUE(keyboard.wait_for_more_than(1, 5000));
  typist.join();
  std::vector<INPUT_RECORD> left = waiting_events(input_);
  std::erase_if(left, [](const INPUT_RECORD& event) { return !event.Event.KeyEvent.bKeyDown; });
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].Event.KeyEvent.uChar.UnicodeChar, L'a');
  EXPECT_EQ(left[1].Event.KeyEvent.uChar.UnicodeChar, L'b');
}

// While the interrupt is a key, the console leaves Ctrl-C in the buffer;
// afterwards Ctrl-C and Ctrl-Z (the end of file) are taken out, the rest
// left in order.
TEST_F(ConsoleKeys, CtrlCIsAKeyWhileAskedAndTheEndKeysAreDroppedAfter) {
  DWORD found = 0;
  ASSERT_TRUE(::GetConsoleMode(input_, &found));
  {
    WindowsKeyboard keyboard;
    DWORD mode = 0;
    ::GetConsoleMode(input_, &mode);
    EXPECT_EQ(mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
    EXPECT_NE(mode & ENABLE_PROCESSED_INPUT, 0u);
    keyboard.take_interrupt_as_key(true);
    ::GetConsoleMode(input_, &mode);
    EXPECT_EQ(mode & ENABLE_PROCESSED_INPUT, 0u);

    type(input_, {key('X', L'x', true), key('C', 0x03, true, LEFT_CTRL_PRESSED),
                  key('C', 0x03, false, LEFT_CTRL_PRESSED), key('Z', 0x1A, true, LEFT_CTRL_PRESSED),
                  key('Y', L'y', true)});
    keyboard.drop_end_of_input_keys();
    const std::vector<INPUT_RECORD> left = waiting_events(input_);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].Event.KeyEvent.uChar.UnicodeChar, L'x');
    EXPECT_EQ(left[1].Event.KeyEvent.uChar.UnicodeChar, L'y');
    keyboard.take_interrupt_as_key(false);
    ::GetConsoleMode(input_, &mode);
    EXPECT_NE(mode & ENABLE_PROCESSED_INPUT, 0u);
  }
  DWORD after = 0;
  ::GetConsoleMode(input_, &after);
  EXPECT_EQ(after, found) << "the keyboard's end puts the mode back";
  EXPECT_EQ(waiting_events(input_).size(), 2u) << "the keys left stay for whatever reads next";
}

CHAR_INFO cell_at(HANDLE output, int row, int column) {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  ::GetConsoleScreenBufferInfo(output, &screen);
  CHAR_INFO cell{};
  SMALL_RECT area{static_cast<SHORT>(screen.srWindow.Left + column - 1),
                  static_cast<SHORT>(screen.srWindow.Top + row - 1),
                  static_cast<SHORT>(screen.srWindow.Left + column - 1),
                  static_cast<SHORT>(screen.srWindow.Top + row - 1)};
  ::ReadConsoleOutputW(output, &cell, COORD{1, 1}, COORD{0, 0}, &area);
  return cell;
}

// The screen's sequences and UTF-8 text become the console's cells, by VT
// processing or through the cell interface; the console's mode comes back.
TEST(ConsoleScreen, SequencesAndTextBecomeTheConsolesCells) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD found = 0;
  ASSERT_TRUE(::GetConsoleMode(output, &found)) << "no console: run on a terminal";
  {
    WindowsStandardStreams streams;
    ASSERT_TRUE(streams.output_is_terminal());
    const TerminalSize size = streams.output_terminal_size();
    EXPECT_GT(size.rows, 0);
    EXPECT_GT(size.columns, 0);
    // Hidden cursor; bright blue on blue box corners, "hi" in yellow on
    // red, then the rest of the row erased in light grey on black.
    streams.write_output("\x1b[?25l\x1b[3;5H\x1b[0;94;44m\xE2\x95\x94\xE2\x95\x90");
    streams.write_output("\x1b[0;93;41mhi\x1b[0;37;40m\x1b[K\x1b[5;1H");
    const wchar_t corner = cell_at(output, 3, 5).Char.UnicodeChar;
    EXPECT_EQ(corner, L'\u2554');
    EXPECT_EQ(cell_at(output, 3, 6).Char.UnicodeChar, L'\u2550');
    EXPECT_EQ(cell_at(output, 3, 5).Attributes & 0xFF, 0x19);
    EXPECT_EQ(cell_at(output, 3, 7).Char.UnicodeChar, L'h');
    EXPECT_EQ(cell_at(output, 3, 8).Attributes & 0xFF, 0x4E);
    EXPECT_EQ(cell_at(output, 3, 9).Char.UnicodeChar, L' ');
    EXPECT_EQ(cell_at(output, 3, 9).Attributes & 0xFF, 0x07);
    CONSOLE_CURSOR_INFO cursor{};
    ::GetConsoleCursorInfo(output, &cursor);
    EXPECT_FALSE(cursor.bVisible);
    CONSOLE_SCREEN_BUFFER_INFO screen;
    ::GetConsoleScreenBufferInfo(output, &screen);
    EXPECT_EQ(screen.dwCursorPosition.Y - screen.srWindow.Top, 4)
        << "cursor " << screen.dwCursorPosition.Y << " window " << screen.srWindow.Top << ".."
        << screen.srWindow.Bottom << " buffer " << screen.dwSize.Y;
    EXPECT_EQ(screen.dwCursorPosition.X - screen.srWindow.Left, 0);
    streams.write_output("\x1b[?25h\x1b[0m");
    ::GetConsoleCursorInfo(output, &cursor);
    EXPECT_TRUE(cursor.bVisible);
  }
  DWORD after = 0;
  ::GetConsoleMode(output, &after);
  EXPECT_EQ(after, found);
}

// The two reset sequences an emergency exit may write: of different lengths and bytes,
// so that a mix of the two, or a length of one with the bytes of the other,
// is neither.
const std::string first_reset_sequence(40, 'a');
const std::string second_reset_sequence = "bbbbbbbbbbbbbbbbbbbb";

// The run of an emergency exit, started by the test below as a process of its
// own on the same console: the bytes the exit writes go to the pipe it was
// given (a console call on a pipe fails and does nothing), and the main
// thread keeps new ones without a pause until a control event ends it.
TEST(ConsoleEmergencyExit, DISABLED_ProcessKeepingResetSequences) {
  const char* pipe = std::getenv("OSPLOTM_EMERGENCY_EXIT_PIPE");
  ASSERT_NE(pipe, nullptr);
  const HANDLE output = reinterpret_cast<HANDLE>(std::strtoull(pipe, nullptr, 16));
  catch_end_signals();
  keep_console_output(output, 0, CONSOLE_CURSOR_INFO{}, 0, true);
  keep_reset_sequence(first_reset_sequence);
  DWORD written = 0;
  ::WriteFile(output, "R", 1, &written, nullptr);  // ready
  for (unsigned long round = 0;; ++round) {
    keep_reset_sequence(round % 2 == 0 ? second_reset_sequence : first_reset_sequence);
  }
}

// Ctrl-C raised again and again at a run that keeps its reset sequence
// anew without a pause: the first event is recorded, the second ends the process
// from the handler's thread, which writes the sequence kept last or the one
// before, whole, never a mix. Each round is a process; 40 rounds.
TEST(ConsoleEmergencyExit, TheHandlerThreadWritesAWholeResetSequenceWhileTheRunKeepsNewOnes) {
  wchar_t program[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  // Raised for every process on the console (Wine raises no event for one
  // group alone), it reaches this process too, which takes it.
  ASSERT_TRUE(::SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE));
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, &inherited, 0));
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    char value[32];
    std::snprintf(value, sizeof value, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(write_end)));
    ::SetEnvironmentVariableA("OSPLOTM_EMERGENCY_EXIT_PIPE", value);
    std::wstring line =
        L"\"" + std::wstring(program) +
        L"\" --gtest_also_run_disabled_tests "
        L"--gtest_filter=ConsoleEmergencyExit.DISABLED_ProcessKeepingResetSequences";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &process));
    ::CloseHandle(write_end);
    ::SetEnvironmentVariableA("OSPLOTM_EMERGENCY_EXIT_PIPE", nullptr);
    char ready = 0;
    DWORD got = 0;
    ASSERT_TRUE(::ReadFile(read_end, &ready, 1, &got, nullptr) && got == 1 && ready == 'R');
    int raised = 0;
    while (::WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT && raised < 100000) {
      ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
      ++raised;
    }
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    EXPECT_EQ(status, DWORD{128 + 2});
    std::string written;
    char block[256];
    while (::ReadFile(read_end, block, sizeof block, &got, nullptr) && got > 0) {
      written.append(block, got);
    }
    EXPECT_TRUE(written == first_reset_sequence || written == second_reset_sequence)
        << "'" << written << "'";
    ::CloseHandle(read_end);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (::testing::Test::HasFailure()) break;
  }
}

std::wstring console_title() {
  std::wstring title(32768, L'\0');
  title.resize(::GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size())));
  return title;
}

// osplotm.exe (beside this program) on this console, failing with a report
// that waits for a key: while it waits the window's title is the
// diagnostic line; after the key the title is the one it found.
TEST(ConsoleTitle, TheReportsDiagnosticIsTheTitleWhileItWaitsAndTheTitleComesBack) {
  wchar_t program[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  ASSERT_GT(length, 0u);
  std::wstring osplotm(program, length);
  osplotm.replace(osplotm.rfind(L'\\') + 1, std::wstring::npos, L"osplotm.exe");
  wchar_t temporary[MAX_PATH];
  ASSERT_GT(::GetTempPathW(MAX_PATH, temporary), 0u);
  const std::wstring directory =
      std::wstring(temporary) + L"osplotm-title-" + std::to_wstring(::GetCurrentProcessId());
  ASSERT_TRUE(::CreateDirectoryW(directory.c_str(), nullptr));
  const std::wstring configuration = directory + L"\\OSPLOTM.CFG";
  // A configuration of one empty line: the source's name is read past its
  // end, and the report waits.
  const HANDLE file = ::CreateFileW(configuration.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, "\r\n", 2, &written, nullptr);
  ::CloseHandle(file);

  const std::wstring found = L"the title before osplotm";
  ASSERT_TRUE(::SetConsoleTitleW(found.c_str()));
  std::wstring line = L"\"" + osplotm + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               directory.c_str(), &startup, &process));
  // The title changes once the report waits (or the program ended without).
  std::wstring waiting = found;
  for (int round = 0; round < 400 && waiting == found; ++round) {
    if (::WaitForSingleObject(process.hProcess, 50) != WAIT_TIMEOUT) break;
    waiting = console_title();
  }
  // A key every 100 ms until it ends: the prompt first empties the keyboard.
  const HANDLE input = console_input();
  for (int round = 0; round < 100; ++round) {
    if (::WaitForSingleObject(process.hProcess, 100) != WAIT_TIMEOUT) break;
    type(input, {key('X', L'x', true), key('X', L'x', false)});
  }
  EXPECT_EQ(::WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ::FlushConsoleInputBuffer(input);
  ::CloseHandle(input);
  const std::wstring after = console_title();
  ::DeleteFileW(configuration.c_str());
  ::DeleteFileW((directory + L"\\OSPLOTM.ERR").c_str());
  ::RemoveDirectoryW(directory.c_str());

  EXPECT_EQ(status, 255u);
  const std::string expected = test::texts::diagnostic_start + test::texts::input_past_end;
  EXPECT_TRUE(waiting.starts_with(std::wstring(expected.begin(), expected.end())))
      << std::string(waiting.begin(), waiting.end());
  EXPECT_EQ(after, found) << std::string(after.begin(), after.end());
}

}  // namespace
}  // namespace osplotm::platform
