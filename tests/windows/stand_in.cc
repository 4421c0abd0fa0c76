// A stand-in for osplotm.exe in the tests of EVENT.BAT (event_test.cc):
// with OSPLOTM_STAND_IN_STATUS set it ends with that errorlevel; without,
// it crashes, writing through a null pointer, and ends as Windows ends such
// a program: with the exception's code, 0xC0000005. (Its filter only keeps
// Wine's debugger from starting, as Windows' own error reporting would not.)
#include <windows.h>

#include <cstdlib>

int main() {
  if (const char* status = std::getenv("OSPLOTM_STAND_IN_STATUS")) {
    ::ExitProcess(static_cast<UINT>(std::strtol(status, nullptr, 10)));
  }
  ::SetUnhandledExceptionFilter(
      [](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
