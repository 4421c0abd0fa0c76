// The two foreseen failures: a notice on the panel, the beeps, an entry in
// OSPLOTM.ERR, exit status 1.
#pragma once

namespace osplotm {

enum class FailureKind { config_missing, source_missing };

[[noreturn]] void report_failure(FailureKind kind);

// What report_failure would meet short of showing and writing: raises what
// removing the empty OSPLOTM.CFG (when it is there) and opening OSPLOTM.ERR
// for the entry would raise (osplotm --check).
void check_report(FailureKind kind, bool configuration_there);

}  // namespace osplotm
