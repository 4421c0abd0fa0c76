// The end of a run that split its source.
#pragma once

namespace osplotm {

// Shows the success on the panel, beeps, waits a few seconds for a key and
// leaves the cursor on the chart's last row.
void show_completion();

}  // namespace osplotm
