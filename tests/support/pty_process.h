// A child process on a fresh pseudo-terminal of 80 columns by 25 rows (or
// the size asked for): the
// terminal is its controlling terminal and its standard output (and its
// standard input, unless /dev/null is asked for). The test plays the user:
// it sends keys and reads everything the child wrote.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace osplotm::test {

struct PtyOptions {
  std::filesystem::path working_directory;  // empty: the test's own
  bool input_from_null = false;             // standard input /dev/null instead of the terminal
  int rows = 25;
  int columns = 80;
};

// Whether the terminal has no interrupt character: a program that reads
// Ctrl-C as a key (during osplotm's final wait) turns it off.
inline bool interrupt_is_a_key(const termios& modes) {
  return modes.c_cc[VINTR] == _POSIX_VDISABLE;
}

class PtyProcess {
 public:
  // Runs the program argv[0] (a path) with the arguments argv.
  PtyProcess(const std::vector<std::string>& argv, const PtyOptions& options = {});
  // Runs body in a forked child; its result is the child's exit status. The
  // child leaves with _exit, so nothing of the test's own teardown runs in it.
  PtyProcess(const std::function<int()>& body, const PtyOptions& options = {});
  ~PtyProcess();  // kills a child that still runs
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Types bytes at the terminal.
  void send(std::string_view bytes);

  // Types Ctrl-S (XOFF), as a user who pauses the terminal, and reads on
  // until the terminal's output has stopped (true) or timeout passes
  // (false). Nothing here starts it again.
  bool pause_output(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Reads the child's output until predicate(output so far) holds or timeout
  // passes or the terminal closes; tells whether the predicate came true.
  bool read_until(const std::function<bool(const std::string&)>& predicate,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Shorthand: until the output holds `text`.
  bool read_until_contains(std::string_view text,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Everything read from the terminal so far.
  const std::string& output() const { return output_; }

  // Reads the rest of the output and waits for the child: its exit status,
  // or 128 + the signal that killed it. A child that has not ended after
  // timeout is killed (status 128 + 9).
  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Reads output until the child has ended (true) or timeout passed (false);
  // the status is then wait()'s.
  bool wait_for_exit(std::chrono::milliseconds timeout);

  // Reads output until every holder of the terminal's other side has let it
  // go (true), the child and whatever it started on the terminal, or timeout
  // passes (false).
  bool wait_for_close(std::chrono::milliseconds timeout);

  // Reads output until the terminal's modes satisfy predicate (true) or
  // timeout passes (false): a child changes them without a byte of output.
  bool wait_for_modes(const std::function<bool(const termios&)>& predicate,
                      std::chrono::milliseconds timeout);

  // A new size, as a window resized: the terminal's foreground jobs get
  // SIGWINCH.
  void resize(int rows, int columns);

  // The signal that ended the child, 0 when it exited (or runs still): an
  // exit with 128 + n and an end by signal n give the same wait().
  int ending_signal() const { return ending_signal_; }

  void kill(int signal);
  pid_t pid() const { return pid_; }
  // The terminal's modes now, as the child's side has them.
  termios modes() const;
  bool running() const { return pid_ > 0 && !status_known_; }

 private:
  void start(const std::function<void()>& in_child, const PtyOptions& options);
  // Reads what is there within timeout; false once the terminal has closed.
  bool read_some(std::chrono::milliseconds timeout);
  // Collects the child's status if it has ended; true then.
  bool reap(bool block);

  pid_t pid_ = -1;
  int master_ = -1;
  bool closed_ = false;
  bool status_known_ = false;
  int status_ = -1;
  int ending_signal_ = 0;
  std::string output_;
};

}  // namespace osplotm::test
