// open_append over arbitrary old files: the old text is never cut short or
// changed before the place where writing starts (the first 0x1A among the
// last 128 bytes, else the end), the new lines follow from there exactly,
// and old bytes beyond what the new lines cover keep their places. length
// gives the old size until something is written.
//
// The input's first byte is how many lines to append (0 to 7), the second
// how long each is; the rest is the old file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/run_time_error.h"
#include "doubles/memory_file_system.h"
#include "files/text_channel.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "append_fuzz: %s\n", what);
  std::abort();
}

// Where the old text lets writing start.
std::size_t append_position(const std::string& old) {
  const std::size_t from = old.size() > 128 ? old.size() - 128 : 0;
  const std::size_t end_of_text = old.find('\x1A', from);
  return end_of_text == std::string::npos ? old.size() : end_of_text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int line_count = data[0] % 8;
  const std::size_t line_length = data[1] * 5u;  // up to 1,275: past a buffer
  const std::string old(reinterpret_cast<const char*>(data) + 2, size - 2);

  osplotm::fuzzing::MemoryFileSystem files("/BBS");
  files.add_file("/BBS/OSPLOTM.ERR", old);
  osplotm::platform::set_file_system(&files);

  std::string added;
  try {
    osplotm::open_append("OSPLOTM.ERR", 1);
    if (osplotm::length(1) != static_cast<std::int32_t>(old.size()))
      fail("length is not the old size");
    for (int line = 0; line < line_count; ++line) {
      const std::string text(line_length, static_cast<char>('A' + line));
      osplotm::write_line(1, text);
      added += text + "\r\n";
    }
    osplotm::close_all();
  } catch (const osplotm::RunTimeError&) {
    fail("a run-time error for a file without faults");
  }
  osplotm::platform::set_file_system(nullptr);

  osplotm::platform::EntryStatus status;
  if (files.status("/BBS/OSPLOTM.ERR", status) != 0) fail("the file is gone");
  const int handle_probe = files.open_handles();
  if (handle_probe != 0) fail("a handle was left open");

  std::string expected = old;
  const std::size_t at = append_position(old);
  if (expected.size() < at + added.size()) expected.resize(at + added.size());
  std::copy(added.begin(), added.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));

  int handle = -1;
  files.open("/BBS/OSPLOTM.ERR", osplotm::platform::OpenMode::read, handle);
  std::string now(static_cast<std::size_t>(status.size), '\0');
  std::size_t got = 0;
  files.read(handle, now.data(), now.size(), got);
  files.close(handle);
  if (now != expected) fail("the old text or the new lines are not where they belong");
  return 0;
}
