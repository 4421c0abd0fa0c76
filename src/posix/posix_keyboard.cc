#include "posix/posix_keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/signals.h"
#include "posix/posix_signals.h"
#include "posix/posix_terminal_calls.h"

namespace osplotm::platform {
namespace {

constexpr unsigned char escape = 0x1B;
// The bytes of one escape sequence arrive together; a lone Escape key is
// one that nothing follows within this time.
constexpr int sequence_gap_ms = 50;
// While keys wait unread the terminal stays readable, so arrivals are
// looked for by counting, this often.
constexpr int count_interval_ms = 5;

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Standard output must be that terminal: a terminal is the controlling
// one of one session alone. With standard output redirected (a pager that
// reads the terminal too, `osplotm | less`) the terminal's modes and keys
// are the other program's. A terminal that does not take the run's modes
// would give keys only line by line: there is no keyboard then either.
PosixKeyboard::PosixKeyboard() {
  if (::isatty(STDOUT_FILENO) != 1 || ::tcgetsid(STDOUT_FILENO) != ::getsid(0)) return;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (::tcgetpgrp(fd) != ::getpgrp() || terminal_calls().get_modes(fd, &saved_) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  termios quiet = saved_;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  use_run_modes(quiet);
  if (!modes_changed_) {
    ::close(fd_);
    fd_ = -1;
  }
}

// The terminal may not take every flag as asked: the modes it reports are
// the ones to recognise later.
// The handlers know the modes before they are set: a signal that comes
// meanwhile puts back the found ones.
// A call cut short by a stop and continue is made again.
void PosixKeyboard::use_run_modes(const termios& modes) {
  keep_terminal_modes(fd_, saved_, modes);
  int result;
  do {
    result = terminal_calls().set_modes(fd_, TCSANOW, &modes);
  } while (result != 0 && errno == EINTR && caught_signal() == 0);
  if (result != 0) {
    if (!modes_changed_) forget_terminal_modes();
    return;
  }
  if (terminal_calls().get_modes(fd_, &run_) != 0) run_ = modes;
  modes_changed_ = true;
  keep_terminal_modes(fd_, saved_, run_);
}

PosixKeyboard::~PosixKeyboard() {
  restore_modes();
  if (fd_ >= 0) ::close(fd_);
}

// When the modes cannot be read, they are most likely still the run's:
// they are put back all the same.
void PosixKeyboard::restore_modes() {
  if (modes_changed_) {
    forget_terminal_modes();
    termios now{};
    const bool read = terminal_calls().get_modes(fd_, &now) == 0;
    if (!read || same_terminal_modes(now, run_)) {
      // Put back from the background, the job is stopped first (SIGTTOU) and
      // the call comes back interrupted once the job is in the foreground
      // again.
      while (terminal_calls().set_modes(fd_, TCSANOW, &saved_) != 0 && errno == EINTR) {
      }
    }
  }
  modes_changed_ = false;
}

// Only while the terminal has the run's modes: another program's stay.
void PosixKeyboard::take_interrupt_as_key(bool on) {
  termios now{};
  if (!modes_changed_ || terminal_calls().get_modes(fd_, &now) != 0 ||
      !same_terminal_modes(now, run_)) {
    return;
  }
  termios modes = run_;
  modes.c_cc[VINTR] = on ? _POSIX_VDISABLE : saved_.c_cc[VINTR];
  use_run_modes(modes);
}

// A TIOCSTI without a byte to put says whether it would be let through:
// refused it fails at once (EIO, EPERM), let through it fails only on
// reading the byte (EFAULT).
bool PosixKeyboard::can_put_keys_back() {
  return ::ioctl(fd_, TIOCSTI, nullptr) != 0 && errno == EFAULT;
}

// The terminal lets no byte be taken from the middle of its input: every
// waiting byte is read and all but those characters are put back. Where
// the system lets no key be put back, a lone waiting byte (the key that
// ended the wait, nothing typed before it) is still taken, for it may be
// one of them; more bytes are left as they are.
void PosixKeyboard::drop_end_of_input_keys() {
  if (fd_ < 0) return;
  const int count = bytes_unread();
  if (count <= 0) return;
  const bool put_back = can_put_keys_back();
  if (!put_back && count > 1) return;
  std::vector<unsigned char> keys(static_cast<std::size_t>(count));
  std::size_t got = 0;
  while (got < keys.size()) {
    const int byte = next_byte(0);
    if (byte < 0) break;
    keys[got++] = static_cast<unsigned char>(byte);
  }
  if (!put_back) return;
  const auto dropped = [this](unsigned char key) {
    for (const int which : {VEOF, VINTR}) {
      const cc_t character = saved_.c_cc[which];
      if (character != _POSIX_VDISABLE && key == character) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < got; ++i) {
    const unsigned char key = keys[i];
    if (dropped(key)) continue;
    if (::ioctl(fd_, TIOCSTI, &key) != 0) break;
  }
  not_counted_ = 0;
  last_count_ = 0;
}

int PosixKeyboard::bytes_unread() {
  int count = 0;
  if (::ioctl(fd_, FIONREAD, &count) != 0) return 0;
  return count;
}

// While the job was stopped, a shell had the terminal: it may have read
// keys that waited here, and what is left or typed meanwhile came before
// the job went on. So the count goes on from what it was before the stop.
int PosixKeyboard::waiting() {
  if (fd_ < 0) return 0;
  const int unread = bytes_unread();
  if (times_continued() != continues_seen_) {
    continues_seen_ = times_continued();
    not_counted_ = unread - last_count_;
  }
  last_count_ = std::max(0, unread - not_counted_);
  return last_count_;
}

bool PosixKeyboard::wait_for_more_than(int count, int milliseconds) {
  if (waiting() > count) return true;
  if (fd_ < 0) {
    ::poll(nullptr, 0, milliseconds);
    return false;
  }
  if (count + not_counted_ <= 0) {
    // Nothing waits: the terminal turns readable when a key comes.
    pollfd watch{fd_, POLLIN, 0};
    poll_unless_end_signal(&watch, 1, milliseconds);
    return waiting() > count;
  }
  const std::int64_t end = now_ms() + milliseconds;
  for (;;) {
    const std::int64_t left = end - now_ms();
    if (left <= 0) return false;
    const int slice = static_cast<int>(std::min<std::int64_t>(left, count_interval_ms));
    if (poll_unless_end_signal(nullptr, 0, slice) < 0) {
      return false;  // a signal
    }
    if (waiting() > count) return true;
  }
}

void PosixKeyboard::discard_waiting() {
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
  not_counted_ = 0;
  last_count_ = 0;
}

// A stop and continue of the job interrupts the look as well; only an end
// signal, before the look or during it, gives up on the key.
int PosixKeyboard::next_byte(int milliseconds) {
  for (;;) {
    pollfd watch{fd_, POLLIN, 0};
    const int ready = poll_unless_end_signal(&watch, 1, milliseconds);
    if (ready < 0 && errno == EINTR && caught_signal() == 0) continue;
    if (ready <= 0) return -1;
    unsigned char byte;
    const ssize_t got = ::read(fd_, &byte, 1);
    if (got < 0 && errno == EINTR && caught_signal() == 0) continue;
    return got == 1 ? byte : -1;
  }
}

// ESC [ or ESC O starts a sequence that ends with a byte from @ to ~; ESC
// and any other byte is an Alt key; a UTF-8 lead byte brings its
// continuation bytes.
int PosixKeyboard::read_key() {
  if (fd_ < 0) return -1;
  const int first = next_byte(-1);
  if (first < 0) return -1;
  if (first == escape) {
    const int second = next_byte(sequence_gap_ms);
    if (second < 0) return escape;
    if (second != '[' && second != 'O') return 0;
    for (int byte = next_byte(sequence_gap_ms); byte >= 0; byte = next_byte(sequence_gap_ms)) {
      if (byte >= 0x40 && byte <= 0x7E && !(second == '[' && byte == '[')) return 0;
    }
    return 0;
  }
  const int continuation = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  for (int i = 0; i < continuation; ++i) {
    if (next_byte(sequence_gap_ms) < 0) break;
  }
  return continuation > 0 || first >= 0x80 ? 0 : first;
}

}  // namespace osplotm::platform
