/*
 * Blanks all 12 cells of file_field before writing from the same start, so a shorter name leaves
 * no tail behind.
 */
#include "panel/file_field.h"

#include "console/console.h"
#include "panel/colours.h"
#include "panel/panel_fields.h"

namespace osplotm {

void show_in_file_field(std::string_view name) {
  set_colour(colour::white, colour::black);
  place_cursor(file_field.row, file_field.column, 0);
  put_text(repeat_char(file_field.width(), " "));
  place_cursor(file_field.row, file_field.column, 0);
  put_text(name);
}

}  // namespace osplotm
