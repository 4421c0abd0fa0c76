// The spinner in spinner_area: one step per copied line.
#pragma once

namespace osplotm {

void spinner_step();

}  // namespace osplotm
