// The bar-chart animation in chart_area: one frame per copied line that does
// not end a screen.
#pragma once

namespace osplotm {

// bar_tops from the preset chart_preset, one frame, chart_preset advanced.
void chart_step();
// The whole chart once, from bar_tops.
void draw_chart_frame();

}  // namespace osplotm
