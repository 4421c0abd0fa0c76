// Program-wide state, set to its start values once at the start of the run
// and alive for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"

namespace osplotm {

struct ProgramState {
  // The title box's frame: ╔ ╗ ╚ ╝ ═ ║ (CP437 0xC9 0xBB 0xC8 0xBC 0xCD 0xBA).
  std::array<Text, 6> box_glyphs;
  // The configuration's last pair; output_dir always ends in "\".
  Text source_path;
  Text output_dir;
  // The line of OSPLOTM.CFG that named the source; the next one named the
  // output directory. Only the diagnostics read it.
  int source_line = 0;
  // Which preset the next chart step draws (1 to 5 once the copy pass runs).
  std::int16_t chart_preset = 0;
  // Top rows of the eleven bars.
  std::array<std::int16_t, 11> bar_tops{};
  // The spinner picture the next step draws (1 to 4).
  std::int16_t spinner_phase = 1;
};

extern ProgramState state;

// Sets every value of `state` to its start value.
void set_start_state();

// Where the configuration's names came from, as the diagnostics say it:
// "the source file (OSPLOTM.CFG line 1)", "the output file OSPLOT3.BBS
// (directory from OSPLOTM.CFG line 2)".
std::string source_origin();
std::string output_origin(std::string_view output_name);

}  // namespace osplotm
