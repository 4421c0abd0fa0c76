/*
 * Turns an error number into its message and a call position into a short code, and throws the two
 * together as a RunTimeError. raise_error only packs number and position; no text is made until it
 * is asked for. error_text searches a constant table, while location_text hashes the file name and
 * prints it beside the line.
 */
#include "common/run_time_error.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace osplotm {

namespace {

struct ErrorEntry {
  int number;
  const char* text;
};

// The count must match the rows: a larger one would leave rows of number 0 with a null text, which
// error_text(0) would return.
constexpr std::array<ErrorEntry, 21> error_texts{{
    {error::illegal_function_call, "Illegal function call"},
    {error::out_of_memory, "Out of memory"},
    {error::out_of_string_space, "Out of string space"},
    {error::device_timeout, "Device timeout"},
    {error::device_fault, "Device fault"},
    {error::out_of_paper, "Out of paper"},
    {error::bad_file_name_or_number, "Bad file name or number"},
    {error::file_not_found, "File not found"},
    {error::bad_file_mode, "Bad file mode"},
    {error::file_already_open, "File already open"},
    {error::device_io_error, "Device I/O error"},
    {error::disk_full, "Disk full"},
    {error::input_past_end, "Input past end of file"},
    {error::bad_file_name, "Bad file name"},
    {error::too_many_files, "Too many files"},
    {error::device_unavailable, "Device unavailable"},
    {error::permission_denied, "Permission denied"},
    {error::disk_not_ready, "Disk not ready"},
    {error::disk_media_error, "Disk-media error"},
    {error::path_file_access_error, "Path/File access error"},
    {error::path_not_found, "Path not found"},
}};

// FNV-1a of the file's base name, folded to 16 bits: stable from build to
// build and independent of where the tree was checked out.
std::uint16_t file_code(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    // The cast keeps bytes above 0x7F from being sign-extended into the upper hash bits where char
    // is signed.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

}  // namespace

std::string location_text(const Where& where) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", file_code(where.file_name()),
                static_cast<unsigned>(where.line() & 0xFFFF));
  return text;
}

const char* error_text(int number) {
  for (const auto& entry : error_texts) {
    if (entry.number == number) return entry.text;
  }
  return "Unprintable error";
}

void raise_error(int number, const Where& where) {
  throw RunTimeError{number, where};
}

}  // namespace osplotm
