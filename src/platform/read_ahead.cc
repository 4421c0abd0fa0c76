/*
 * Serves small reads of files opened for reading from a block filled by one larger host read;
 * other handles go straight to the host. The map of blocks decides which way a handle goes, and
 * the last handle looked up is remembered to spare the search.
 */
#include "platform/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace osplotm::platform {

ReadAheadFileSystem::Block* ReadAheadFileSystem::block_of(int handle) {
  if (handle == last_handle_) return last_block_;
  const auto found = blocks_.find(handle);
  if (found == blocks_.end()) return nullptr;
  last_handle_ = handle;
  last_block_ = &found->second;
  return last_block_;
}

HostError ReadAheadFileSystem::open(const std::string& path, OpenMode mode, int& handle) {
  if (mode != OpenMode::read) return host_.open(path, mode, handle);
  Block block;
  block.bytes.reset(new char[block_size]);
  int opened = -1;
  if (const HostError failure = host_.open(path, mode, opened)) return failure;
  try {
    blocks_.insert_or_assign(opened, std::move(block));
  } catch (...) {
    host_.close(opened);
    throw;
  }
  handle = opened;
  return 0;
}

HostError ReadAheadFileSystem::read(int handle, char* into, std::size_t count, std::size_t& got) {
  Block* const block = block_of(handle);
  if (block == nullptr) return host_.read(handle, into, count, got);
  got = 0;
  // A fill that brings 0 bytes leaves the block empty, so got is 0 at the end of the file.
  if (block->begin == block->end) {
    std::size_t filled = 0;
    if (const HostError failure = host_.read(handle, block->bytes.get(), block_size, filled)) {
      return failure;
    }
    block->begin = 0;
    block->end = filled;
  }
  // May be short: 100 asked with 30 left gives 30.
  got = std::min(count, block->end - block->begin);
  std::memcpy(into, block->bytes.get() + block->begin, got);
  block->begin += got;
  return 0;
}

HostError ReadAheadFileSystem::seek(int handle, std::int64_t position) {
  // The buffered bytes belong to the old position.
  if (Block* const block = block_of(handle)) block->begin = block->end = 0;
  return host_.seek(handle, position);
}

HostError ReadAheadFileSystem::close(int handle) {
  // Forgotten before the erase, which would leave the pointer dangling.
  if (handle == last_handle_) {
    last_handle_ = -1;
    last_block_ = nullptr;
  }
  blocks_.erase(handle);
  return host_.close(handle);
}

}  // namespace osplotm::platform
