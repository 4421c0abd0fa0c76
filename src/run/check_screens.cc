/*
 * Rebuilds in memory the files a split would write, then appends a warning line for each finding
 * about them and about the source itself. The planned files are cut from one forward reading
 * through a text channel; the source's own check takes its raw bytes from the host. The caller
 * gets the number of lines added, and the check's status is left alone.
 */
#include "run/check_screens.h"

#include "common/text.h"
#include "failure/diagnostic.h"
#include "files/directory_search.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "show/display_findings.h"
#include "show/host_file.h"
#include "state/product.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr int source_channel = 1;

std::size_t add_warning_lines(CheckResult& result, const std::vector<std::string>& findings) {
  for (const std::string& finding : findings) {
    result.text += one_line("osplotm: warning: " + finding) + "\n";
  }
  return findings.size();
}

// The lines of each planned file, each ended CR LF, findings told file by file.
std::size_t add_output_findings(CheckResult& result, const SplitRecord& plan) {
  open_input(state.source_path, source_channel);
  std::size_t added = 0;
  std::int64_t lines_read = 0;
  Text line;
  for (const SplitOutput& file : plan.files) {
    std::string bytes;
    if (file.lines > 0) {
      // lines_read runs on from file to file: after 10 lines, a file with first_line 12 skips one
      // line. Nothing rewinds, so the plan's files must come in ascending line order.
      for (; lines_read < file.first_line - 1; ++lines_read) read_line(source_channel, line);
      for (std::int64_t i = 0; i < file.lines; ++i, ++lines_read) {
        read_line(source_channel, line);
        bytes += line;
        bytes += "\r\n";
      }
    }
    added += add_warning_lines(result, output_file_findings(output_file_name(file.number), bytes));
  }
  close_all();
  return added;
}

// The source as it lies on disk, for what lies after its end mark.
std::size_t add_source_findings(CheckResult& result) {
  const auto matches =
      search_directory(canonical_path(state.source_path).path, SearchExtent::first_only);
  if (matches.empty()) return 0;
  std::string bytes;
  platform::HostError failure = 0;
  // Read past the text channel, which stops at the end mark. A source that is not found or cannot
  // be read adds no warning.
  if (!read_host_file(matches.front().host_path, bytes, failure)) return 0;
  return add_warning_lines(result, source_file_findings(matches.front().name, bytes));
}

}  // namespace

// The separate statement fixes the order of the text: output findings first, then the source's.
std::size_t add_screen_warnings(CheckResult& result, const SplitRecord& plan) {
  const std::size_t added = add_output_findings(result, plan);
  return added + add_source_findings(result);
}

}  // namespace osplotm
