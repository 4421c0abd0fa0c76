// The title and status panel, drawn once at the start of the run.
#pragma once

namespace osplotm {

void draw_panel();

}  // namespace osplotm
