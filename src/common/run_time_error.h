// Run-time errors: a number from 1 to 255 with a fixed message, raised where
// an operation fails and reported once, at the top of the run.
#pragma once

#include <cstdint>
#include <string>

#include "errors/error_numbers.h"

namespace osplotm {

// Where a failing call stands in the program. Every public operation that can
// fail takes one as its last argument, defaulted to its caller's position, so
// that the report names the call that failed rather than the run-time code.
// (Like std::source_location, which not every compiler we build with has.)
class Where {
 public:
  static constexpr Where current(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE()) {
    return Where(file, line);
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  constexpr Where(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

// The location as the report prints it: four upper-case hexadecimal digits
// naming the source file, ":", four naming the line ("1A2B:0042").
std::string location_text(const Where& where);

// The message of an error number; "Unprintable error" for numbers without one.
const char* error_text(int number);

// What a failing operation throws. Only the top of the run catches it.
struct RunTimeError {
  int number;
  Where where;
};

// Raises run-time error `number` at `where`; never returns.
[[noreturn]] void raise_error(int number, const Where& where);
}  // namespace osplotm
