// The keyboard of a real (pseudo-)terminal: a key is read whole, the modes
// come back, the end keys can be taken out of the waiting ones.
#include "posix/posix_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/keyboard.h"
#include "support/pty_process.h"

namespace osplotm::platform {
namespace {

using osplotm::test::PtyProcess;
using namespace std::chrono_literals;

// The line goes out in one unbuffered write, so nothing is left in a buffer that _exit would drop;
// a failed write ends the process with status 120, which the checks for 0 catch.
void say(const std::string& text) {
  const std::string line = text + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) ::_exit(120);
}

// The unread bytes of the child's terminal, read now.
std::string drain(int fd) {
  // The descriptor must be non-blocking: the loop ends when read() gives anything but one byte,
  // and a blocking read on an empty terminal would wait instead.
  std::string bytes;
  char c;
  while (::read(fd, &c, 1) == 1) bytes += c;
  return bytes;
}

struct KeyCase {
  const char* name;
  const char* typed;
  // Bytes still unread after one read_key().
  int left_over;
};

class ReadKeyTest : public ::testing::TestWithParam<KeyCase> {};

// All of `typed` is sent at once and a single key is read, so what waiting() then counts shows
// where read_key() saw the key end.
TEST_P(ReadKeyTest, OneKeyIsReadWhole) {
  PtyProcess child([] {
    PosixKeyboard keys;
    // Said only once the constructor has turned echo and line editing off: the typed bytes then
    // count without a line end and do not show up in the output.
    say("READY");
    keys.read_key();
    say("LEFT " + std::to_string(keys.waiting()));
    return 0;
  });
  ASSERT_TRUE(child.read_until_contains("READY")) << child.output();
  child.send(GetParam().typed);
  EXPECT_EQ(child.wait(), 0);
  EXPECT_NE(child.output().find("LEFT " + std::to_string(GetParam().left_over)), std::string::npos)
      << child.output();
}

// In "\x1b[Az" the A (0x41) ends the sequence and z stays, so 1 is left. The digits of "\x1b[15~"
// are below 0x40 and do not end it, nor does the second [ of "\x1b[[A". The lead byte 0xC3 brings
// one continuation byte.
INSTANTIATE_TEST_SUITE_P(Keys, ReadKeyTest,
                         ::testing::Values(KeyCase{"Letter", "ab", 1}, KeyCase{"Up", "\x1b[A", 0},
                                           KeyCase{"UpThenLetter", "\x1b[Az", 1},
                                           KeyCase{"F5", "\x1b[15~", 0}, KeyCase{"F1", "\x1bOP", 0},
                                           KeyCase{"ConsoleF1", "\x1b[[A", 0},
                                           KeyCase{"AltX", "\x1bx", 0},
                                           KeyCase{"Umlaut", "\xC3\xA4", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PosixKeyboardTest, ModesComeBackAndDiscardEmptiesTheBuffer) {
  PtyProcess child([] {
    termios before;
    ::tcgetattr(STDIN_FILENO, &before);
    {
      PosixKeyboard keys;
      termios during;
      ::tcgetattr(STDIN_FILENO, &during);
      say((during.c_lflag & (ECHO | ICANON)) == 0 ? "QUIET" : "NOT QUIET");
      while (keys.waiting() < 3) ::usleep(1000);
      // All three bytes have arrived by now; one that came after the flush would be counted.
      keys.discard_waiting();
      say("AFTER DISCARD " + std::to_string(keys.waiting()));
    }
    // The destructor has run at the end of the block above, so these are the modes it left.
    termios after;
    ::tcgetattr(STDIN_FILENO, &after);
    say(after.c_lflag == before.c_lflag ? "RESTORED" : "NOT RESTORED");
    return 0;
  });
  // "NOT QUIET" contains "QUIET" too, so this wait ends either way, as the search for "RESTORED"
  // would succeed; the last check, that no "NOT" was printed, tells them apart.
  ASSERT_TRUE(child.read_until_contains("QUIET")) << child.output();
  child.send("abc");
  EXPECT_EQ(child.wait(), 0);
  EXPECT_NE(child.output().find("AFTER DISCARD 0"), std::string::npos) << child.output();
  EXPECT_NE(child.output().find("RESTORED"), std::string::npos) << child.output();
  EXPECT_EQ(child.output().find("NOT"), std::string::npos) << child.output();
}

TEST(PosixKeyboardTest, WithoutAControllingTerminalThereIsNoKeyboard) {
  PtyProcess child([] {
    // The child leads the terminal's session; its own child can leave it
    // for a new session, which has no controlling terminal.
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      // setsid() fails for the leader of a process group, hence the fork. Standard output is still
      // the terminal, but no longer that of this session, so the constructor gives up before it
      // opens /dev/tty.
      if (::setsid() < 0) ::_exit(3);
      PosixKeyboard keys;
      say(keys.present() ? "PRESENT" : "ABSENT");
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(grandchild, &status, 0);
    // Passes on 3 (no new session) or 120 (failed write); 4 stands for an end by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
  });
  EXPECT_EQ(child.wait(), 0);
  EXPECT_NE(child.output().find("ABSENT"), std::string::npos) << child.output();
}

}  // namespace
}  // namespace osplotm::platform

namespace osplotm::platform {
namespace {

// While the interrupt character is a key it comes as a byte, and no signal;
// afterwards the terminal has its interrupt character again.
TEST(PosixKeyboardKeysTest, TheInterruptCharacterIsAKeyWhileAsked) {
  PtyProcess child([] {
    PosixKeyboard keys;
    keys.take_interrupt_as_key(true);
    termios during{};
    // A descriptor of the test's own: the modes are asked of the terminal, not of the keyboard
    // object.
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    ::tcgetattr(tty, &during);
    say(during.c_cc[VINTR] == _POSIX_VDISABLE ? "NO INTERRUPT" : "INTERRUPT STILL SET");
    while (keys.waiting() == 0) ::usleep(1000);
    say("KEYS " + std::to_string(keys.waiting()));
    keys.take_interrupt_as_key(false);
    termios after{};
    ::tcgetattr(tty, &after);
    say(after.c_cc[VINTR] == 3 ? "INTERRUPT BACK" : "INTERRUPT LOST");
    return 0;
  });
  // Ctrl-C must not be sent sooner: with the interrupt character still set it would raise SIGINT
  // instead of waiting as a byte.
  ASSERT_TRUE(child.read_until_contains("NO INTERRUPT")) << child.output();
  child.send("\x03");
  ASSERT_TRUE(child.read_until_contains("INTERRUPT BACK")) << child.output();
  EXPECT_NE(child.output().find("KEYS 1"), std::string::npos);
  EXPECT_EQ(child.wait(), 0);
}

// The end-of-file and interrupt characters are taken out from among the
// waiting keys; the others stay, in their order.
TEST(PosixKeyboardKeysTest, DroppingTheEndKeysLeavesTheOthersInOrder) {
  PtyProcess child([] {
    // The same probe as in can_put_keys_back(), made first because without TIOCSTI eight waiting
    // bytes would all be left as they are.
    if (::ioctl(STDIN_FILENO, TIOCSTI, nullptr) == 0 || errno != EFAULT) {
      say("NO PUT BACK");
      return 0;
    }
    PosixKeyboard keys;
    keys.take_interrupt_as_key(true);
    say("TYPE");
    while (keys.waiting() < 8) ::usleep(1000);
    keys.drop_end_of_input_keys();
    keys.take_interrupt_as_key(false);
    say("LEFT " + std::to_string(keys.waiting()));
    ::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    // Read while `keys` still lives: with line editing off, bytes without a line end can be read.
    std::string unread = drain(STDIN_FILENO);
    for (char& c : unread) {
      // A visible letter stands for ESC, so the result can be compared as plain text.
      if (c == '\x1b') c = 'E';
    }
    say("UNREAD [" + unread + "]");
    return 0;
  });
  ASSERT_TRUE(child.read_until([](const std::string& out) {
    return out.find("TYPE") != std::string::npos || out.find("NO PUT BACK") != std::string::npos;
  })) << child.output();
  if (child.output().find("NO PUT BACK") != std::string::npos) {
    GTEST_SKIP() << "the system lets no key be put back into a terminal (TIOCSTI)";
  }
  // The literal is split because a hex escape takes every hex digit that follows: "\x03b" would be
  // one character, not Ctrl-C and b.
  child.send(
      "a\x04\x1b[A\x03"
      "b\x04");
  ASSERT_TRUE(child.read_until_contains("]")) << child.output();
  EXPECT_EQ(child.wait(), 0);
  // Of the eight bytes, two Ctrl-D and one Ctrl-C go; a, ESC, [, A and b remain.
  EXPECT_NE(child.output().find("LEFT 5"), std::string::npos) << child.output();
  EXPECT_NE(child.output().find("UNREAD [aE[Ab]"), std::string::npos) << child.output();
}

}  // namespace
}  // namespace osplotm::platform
