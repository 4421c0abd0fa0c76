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

// The run-time errors' messages, as the report and a diagnostic open, and
// what follows the message in the report.
inline const std::string illegal_function_call = "Illegal function call";
inline const std::string out_of_memory = "Out of memory";
inline const std::string bad_file_name_or_number = "Bad file name or number";
inline const std::string file_not_found = "File not found";
inline const std::string file_already_open = "File already open";
inline const std::string device_io_error = "Device I/O error";
inline const std::string disk_full = "Disk full";
inline const std::string input_past_end = "Input past end of file";
inline const std::string bad_file_name = "Bad file name";
inline const std::string too_many_files = "Too many files";
inline const std::string device_unavailable = "Device unavailable";
inline const std::string permission_denied = "Permission denied";
inline const std::string path_file_access_error = "Path/File access error";
inline const std::string path_not_found = "Path not found";
inline const std::string unprintable_error = "Unprintable error";
inline const std::string in_module_at_address = " in module OSPLOTM  at address ";

// Standard error.
inline const std::string diagnostic_start = "osplotm: ";
inline const std::string warning_start = "osplotm: warning: ";
inline const std::string no_configuration_diagnostic = "osplotm: no configuration: ";

}  // namespace osplotm::test::texts
