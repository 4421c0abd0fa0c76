// Run-time errors: a number from 1 to 255 with a fixed message, raised where
// an operation fails and reported once, at the top of the run.
#pragma once

#include <cstdint>
#include <string>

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

// The error numbers the system raises, by name.
namespace error {
inline constexpr int illegal_function_call = 5;
inline constexpr int out_of_memory = 7;
inline constexpr int out_of_string_space = 14;
inline constexpr int device_timeout = 24;
inline constexpr int device_fault = 25;
inline constexpr int out_of_paper = 27;
inline constexpr int bad_file_name_or_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int file_already_open = 55;
inline constexpr int device_io_error = 57;
inline constexpr int disk_full = 61;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int too_many_files = 67;
inline constexpr int device_unavailable = 68;
inline constexpr int permission_denied = 70;
inline constexpr int disk_not_ready = 71;
inline constexpr int disk_media_error = 72;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;
}  // namespace error

}  // namespace osplotm
