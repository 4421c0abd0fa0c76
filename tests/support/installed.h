// Program-wide services installed for a scope: the guard's constructor
// installs the replacement, its destructor puts back what was there before,
// so a failed ASSERT never leaves a dead object installed for the next
// test. Guards nest.
#pragma once

#include "console/console.h"
#include "console/console_output.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"

namespace osplotm::test {

template <typename Service, Service& (*current)(), void (*install)(Service*)>
class Installed {
 public:
  explicit Installed(Service& replacement) : previous_(&current()) { install(&replacement); }
  ~Installed() { install(previous_); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  Service* previous_;
};

using InstalledClock = Installed<platform::Clock, platform::clock, platform::set_clock>;
using InstalledKeyboard = Installed<platform::Keyboard, platform::keyboard, platform::set_keyboard>;
using InstalledFileSystem =
    Installed<platform::FileSystem, platform::file_system, platform::set_file_system>;

// The program-wide console writing to `output` for the guard's life.
class AttachedOutput {
 public:
  explicit AttachedOutput(ConsoleOutput& output) { console().attach_output(&output); }
  ~AttachedOutput() { console().attach_output(nullptr); }
  AttachedOutput(const AttachedOutput&) = delete;
  AttachedOutput& operator=(const AttachedOutput&) = delete;
};

}  // namespace osplotm::test
