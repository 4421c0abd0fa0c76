/*
 * Caps the address space of the calling process a little above its present size and then allocates
 * until nothing more fits, leaving the caller next to nothing to allocate.
 */
#include "support/memory_exhaustion.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <new>

namespace osplotm::test {

void exhaust_memory() {
  std::size_t pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  // What the process holds now, and 64 MiB more for the blocks to fill.
  const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64 << 20);
  const rlimit address_space{limit, limit};
  if (pages == 0 || ::setrlimit(RLIMIT_AS, &address_space) != 0) ::_exit(253);
  void* chain = nullptr;
  // Large blocks take the bulk in few steps; the smaller sizes then fill the gaps where 1 MiB no
  // longer fits.
  for (const std::size_t size : {std::size_t{1} << 20, std::size_t{4096}, sizeof(void*) * 2}) {
    while (void* block = ::operator new(size, std::nothrow)) {
      *static_cast<void**>(block) = chain;
      chain = block;
    }
  }
}

}  // namespace osplotm::test
