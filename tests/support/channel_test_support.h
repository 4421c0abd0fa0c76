// What the channel and path tests share: a fresh working directory per test,
// the channel table emptied and the host file system back afterwards, and
// the run-time error an operation raises.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/run_time_error.h"
#include "common/text.h"
#include "doubles/faulty_file_system.h"
#include "files/text_channel.h"
#include "platform/file_system.h"
#include "support/installed.h"
#include "support/open_channel.h"
#include "support/scratch_dir.h"

namespace osplotm::test {

// The number of the run-time error that `operation` raises; 0 when none.
template <typename Operation>
int error_of(Operation&& operation) {
  try {
    operation();
  } catch (const RunTimeError& raised) {
    return raised.number;
  }
  return 0;
}

// Every line of the file `name` as read_line gives them, asking at_end first.
inline std::vector<Text> lines_of_file(const std::string& name) {
  std::vector<Text> lines;
  open_input(name, 1);
  while (!at_end(1)) lines.push_back(read_line(1));
  close(1);
  return lines;
}

// A test installs `faulty` to inject faults or count calls; it wraps the
// host's file system and stays installed until the channels are closed.
class InScratchDirectory : public ::testing::Test {
 protected:
  void TearDown() override {
    close_all_quietly();
    installed_.reset();
  }

  // Installs `files` until the test's channels are closed.
  void install(platform::FileSystem& files) { installed_.emplace(files); }

  // The lines of a file IN.TXT that holds `bytes`, as lines_of_file reads them.
  std::vector<Text> lines_of(const std::string& bytes) {
    dir.write("IN.TXT", bytes);
    return lines_of_file("IN.TXT");
  }

  ScratchDir dir;
  WorkingDirectory here{dir.path()};
  platform::FaultyFileSystem faulty{platform::file_system()};

 private:
  std::optional<InstalledFileSystem> installed_;
};

}  // namespace osplotm::test
