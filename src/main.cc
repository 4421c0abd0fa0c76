// osplotm: splits a multi-screen display file into one display file per
// screen while it shows the status panel.
#include "run/run.h"

int main() {
  return osplotm::run_program();
}
