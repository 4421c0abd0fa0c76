#include "run/run.h"

namespace osplotm {

// Placeholder until the run sequence lands.
int run_program() {
  return 0;
}

}  // namespace osplotm
