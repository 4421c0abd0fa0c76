// Writing a name into the panel's file_field: the old name blanked, the new
// one white on black from the field's first cell.
#pragma once

#include <string_view>

namespace osplotm {

void show_in_file_field(std::string_view name);

}  // namespace osplotm
