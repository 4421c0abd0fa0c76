/*
 * Holds the one shared state object, resets it and words the diagnostics' origins from its
 * source_line.
 */
#include "state/program_state.h"

namespace osplotm {

ProgramState state;

// Assigning a fresh object clears every field an earlier test changed, before the glyphs go in.
void set_start_state() {
  state = ProgramState{};
  state.box_glyphs = {Text(1, '\xC9'), Text(1, '\xBB'), Text(1, '\xC8'),
                      Text(1, '\xBC'), Text(1, '\xCD'), Text(1, '\xBA')};
}

std::string source_origin() {
  return "the source file (OSPLOTM.CFG line " + std::to_string(state.source_line) + ")";
}

std::string output_origin(std::string_view output_name) {
  return "the output file " + std::string(output_name) + " (directory from OSPLOTM.CFG line " +
         std::to_string(state.source_line + 1) + ")";
}

}  // namespace osplotm
