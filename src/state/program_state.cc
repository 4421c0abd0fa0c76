#include "state/program_state.h"

namespace osplotm {

ProgramState state;

void set_start_state() {
  state = ProgramState{};
  state.box_glyphs = {Text(1, '\xC9'), Text(1, '\xBB'), Text(1, '\xC8'),
                      Text(1, '\xBC'), Text(1, '\xCD'), Text(1, '\xBA')};
}

}  // namespace osplotm
