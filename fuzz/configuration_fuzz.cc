// load_configuration over arbitrary configuration files, in a directory
// that holds GRAPHS.BBS and an OUT directory. Whatever the file holds:
// - it is never changed, unless it is empty, when it is removed and the log
//   gets its entry (status 1);
// - a file with an odd number of lines ends with error 62;
// - a file of bytes but no line (a 0x1A first) sets nothing;
// - otherwise source_path and output_dir are the last pair, output_dir
//   ending in "\", and the run goes on or reports a missing source (status
//   1, the log's entry naming it) or ends with the error find_first raises.
// The lines are worked out here by the text-file rules, over the whole file;
// a UTF-8 byte-order mark that starts the first line is no part of it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cases/texts.h"
#include "common/process_end.h"
#include "common/run_time_error.h"
#include "console/console.h"
#include "doubles/memory_file_system.h"
#include "files/text_channel.h"
#include "platform/compiler.h"
#include "run/configuration.h"
#include "state/program_state.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "configuration_fuzz: %s\n", what);
  std::abort();
}

// CR or CR LF ends a line, but a CR right after an LF in the line; NULs go;
// the data end at the first 0x1A.
OSPLOTM_NOT_COVERED std::vector<std::string> text_lines(const std::string& file) {
  const std::string data = file.substr(0, file.find('\x1A'));
  std::vector<std::string> lines;
  std::string line;
  bool in_line = false;
  char before = '\0';
  for (std::size_t at = 0; at < data.size(); ++at) {
    const char c = data[at];
    if (c == '\r' && before != '\n') {
      lines.push_back(line);
      line.clear();
      in_line = false;
      before = '\0';
      if (at + 1 < data.size() && data[at + 1] == '\n') ++at;
      continue;
    }
    in_line = true;
    before = c;
    if (c != '\0') line += c;
  }
  if (in_line) lines.push_back(line);
  return lines;
}

std::string read_whole(osplotm::fuzzing::MemoryFileSystem& files, const std::string& path) {
  osplotm::platform::EntryStatus status;
  if (files.status(path, status) != 0) return "(missing)";
  int handle = -1;
  files.open(path, osplotm::platform::OpenMode::read, handle);
  std::string bytes(static_cast<std::size_t>(status.size), '\0');
  std::size_t got = 0;
  files.read(handle, bytes.data(), bytes.size(), got);
  files.close(handle);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string configuration(reinterpret_cast<const char*>(data), size);
  osplotm::fuzzing::MemoryFileSystem files("/BBS");
  files.add_file("/BBS/OSPLOTM.CFG", configuration);
  files.add_file("/BBS/GRAPHS.BBS", "@CLS@\r\n@PAUSE@\r\n");
  files.add_directory("/BBS/OUT");
  osplotm::platform::set_file_system(&files);
  osplotm::set_start_state();
  osplotm::console() = osplotm::Console{};

  int status = 0;  // 0: returned
  int error = 0;
  try {
    osplotm::load_configuration();
  } catch (const osplotm::ProcessEnd& end) {
    status = end.status;
  } catch (const osplotm::RunTimeError& raised) {
    error = raised.number;
  }
  osplotm::close_all_quietly();
  osplotm::platform::set_file_system(nullptr);

  if (files.open_handles() != 0) fail("a handle was left open");
  const std::string log = read_whole(files, "/BBS/OSPLOTM.ERR");
  if (configuration.empty()) {
    if (status != 1 || read_whole(files, "/BBS/OSPLOTM.CFG") != "(missing)") {
      fail("an empty configuration is not reported and removed");
    }
    if (log.find(osplotm::test::texts::no_configuration) == std::string::npos) {
      fail("the log lacks the entry");
    }
    return 0;
  }
  if (read_whole(files, "/BBS/OSPLOTM.CFG") != configuration) fail("the configuration changed");

  std::vector<std::string> lines = text_lines(configuration);
  if (!lines.empty() && lines.front().starts_with("\xEF\xBB\xBF")) lines.front().erase(0, 3);
  if (lines.size() % 2 == 1) {
    if (error != osplotm::error::input_past_end) fail("an odd line count is not error 62");
    return 0;
  }
  if (lines.empty()) {
    // Bytes but no line (a 0x1A first): no pair is read, and find_first of
    // the empty source_path finds a file of the directory.
    if (!osplotm::state.source_path.empty() || status != 0 || error != 0) fail("no pair, yet");
    return 0;
  }
  const std::string& source = lines[lines.size() - 2];
  std::string output = lines.back();
  if (output.empty() || output.back() != '\\') output += '\\';
  if (osplotm::state.source_path != source || osplotm::state.output_dir != output) {
    fail("not the last pair");
  }
  if (status == 1) {
    if (log.find(osplotm::test::texts::no_source_start) == std::string::npos) fail("no log entry");
  } else if (status != 0 || (error != 0 && error != osplotm::error::bad_file_name &&
                             error != osplotm::error::device_unavailable)) {
    fail("an unexpected end");
  }
  return 0;
}
