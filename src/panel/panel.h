// The title and status panel, drawn once at the start of the run.
#pragma once

#include <string_view>

namespace osplotm {

void draw_panel();

// Writes a name into the panel's file_field: the old name blanked, the new
// one white on black from the field's first cell.
void show_in_file_field(std::string_view name);

}  // namespace osplotm
