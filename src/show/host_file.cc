#include "show/host_file.h"

namespace osplotm {

bool read_host_file(const std::string& path, std::string& bytes, platform::HostError& failure) {
  constexpr std::size_t read_size = 65536;
  platform::FileSystem& files = platform::file_system();
  int handle = -1;
  failure = files.open(path, platform::OpenMode::read, handle);
  if (failure != 0) return false;
  std::string chunk(read_size, '\0');
  for (;;) {
    std::size_t got = 0;
    failure = files.read(handle, chunk.data(), chunk.size(), got);
    if (failure != 0 || got == 0) break;
    bytes.append(chunk, 0, got);
  }
  const platform::HostError closing = files.close(handle);
  if (failure == 0) failure = closing;
  return failure == 0;
}

}  // namespace osplotm
