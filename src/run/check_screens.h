// What osplotm --check tells about the screens of the files a run would
// write, and about the source's SAUCE record (see show/display_findings.h):
// warnings of the check alone, never of the run.
#pragma once

#include <cstddef>

#include "run/check.h"
#include "split/source_plan.h"

namespace osplotm {

// Reads the source again as the split reads it, makes each planned file's
// bytes as the split would write them, and adds a warning line for each
// finding; returns how many it added.
std::size_t add_screen_warnings(CheckResult& result, const SplitRecord& plan);

}  // namespace osplotm
