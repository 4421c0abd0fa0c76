// Plain bytes to the host's standard output or standard error, for what the
// program prints instead of a run (its usage, its version, a refused
// argument). A stream that refuses them loses them.
#pragma once

#include <string_view>

namespace osplotm::platform {

void write_to_standard_output(std::string_view bytes);
void write_to_standard_error(std::string_view bytes);

// Whether standard error is a terminal (a console): what goes to it would
// land on the screen.
bool standard_error_is_a_terminal();

}  // namespace osplotm::platform
