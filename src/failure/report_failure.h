// The two foreseen failures: a notice on the panel, four beeps, an entry in
// OSPLOTM.ERR, exit status 1.
#pragma once

#include "common/text.h"

namespace osplotm {

enum class FailureKind { config_missing, source_missing };

[[noreturn]] void report_failure(FailureKind kind);

// The time of day as HH:MM:SS, hundredths of 50 or more rounding up (so the
// last half second of the day reads 24:00:00), and the date as MM-DD-YYYY.
Text time_text();
Text date_text();

}  // namespace osplotm
