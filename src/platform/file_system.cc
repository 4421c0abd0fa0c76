#include "platform/file_system.h"

#include "platform/posix_file_system.h"

namespace osplotm::platform {

namespace {
FileSystem* installed = nullptr;
}  // namespace

FileSystem& file_system() {
  if (installed != nullptr) return *installed;
  static PosixFileSystem host;
  return host;
}

void set_file_system(FileSystem* replacement) {
  installed = replacement;
}

}  // namespace osplotm::platform
