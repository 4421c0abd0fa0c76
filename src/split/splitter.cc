#include "split/splitter.h"

#include <cstdint>
#include <limits>

#include "common/text.h"
#include "files/failure_detail.h"
#include "files/text_channel.h"
#include "panel/chart.h"
#include "panel/panel.h"
#include "panel/spinner.h"
#include "platform/compiler.h"
#include "split/source_plan.h"
#include "state/product.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr int source_channel = 1;
constexpr int output_channel = 2;

// "OSPLOT" + the bare digits of the screen number + ".BBS".
Text output_file_name(std::int16_t screen_number) {
  const Text digits = trim_left(trim_right(number_text(screen_number)));
  return concat(concat("OSPLOT", digits), ".BBS");
}

// Copies source lines into the open output file up to and including the next
// pause line, which closes it. When the source runs out first, the output
// channel stays open. The line's storage is the same for every line.
void copy_screen(Text& current_line, SplitRecord& record) {
  while (!at_end(source_channel)) {
    read_line(source_channel, current_line);
    write_line(output_channel, current_line);
    const bool ends_screen = contains(current_line, pause_code);
    record.add_line(current_line, ends_screen);
    spinner_step();
    if (ends_screen) {
      close(output_channel);
      return;
    }
    chart_step();
    idle_delay();
  }
}

}  // namespace

// The count stops at the largest screen number there is: more screens than
// that could never be written anyway (the hundredth name is refused), and a
// count that wrapped round to a negative number would end the run as if
// nothing were there. Each line is only looked at where it was read, never
// made into a string.
std::int16_t count_screens() {
  set_origin(source_origin());
  open_input(state.source_path, source_channel);
  std::int16_t screen_count = 0;
  // The number of the line read, for the diagnostic of a line too long.
  std::int64_t& line_number = failure_detail().line_number;
  while (!at_end(source_channel)) {
    ++line_number;
    if (read_line_contains(source_channel, clear_screen_code) &&
        screen_count < std::numeric_limits<std::int16_t>::max()) {
      ++screen_count;
    }
  }
  close_all();
  return screen_count;
}

void split_display_file() {
  const std::int16_t screen_count = count_screens();
  // What the warnings tell, recorded as the lines are copied.
  SplitRecord& record = last_split();
  record = SplitRecord{};
  record.clear_lines = screen_count;

  state.chart_preset = 1;
  set_origin(source_origin());
  open_input(state.source_path, source_channel);
  Text current_line;
  for (std::int16_t screen_number = 1; screen_number <= screen_count; ++screen_number) {
    const Text output_path = concat(state.output_dir, output_file_name(screen_number));
    const Text shown_name = name_after_last_backslash(output_path);
    show_in_file_field(upper_case(shown_name));
    set_origin(output_origin(output_file_name(screen_number)));
    open_output(output_path, output_channel);
    record.files.push_back({.number = screen_number});
    copy_screen(current_line, record);
  }
  // Whether lines are left that no file got, and which files of an
  // earlier run the board would still show.
  if (!at_end(source_channel)) record.unwritten_from = record.lines_copied() + 1;
  close_all();
  if (!record.files.empty()) record.left_above = files_left_above(record.files.back().number);
}

// Never inlined, and at the start of a 64-byte line: the count costs the same
// wherever it is called from (the benchmarks time it alone), and its short
// loop never straddles two lines, which doubles its time on some processors.
OSPLOTM_NOINLINE_ALIGNED(64) void idle_delay() {
  // Every one of the increments is made: keep_value says that the counter
  // may be read and changed there, so the optimiser can neither fold the loop
  // nor skip a step. The counter stays in a register, so each increment
  // costs a cycle or so instead of a round trip through memory.
  std::int16_t counter = 0;
  while (counter != 20000) {
    counter = static_cast<std::int16_t>(counter + 1);
    platform::keep_value(counter);
  }
}

}  // namespace osplotm
