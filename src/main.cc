// osplotm: splits a multi-screen display file into one display file per
// screen while it shows the status panel.
#include "run/run.h"

int main(int argc, char** argv) {
  return osplotm::run_command_line(argc, argv);
}
