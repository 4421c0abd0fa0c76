// Loaded (LD_PRELOAD) into every program that a Linux cross build's tests
// run under qemu-user: qemu-user before 8.0 hands the TIOCGSID ioctl on
// without copying the session back, so tcgetsid() answers a number that
// was never the terminal's session, and a program never finds its
// controlling terminal. This tcgetsid() asks the same of calls that qemu
// passes on whole: the session of the terminal's foreground process group,
// which is the terminal's session. It is not part of any program built.
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

extern "C" pid_t tcgetsid(int fd) {
  const pid_t group = ::tcgetpgrp(fd);
  if (group < 0) return -1;  // not a terminal, or not one that controls a session: errno says
  return ::getsid(group);
}

namespace {

// Programs that this one starts are the host's or are started through
// qemu-user again: none of them is to load this library.
[[gnu::constructor]] void leave_children_alone() {
  ::unsetenv("LD_PRELOAD");
}

}  // namespace
