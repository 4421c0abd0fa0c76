// The texts the program shows and writes that the tests look for, each
// spelt once for every test, fuzz target and script: a new wording is
// made here and in the product, and nowhere else.
//
// scripts/check-release reads some of them from this file by their names:
// each stays one `inline const std::string name = "...";` line.
#pragma once

#include <string>
#include <string_view>

namespace osplotm::test::texts {

// The panel.
inline const std::string banner = "\"Another Fine Wildcat Utility\"";
inline const std::string processing_label = "Processing Graph: ";
inline const std::string wait_message = "One Moment Please ......";
// Over the wait message when the run is done.
inline const std::string success_message = "Successful ......        ";

// The failure notice, and the first line of its log entry.
inline const std::string error_label = "Error ......          ";
inline const std::string log_pointer = "Check OSPLOTM.ERR for information.";
inline const std::string no_configuration = "Could not find config file (OSPLOTM.CFG).";
inline const std::string no_source_start = "Could not find source file (";
inline std::string no_source(std::string_view name) {
  return no_source_start + std::string(name) + ").";
}

// Below a run-time error's report, waiting for a key.
inline const std::string return_prompt = "Hit any key to return to system";

// Standard error.
inline const std::string diagnostic_start = "osplotm: ";
inline const std::string warning_start = "osplotm: warning: ";
inline const std::string no_configuration_diagnostic = "osplotm: no configuration: ";

}  // namespace osplotm::test::texts
