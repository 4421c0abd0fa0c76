// The timed wait on the keyboard of a real (pseudo-)terminal: a key that
// goes down during the wait ends it and stays unread; keys typed earlier do
// not count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "console/console_wait.h"
#include "platform/keyboard.h"
#include "posix/posix_keyboard.h"
#include "support/pty_process.h"

namespace osplotm {
namespace {

using platform::PosixKeyboard;
using platform::set_keyboard;
using test::PtyProcess;
using namespace std::chrono_literals;

void say(const std::string& text) {
  const std::string line = text + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) ::_exit(120);
}

std::int64_t host_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The unread bytes of the child's terminal, read now.
std::string drain(int fd) {
  std::string bytes;
  char c;
  while (::read(fd, &c, 1) == 1) bytes += c;
  return bytes;
}

TEST(TerminalWaitTest, AKeyDuringAWaitWithoutTimeLimitEndsItAndStaysUnread) {
  PtyProcess child([] {
    PosixKeyboard keys;
    set_keyboard(&keys);
    say(keys.present() ? "WAITING" : "NO KEYBOARD");
    wait_for_key_or_time(0);  // only a key can end this one
    say("ENDED with " + std::to_string(keys.waiting()) + " waiting");
    ::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    say("UNREAD [" + drain(STDIN_FILENO) + "]");
    return 0;
  });
  ASSERT_TRUE(child.read_until_contains("WAITING\r\n")) << child.output();
  child.send("k");
  // Had the key come before the wait took its count, a second one ends it.
  if (!child.read_until_contains("ENDED", 2s)) child.send("k");
  ASSERT_TRUE(child.read_until_contains("UNREAD [")) << child.output();
  EXPECT_EQ(child.wait(), 0);
  const std::string& out = child.output();
  EXPECT_EQ(out.find('k'), out.find("UNREAD [") + 8) << "no echo before the key is read: " << out;
  EXPECT_NE(out.find("UNREAD [k"), std::string::npos) << out;
}

TEST(TerminalWaitTest, AKeyTypedBeforeTheWaitDoesNotShortenIt) {
  PtyProcess child([] {
    PosixKeyboard keys;
    set_keyboard(&keys);
    say("READY");
    while (keys.waiting() == 0) ::usleep(1000);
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
  EXPECT_NE(child.output().find("FULL WAIT, 1 waiting"), std::string::npos) << child.output();
}

}  // namespace
}  // namespace osplotm
