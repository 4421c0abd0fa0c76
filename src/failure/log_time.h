// The time and date that an entry of the error log carries, from the
// platform's clock.
#pragma once

#include "common/text.h"

namespace osplotm {

// The time of day as HH:MM:SS, hundredths of 50 or more rounding up (so the
// last half second of the day reads 24:00:00).
Text time_text();
// The date as MM-DD-YYYY.
Text date_text();

}  // namespace osplotm
