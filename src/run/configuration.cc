#include "run/configuration.h"

#include "failure/report_failure.h"
#include "files/failure_detail.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "state/product.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr int configuration_channel = 1;

// A UTF-8 byte-order mark (an editor's "UTF-8 with BOM") before the first
// line is no part of it: no DOS name begins with one.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The marks that start a file saved as UTF-16 (Notepad's "Unicode", little
// endian, and "Unicode big endian"). Such a file is read as it is: its NUL
// bytes are dropped and each line after the first starts with an LF, so
// every name it gives fails somewhere; the diagnostic then says why.
constexpr std::string_view utf16_marks[] = {"\xFF\xFE", "\xFE\xFF"};

bool starts_with_utf16_mark(const Text& line) {
  for (const std::string_view mark : utf16_marks) {
    if (line.starts_with(mark)) return true;
  }
  return false;
}

// Where each line read stands, for the diagnostic of a failure while the
// file is read: its number, whether a line held an LF, whether the line
// before was empty and which was the first empty one; and, for any failure
// later, whether the file is saved as UTF-16.
class LineCount {
 public:
  Text read() {
    FailureDetail& detail = failure_detail();
    ++number_;
    set_origin(configuration_origin() + " (line " + std::to_string(number_) + ")");
    detail.line_number = number_;
    detail.line_holds_lf = holds_lf_;
    detail.last_line_empty = last_empty_;
    detail.first_empty_line = first_empty_;
    Text line = read_line(configuration_channel);
    if (number_ == 1) configuration_notes().saved_as_utf16 = starts_with_utf16_mark(line);
    holds_lf_ = holds_lf_ || line.find('\n') != Text::npos;
    last_empty_ = line.empty();
    if (last_empty_ && first_empty_ == 0) first_empty_ = number_;
    return line;
  }
  int number() const { return number_; }

 private:
  int number_ = 0;
  bool holds_lf_ = false;
  bool last_empty_ = false;
  std::int64_t first_empty_ = 0;
};

}  // namespace

std::string configuration_origin() {
  return "the configuration " + std::string(configuration_file);
}

void read_configuration_pairs() {
  configuration_notes() = ConfigurationNotes{};
  open_input(configuration_file, configuration_channel);
  LineCount lines;
  while (!at_end(configuration_channel)) {
    state.source_line = lines.number() + 1;
    state.source_path = lines.read();
    if (state.source_line == 1 && state.source_path.starts_with(byte_order_mark)) {
      state.source_path.erase(0, byte_order_mark.size());
    }
    state.output_dir = lines.read();
    if (state.output_dir.empty() || state.output_dir.back() != '\\') {
      state.output_dir = concat(state.output_dir, "\\");
    }
  }
  set_origin(configuration_origin());
}

void load_configuration() {
  // Opening for appending creates a missing file, empty, and leaves an
  // existing one as it is; either way its length tells whether there is
  // anything to read.
  set_origin(configuration_origin());
  open_append(configuration_file, configuration_channel);
  const std::int32_t size = length(configuration_channel);
  close_all();
  if (size == 0) report_failure(FailureKind::config_missing);

  // Pairs of lines, source then output directory; the last pair wins. The
  // second line of a pair is read without asking whether there is one.
  read_configuration_pairs();
  close_all();

  set_origin(source_origin());
  if (find_first(state.source_path).empty()) report_failure(FailureKind::source_missing);
}

}  // namespace osplotm
