// The run's configuration: OSPLOTM.CFG, pairs of lines, a source path then
// an output directory; the last pair wins.
#pragma once

#include <string>

namespace osplotm {

// Where the configuration's name comes from, for the diagnostics: "the
// configuration OSPLOTM.CFG".
std::string configuration_origin();

// Sets state.source_path and state.output_dir (ending in "\") from the
// configuration's last pair. A missing or empty configuration, or a source
// that is not there, ends the run through report_failure.
void load_configuration();

// Reads the configuration's pairs into state.source_path and
// state.output_dir (and state.source_line), the last pair winning; a UTF-8
// byte-order mark before the first line is skipped. The file must be there.
void read_configuration_pairs();

}  // namespace osplotm
