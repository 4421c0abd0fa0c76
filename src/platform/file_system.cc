#include "platform/file_system.h"

#include "platform/host.h"

namespace osplotm::platform {

namespace {
FileSystem* installed = nullptr;
}  // namespace

FileSystem& file_system() {
  if (installed != nullptr) return *installed;
  return host_file_system();
}

void set_file_system(FileSystem* replacement) {
  installed = replacement;
}

}  // namespace osplotm::platform
