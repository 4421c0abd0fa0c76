// Plain bytes to the host's standard output or standard error, for what the
// program prints instead of a run (its usage, its version) and before one (a
// warning), and what the host's help says of itself.
#pragma once

#include <span>
#include <string_view>

namespace osplotm::platform {

// Lines end in "\n" in `bytes`; each goes out as the host's own line end:
// LF on Linux, CR LF on Windows. (The panel's stream is not written here:
// its bytes go out as they are.) Whether every byte went out: a stream that
// is closed or refuses them (a full disk) loses them.
bool write_to_standard_output(std::string_view bytes);
bool write_to_standard_error(std::string_view bytes);

// The help options the host's own programs answer besides --help and -h:
// "/?" and "-?" on Windows, none elsewhere.
std::span<const std::string_view> host_help_options();

// Where the whole documentation is on this host: "osplotm(1)", or
// "README.txt beside osplotm.exe".
std::string_view documentation();

// Where the licence's text is, in each way osplotm comes to this host:
// the .deb's copyright file or the tarball's and the sources' LICENSE, or
// LICENSE.txt beside osplotm.exe.
std::string_view licence_text();

}  // namespace osplotm::platform
