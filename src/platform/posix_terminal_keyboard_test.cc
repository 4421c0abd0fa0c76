// The keyboard of a real (pseudo-)terminal: the wait notices a key without
// taking it, keys typed earlier do not count, a key is read whole.
#include "platform/posix_terminal_keyboard.h"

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
#include "pty_process.h"
#include "runtime/console_wait.h"

namespace osplotm::platform {
namespace {

using osplotm::testing::PtyProcess;
using namespace std::chrono_literals;

void say(const std::string& text) {
  const std::string line = text + "\n";
  // A child that cannot report ends at once with status 120, so the parent's check of the exit
  // status fails too.
  if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) ::_exit(120);
}

std::int64_t host_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The unread bytes of the child's terminal, read now.
std::string drain(int fd) {
  // Stops at the first read that yields no byte. Callers set O_NONBLOCK first; without it the read
  // on an empty terminal would block and the child would hang.
  std::string bytes;
  char c;
  while (::read(fd, &c, 1) == 1) bytes += c;
  return bytes;
}

TEST(TerminalKeyboardTest, AKeyDuringAWaitWithoutTimeLimitEndsItAndStaysUnread) {
  PtyProcess child([] {
    TerminalKeyboard keys;
    // The wait below is given no keyboard, so this one has to be registered before it.
    set_keyboard(&keys);
    say(keys.present() ? "WAITING" : "NO KEYBOARD");
    wait_for_key_or_time(0);  // only a key can end this one
    say("ENDED with " + std::to_string(keys.waiting()) + " waiting");
    ::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    // Read while the keyboard object still lives: its modes hand over a key without waiting for
    // the end of a line.
    say("UNREAD [" + drain(STDIN_FILENO) + "]");
    return 0;
  });
  // The terminal turns the newline that the child writes into a carriage return and a newline.
  ASSERT_TRUE(child.read_until_contains("WAITING\r\n")) << child.output();
  child.send("k");
  // Had the key come before the wait took its count, a second one ends it.
  if (!child.read_until_contains("ENDED", 2s)) child.send("k");
  ASSERT_TRUE(child.read_until_contains("UNREAD [")) << child.output();
  EXPECT_EQ(child.wait(), 0);
  const std::string& out = child.output();
  // "UNREAD [" is 8 characters long, so the first k in the output has to be the one right after
  // the bracket. The child's own texts hold no small k; an echo would put one earlier.
  EXPECT_EQ(out.find('k'), out.find("UNREAD [") + 8) << "no echo before the key is read: " << out;
  // The closing bracket is left out of the match, since a second k may have been sent.
  EXPECT_NE(out.find("UNREAD [k"), std::string::npos) << out;
}

TEST(TerminalKeyboardTest, AKeyTypedBeforeTheWaitDoesNotShortenIt) {
  PtyProcess child([] {
    TerminalKeyboard keys;
    set_keyboard(&keys);
    say("READY");
    while (keys.waiting() == 0) ::usleep(1000);
    // The clock starts once the key is in the buffer, so the wait is sure to begin with a key
    // already there.
    const std::int64_t start = host_ms();
    wait_for_key_or_time(1);  // 18 ticks, 989 ms
    const std::int64_t waited = host_ms() - start;
    say(std::string(waited >= 989 ? "FULL" : "SHORT") + " WAIT, " + std::to_string(keys.waiting()) +
        " waiting");
    return 0;
  });
  ASSERT_TRUE(child.read_until_contains("READY")) << child.output();
  child.send("x");
  EXPECT_EQ(child.wait(), 0);
  // The count of 1 shows that the wait also left the early key unread.
  EXPECT_NE(child.output().find("FULL WAIT, 1 waiting"), std::string::npos) << child.output();
}

// One call of read_key against the bytes sent at once. What is left over is counted in bytes, as
// waiting() does: "ab" leaves 1, while the three bytes of Up are one key and leave 0.
struct KeyCase {
  const char* name;
  const char* typed;
  int left_over;
};

class ReadKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ReadKeyTest, OneKeyIsReadWhole) {
  PtyProcess child([] {
    TerminalKeyboard keys;
    // Said after the keyboard is set up, so that the bytes arrive under its modes.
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

// The sequences differ in where they end: F5 at its tilde, F1 one byte after the O, ConsoleF1
// after a second bracket, and the umlaut after its second UTF-8 byte. A reader that stopped early
// would leave a count above 0.
INSTANTIATE_TEST_SUITE_P(Keys, ReadKeyTest,
                         ::testing::Values(KeyCase{"Letter", "ab", 1}, KeyCase{"Up", "\x1b[A", 0},
                                           KeyCase{"UpThenLetter", "\x1b[Az", 1},
                                           KeyCase{"F5", "\x1b[15~", 0}, KeyCase{"F1", "\x1bOP", 0},
                                           KeyCase{"ConsoleF1", "\x1b[[A", 0},
                                           KeyCase{"AltX", "\x1bx", 0},
                                           KeyCase{"Umlaut", "\xC3\xA4", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalKeyboardTest, ModesComeBackAndDiscardEmptiesTheBuffer) {
  PtyProcess child([] {
    termios before;
    ::tcgetattr(STDIN_FILENO, &before);
    {
      // The inner block ends the keyboard's life before the modes are read again, so its
      // destructor has to put them back.
      TerminalKeyboard keys;
      termios during;
      ::tcgetattr(STDIN_FILENO, &during);
      // Both must be off: ECHO would show the keys, ICANON would hold them until a line ends.
      say((during.c_lflag & (ECHO | ICANON)) == 0 ? "QUIET" : "NOT QUIET");
      while (keys.waiting() < 3) ::usleep(1000);
      keys.discard_waiting();
      say("AFTER DISCARD " + std::to_string(keys.waiting()));
    }
    termios after;
    ::tcgetattr(STDIN_FILENO, &after);
    say(after.c_lflag == before.c_lflag ? "RESTORED" : "NOT RESTORED");
    return 0;
  });
  ASSERT_TRUE(child.read_until_contains("QUIET")) << child.output();
  child.send("abc");
  EXPECT_EQ(child.wait(), 0);
  EXPECT_NE(child.output().find("AFTER DISCARD 0"), std::string::npos) << child.output();
  EXPECT_NE(child.output().find("RESTORED"), std::string::npos) << child.output();
  // "QUIET" and "RESTORED" are also found inside "NOT QUIET" and "NOT RESTORED"; this check tells
  // them apart.
  EXPECT_EQ(child.output().find("NOT"), std::string::npos) << child.output();
}

TEST(TerminalKeyboardTest, WithoutAControllingTerminalThereIsNoKeyboard) {
  PtyProcess child([] {
    // The child leads the terminal's session; its own child can leave it
    // for a new session, which has no controlling terminal.
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      // setsid fails for the leader of a process group, which a newly forked process is not.
      // Descriptor 0 is still the terminal here, so a missing keyboard comes from the session and
      // not from a closed input.
      if (::setsid() < 0) ::_exit(3);
      TerminalKeyboard keys;
      say(keys.present() ? "PRESENT" : "ABSENT");
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(grandchild, &status, 0);
    // Passes on the grandchild's status, 3 for a failed setsid; 4 stands for an end by a signal.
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
TEST(TerminalKeyboardKeysTest, TheInterruptCharacterIsAKeyWhileAsked) {
  PtyProcess child([] {
    TerminalKeyboard keys;
    keys.take_interrupt_as_key(true);
    termios during{};
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    ::tcgetattr(tty, &during);
    say(during.c_cc[VINTR] == _POSIX_VDISABLE ? "NO INTERRUPT" : "INTERRUPT STILL SET");
    while (keys.waiting() == 0) ::usleep(1000);
    say("KEYS " + std::to_string(keys.waiting()));
    keys.take_interrupt_as_key(false);
    termios after{};
    ::tcgetattr(tty, &after);
    // 3 is Ctrl-C, the interrupt character a new terminal starts with.
    say(after.c_cc[VINTR] == 3 ? "INTERRUPT BACK" : "INTERRUPT LOST");
    return 0;
  });
  ASSERT_TRUE(child.read_until_contains("NO INTERRUPT")) << child.output();
  // Were the interrupt character still set, this byte would raise SIGINT instead of being counted
  // as a key.
  child.send("\x03");
  ASSERT_TRUE(child.read_until_contains("INTERRUPT BACK")) << child.output();
  EXPECT_NE(child.output().find("KEYS 1"), std::string::npos);
  EXPECT_EQ(child.wait(), 0);
}

// The end-of-file and interrupt characters are taken out from among the
// waiting keys; the others stay, in their order.
TEST(TerminalKeyboardKeysTest, DroppingTheEndKeysLeavesTheOthersInOrder) {
  PtyProcess child([] {
    // Asks whether TIOCSTI is allowed without putting anything back: a system that allows it goes
    // on to read the null address and fails with EFAULT, one that refuses it gives another error.
    if (::ioctl(STDIN_FILENO, TIOCSTI, nullptr) == 0 || errno != EFAULT) {
      say("NO PUT BACK");
      return 0;
    }
    TerminalKeyboard keys;
    // Without this the \x03 among the typed bytes would become a signal.
    keys.take_interrupt_as_key(true);
    say("TYPE");
    while (keys.waiting() < 8) ::usleep(1000);
    keys.drop_end_of_input_keys();
    keys.take_interrupt_as_key(false);
    say("LEFT " + std::to_string(keys.waiting()));
    ::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    std::string unread = drain(STDIN_FILENO);
    for (char& c : unread) {
      // A raw escape would start a control sequence in the output; as E it can be compared as
      // text.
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
  // Eight bytes, the count the child waits for. The literal is split because "\x03b" would be read
  // as one hexadecimal escape.
  child.send(
      "a\x04\x1b[A\x03"
      "b\x04");
  ASSERT_TRUE(child.read_until_contains("]")) << child.output();
  EXPECT_EQ(child.wait(), 0);
  // Two \x04 and one \x03 are gone from the 8 bytes; a, the three of the Up key and b remain.
  EXPECT_NE(child.output().find("LEFT 5"), std::string::npos) << child.output();
  EXPECT_NE(child.output().find("UNREAD [aE[Ab]"), std::string::npos) << child.output();
}

}  // namespace
}  // namespace osplotm::platform
