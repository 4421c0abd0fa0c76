// Numbered text-file channels (1 to 255), each bound to one open file and
// used line by line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/run_time_error.h"
#include "common/text.h"

namespace osplotm {

enum class ChannelMode { input, output, append };

void open_input(std::string_view path, int channel, const Where& where = Where::current());
void open_output(std::string_view path, int channel, const Where& where = Where::current());
void open_append(std::string_view path, int channel, const Where& where = Where::current());

// What an open would find: whether the file is there, its size (0 for one
// it would create) and the host directory it is in.
struct OpenAnswer {
  bool exists = false;
  std::int64_t size = 0;
  std::string host_directory;
};
// Raises what opening `path` on `channel` in `mode` would raise, with the
// open's own checks and the host's answer for the user that runs osplotm,
// and changes nothing. What the host tells only by writing (a full disk) it
// cannot answer.
OpenAnswer check_open(std::string_view path, int channel, ChannelMode mode,
                      const Where& where = Where::current());
// check_open, then the channel taken for the file as an open would take it,
// with nothing opened: a dry channel writes nothing and closes nothing.
// What osplotm --check's split opens, so that the later checks see it.
OpenAnswer open_dry(std::string_view path, int channel, ChannelMode mode,
                    const Where& where = Where::current());

// The next line without its line end.
Text read_line(int channel, const Where& where = Where::current());
// The same into `line`, whose storage is used again (after a run-time error
// it holds nothing of use).
void read_line(int channel, Text& line, const Where& where = Where::current());
// Takes the next line as read_line does, with the same errors, and tells
// whether it contains `code`, as contains(read_line(channel), code) would.
// The line is not made: its bytes are looked at where they were read.
bool read_line_contains(int channel, std::string_view code, const Where& where = Where::current());
// -1 when the next read_line would fail with error 62, else 0.
std::int16_t at_end(int channel, const Where& where = Where::current());
// The file's size in bytes, the bytes waiting in the buffer written out first;
// 2,147,483,647 for a file longer than that.
std::int32_t length(int channel, const Where& where = Where::current());
void write_line(int channel, std::string_view text, const Where& where = Where::current());

// Closes the listed channels that are open; numbers not open are skipped.
void close(std::initializer_list<int> channels, const Where& where = Where::current());
inline void close(int channel, const Where& where = Where::current()) {
  close({channel}, where);
}
void close_all(const Where& where = Where::current());

// At the very end of the run: closes every open channel, writing out its
// bytes, and raises nothing (a failure still leaves the channel closed).
void close_all_quietly();

}  // namespace osplotm
