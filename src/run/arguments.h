// The command line. Without arguments the program runs its split; it also
// answers --help (-h) and --version, and refuses anything else before it
// touches a file.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace osplotm {

struct CommandLineAnswer {
  bool run = true;        // no arguments: the split runs
  bool check = false;     // --check: the plan, nothing written
  int status = 0;         // else the exit status, with
  std::string to_output;  // what goes to standard output
  std::string to_errors;  // and to standard error
};

// The arguments after the program's name.
CommandLineAnswer answer_arguments(std::span<const std::string_view> arguments);

// The usage that --help prints.
std::string usage_text();

}  // namespace osplotm
