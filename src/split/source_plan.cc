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

constexpr int source_channel = 1;
// The codes as they are often mistyped: they count in capitals only.
constexpr std::string_view small_clear_screen_code = "@cls@";
constexpr std::string_view small_pause_code = "@pause@";
constexpr std::int16_t most_files = 99;

std::string source_name() {
  const std::string_view path = state.source_path;
  return upper_case(path.substr(path.find_last_of('\\') + 1));
}

std::string lines_text(std::int64_t first, std::int64_t count) {
  if (count == 1) return "line " + std::to_string(first);
  return "lines " + std::to_string(first) + " to " + std::to_string(first + count - 1);
}

// The checks an output file's open makes, in their order, short of opening
// it: the name, the channel, the file not the source, the directory, a file
// there that is a directory or read-only. (Another program holding the file
// shows only when it is opened.)
void check_output(std::int16_t number, bool earlier_still_open, SplitRecord& plan) {
  const Text path = concat(state.output_dir, output_name(number));
  set_origin(output_origin(output_name(number)));
  begin_operation("writing", path);
  FailureDetail& detail = failure_detail();
  const CanonicalPath full = canonical_path(path);
  detail.full_path = full.path;
  const Where here = Where::current();
  if (full.wildcard) raise_error(error::bad_file_name, here);
  if (earlier_still_open) {
    detail.channel_in_use = true;
    raise_error(error::file_already_open, here);
  }
  if (path_is_open(full.path, ChannelsCompared::all)) raise_error(error::file_already_open, here);
  const auto last_separator = full.path.find_last_of('\\');
  const std::string_view dos_directory = std::string_view(full.path).substr(0, last_separator + 1);
  const auto directory = host_directory(dos_directory);
  if (!directory) raise_error(error::path_not_found, here);
  if (number == 1) {
    plan.output_directory = dos_directory;
    plan.output_host_directory = *directory;
  }
  const auto entry = find_host_entry(
      *directory, host_spelling(std::string_view(full.path).substr(last_separator + 1)));
  if (!entry) return;
  detail.host_path = entry->path;
  if (host_file_is_open(entry->status.identity, ChannelsCompared::all)) {
    raise_error(error::file_already_open, here);
  }
  if (entry->status.kind == platform::EntryKind::directory) {
    detail.missing_is_no_directory = true;
    raise_error(error::path_file_access_error, here);
  }
  if (!entry->status.writable) {
    detail.read_only = true;
    raise_error(error::path_file_access_error, here);
  }
}

}  // namespace

std::string output_name(std::int16_t number) {
  return "OSPLOT" + std::to_string(number) + ".BBS";
}

void SplitRecord::add_line(const Text& line, bool ends_screen) {
  ++lines_copied_;
  if (lines_copied_ == 1)
    saved_as_utf16 = line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF");
  SplitOutput& file = files.back();
  if (file.lines == 0) file.first_line = lines_copied_;
  ++file.lines;
  file.bytes += static_cast<std::int64_t>(line.size()) + 2;
  if (contains(line, clear_screen_code)) ++file.screens;
  file.ends_with_pause = ends_screen;
  if (small_letters_line == 0 &&
      (contains(line, small_clear_screen_code) || contains(line, small_pause_code))) {
    small_letters_line = lines_copied_;
  }
  if (line.find('\n') != Text::npos) ++lines_with_lf;
}

SplitRecord& last_split() {
  static SplitRecord plan;
  return plan;
}

void plan_split(SplitRecord& plan) {
  plan.clear_lines = count_screens();

  open_input(state.source_path, source_channel);
  Text line;
  for (std::int16_t number = 1; number <= plan.clear_lines; ++number) {
    check_output(number, !plan.files.empty() && !plan.files.back().ends_with_pause, plan);
    plan.files.push_back({.number = number});
    while (!at_end(source_channel)) {
      read_line(source_channel, line);
      plan.add_line(line, contains(line, pause_code));
      if (plan.files.back().ends_with_pause) break;
    }
  }
  if (!at_end(source_channel)) plan.unwritten_from = plan.lines_copied() + 1;
  close_all();
  if (!plan.files.empty()) plan.left_above = files_left_above(plan.files.back().number);
}

std::vector<std::int16_t> files_left_above(std::int16_t last) {
  std::vector<std::int16_t> above;
  const Text pattern = canonical_path(concat(state.output_dir, "OSPLOT*.BBS")).path;
  for (const SearchMatch& match : search_directory(pattern, SearchExtent::all)) {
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
      about = output_name(file.number) + " is empty";
    } else if (!file.ends_with_pause) {
      about = output_name(file.number) + " has no @PAUSE@ line and holds the rest of the file";
    } else if (file.screens > 1) {
      about = output_name(file.number) + " holds " + std::to_string(file.screens) + " screens (" +
              lines_text(file.first_line, file.lines) + ")";
    } else if (file.screens == 0) {
      about = output_name(file.number) + " holds no @CLS@ line (a @PAUSE@ line too many ended " +
              "the screen before it)";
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
  if (!left_above.empty()) {
    std::string files = output_name(left_above.front());
    if (left_above.size() == 2) files += " and " + output_name(left_above.back());
    if (left_above.size() > 2) {
      files = std::to_string(left_above.size()) + " files from " + files + " to " +
              output_name(left_above.back());
    }
    warnings.push_back(files + " in the output directory " +
                       (left_above.size() > 1 ? "are" : "is") +
                       " left from an earlier run, and the board would still show " +
                       (left_above.size() > 1 ? "them" : "it"));
  }
  return warnings;
}

}  // namespace osplotm
