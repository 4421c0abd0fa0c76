#include "split/source_plan.h"

#include <algorithm>

#include "common/text.h"
#include "files/channel_table.h"
#include "files/directory_search.h"
#include "files/dos_drive.h"
#include "files/failure_detail.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "split/splitter.h"
#include "state/product.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr int output_channel = 2;
constexpr std::int16_t most_files = 99;

std::string source_name() {
  return upper_case(last_part(state.source_path));
}

std::string lines_text(std::int64_t first, std::int64_t count) {
  if (count == 1) return "line " + std::to_string(first);
  return "lines " + std::to_string(first) + " to " + std::to_string(first + count - 1);
}

// What a copied line holds of what the record counts, found in one pass:
// the codes (in capitals they count, in small letters they are a mistake
// worth a warning) and an LF, which ends no line.
struct LineMarks {
  bool clear_screen = false;   // @CLS@
  bool pause = false;          // @PAUSE@
  bool small_letters = false;  // @cls@ or @pause@
  bool lf = false;
};

bool code_at(std::string_view rest, std::string_view code) {
  return rest.substr(0, code.size()) == code;
}

// The codes are found from one "@" to the next, and the LF by itself: each
// a search the library makes fast (a byte at a time costs more).
LineMarks marks_of(std::string_view line) {
  constexpr std::string_view small_clear_screen_code = "@cls@";
  constexpr std::string_view small_pause_code = "@pause@";
  LineMarks marks;
  for (auto at = line.find('@'); at != std::string_view::npos; at = line.find('@', at + 1)) {
    const std::string_view rest = line.substr(at);
    marks.clear_screen = marks.clear_screen || code_at(rest, clear_screen_code);
    marks.pause = marks.pause || code_at(rest, pause_code);
    marks.small_letters = marks.small_letters || code_at(rest, small_clear_screen_code) ||
                          code_at(rest, small_pause_code);
  }
  marks.lf = line.find('\n') != std::string_view::npos;
  return marks;
}

// --check's split: each file's open checked and its channel held dry, so
// that the next file's checks see it; nothing is written and the panel does
// not move. The output directory is kept as the first open found it.
class DrySink final : public SplitSink {
 public:
  explicit DrySink(SplitRecord& plan) : plan_(plan) {}
  void open(const Text& path) override {
    const OpenAnswer answer = open_dry(path, output_channel, ChannelMode::output);
    if (!plan_.output_directory.empty()) return;
    const std::string& full_path = failure_detail().full_path;
    plan_.output_directory = full_path.substr(0, full_path.find_last_of('\\') + 1);
    plan_.output_host_directory = answer.host_directory;
  }
  void write(const Text&) override {}
  void line_copied() override {}
  void pace() override {}

 private:
  SplitRecord& plan_;
};

}  // namespace

bool SplitRecord::add_line(const Text& line) {
  const LineMarks marks = marks_of(line);
  ++lines_copied_;
  if (lines_copied_ == 1)
    saved_as_utf16 = line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF");
  SplitOutput& file = files.back();
  if (file.lines == 0) file.first_line = lines_copied_;
  ++file.lines;
  file.bytes += static_cast<std::int64_t>(line.size()) + 2;
  if (marks.clear_screen) ++file.screens;
  file.ends_with_pause = marks.pause;
  if (small_letters_line == 0 && marks.small_letters) small_letters_line = lines_copied_;
  if (marks.lf) ++lines_with_lf;
  return marks.pause;
}

SplitRecord& last_split() {
  static SplitRecord plan;
  return plan;
}

void plan_split(SplitRecord& plan) {
  DrySink sink(plan);
  split_into(sink, plan);
}

std::vector<std::int16_t> files_left_above(std::int16_t last) {
  std::vector<std::int16_t> above;
  const Text pattern = canonical_path(concat(state.output_dir, "OSPLOT*.BBS")).path;
  for (const SearchMatch& match : search_directory(pattern, SearchExtent::all_readable)) {
    const std::string_view name = match.name;
    const std::string_view digits = name.substr(6, name.size() - 6 - 4);
    if (digits.empty() || digits.size() > 2 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const auto number = static_cast<std::int16_t>(std::stoi(std::string(digits)));
    if (number > last) above.push_back(number);
  }
  std::sort(above.begin(), above.end());
  return above;
}

// Every screen is written by now: what cannot be looked at is told, and
// fails nothing.
void look_for_files_left_above(SplitRecord& record) {
  try {
    record.left_above = files_left_above(record.files.back().number);
  } catch (const RunTimeError& failure) {
    const std::string& reason = failure_detail().reason;
    record.left_above_unknown = reason.empty() ? error_text(failure.number) : reason;
  }
}

std::vector<std::string> split_warnings(const SplitRecord& plan) {
  std::vector<std::string> warnings;
  const std::string source = source_name();
  if (plan.clear_lines == 0) {
    warnings.push_back(source + " holds no @CLS@ line: no file was written");
  }
  std::string unpaired;
  for (const SplitOutput& file : plan.files) {
    std::string about;
    if (file.lines == 0) {
      about = output_file_name(file.number) + " is empty";
    } else if (!file.ends_with_pause) {
      about = output_file_name(file.number) + " has no @PAUSE@ line and holds the rest of the file";
    } else if (file.screens > 1) {
      about = output_file_name(file.number) + " holds " + std::to_string(file.screens) +
              " screens (" + lines_text(file.first_line, file.lines) + ")";
    } else if (file.screens == 0) {
      about = output_file_name(file.number) +
              " holds no @CLS@ line (a @PAUSE@ line too many ended the screen before it)";
    }
    if (!about.empty()) unpaired += (unpaired.empty() ? "" : ", ") + about;
  }
  if (!unpaired.empty()) {
    warnings.push_back(source + " has " + std::to_string(plan.clear_lines) +
                       (plan.clear_lines == 1 ? " @CLS@ line" : " @CLS@ lines") +
                       ", but its @PAUSE@ lines do not pair with them: " + unpaired);
  }
  if (plan.clear_lines != 0 && plan.unwritten_from != 0) {
    warnings.push_back("the lines of " + source + " from line " +
                       std::to_string(plan.unwritten_from) +
                       " on come after the last file's @PAUSE@ line and went to no file");
  }
  if (plan.small_letters_line != 0) {
    warnings.push_back("line " + std::to_string(plan.small_letters_line) + " of " + source +
                       " holds @cls@ or @pause@ in small letters, which do not count: write "
                       "@CLS@ and @PAUSE@ in capitals");
  }
  if (plan.saved_as_utf16) {
    // Read as it is, its NUL bytes dropped: the first file starts with the
    // mark's two bytes, every line after the first with an LF.
    warnings.push_back(source +
                       " is saved as Unicode (UTF-16), which no board shows as it should: save "
                       "it as ANSI");
  } else if (plan.lines_with_lf != 0) {
    warnings.push_back("the lines of " + source +
                       " look like they end in LF only (an LF alone ends no line): convert it "
                       "to CR LF");
  }
  if (plan.files.size() == static_cast<std::size_t>(most_files)) {
    warnings.push_back("99 files were written, the most there can be: a 100th screen fails");
  }
  const std::vector<std::int16_t>& left_above = plan.left_above;
  if (!plan.left_above_unknown.empty()) {
    warnings.push_back(
        "could not look for OSPLOT files an earlier run left in the output "
        "directory (" +
        plan.left_above_unknown + ")");
  }
  if (!left_above.empty()) {
    std::string files = output_file_name(left_above.front());
    if (left_above.size() == 2) files += " and " + output_file_name(left_above.back());
    if (left_above.size() > 2) {
      files = std::to_string(left_above.size()) + " files from " + files + " to " +
              output_file_name(left_above.back());
    }
    warnings.push_back(files + " in the output directory " +
                       (left_above.size() > 1 ? "are" : "is") +
                       " left from an earlier run, and the board would still show " +
                       (left_above.size() > 1 ? "them" : "it"));
  }
  return warnings;
}

}  // namespace osplotm
