/*
 * Picks the file system anew on every call, so a replacement takes effect at once and the host's
 * is built only when needed. The replacement is borrowed, never deleted here.
 */
#include "platform/file_system.h"

#include <memory>

#include "platform/host.h"
#include "platform/read_ahead.h"

namespace osplotm::platform {

namespace {
FileSystem* installed = nullptr;
}  // namespace

FileSystem& host_file_system() {
  static const std::unique_ptr<FileSystem> host = new_host_file_system();
  static ReadAheadFileSystem reading_ahead(*host);
  return reading_ahead;
}

FileSystem& file_system() {
  if (installed != nullptr) return *installed;
  return host_file_system();
}

void set_file_system(FileSystem* replacement) {
  installed = replacement;
}

}  // namespace osplotm::platform
