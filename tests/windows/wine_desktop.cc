// Keeps Wine's desktop open for a whole test run under Wine.
//
// Wine's console turns every key typed at its terminal into a key event
// with the keyboard layout, and the layout needs the desktop. Without one
// open, Wine starts its desktop process and the console waits for it, up to
// ten seconds, holding its lock: the keys and every console call of the
// program wait that long. Wine closes the desktop a second after the last
// program that uses it has ended, so between two tests it would close and
// the next key would wait for it again. This program uses the desktop from
// the prefix's start to its end (the server's stop ends it).
//
// It says "ready" on standard output once the desktop is there, then waits.
#include <windows.h>

#include <cstdio>

int main() {
  // Each try waits for the desktop's process to start; under load one try
  // may end before the desktop is there.
  for (int tries = 0; ::GetDesktopWindow() == nullptr; ++tries) {
    if (tries == 10) {
      std::fputs("wine_desktop: Wine's desktop did not start\n", stderr);
      return 1;
    }
  }
  std::puts("ready");
  std::fflush(stdout);
  ::Sleep(INFINITE);
}
