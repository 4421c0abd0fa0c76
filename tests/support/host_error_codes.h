// Host error codes that tests hand to FaultyFileSystem, named by what they
// stand for, in the spelling of the host the tests run on.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include "platform/file_system.h"

namespace osplotm::test {

// The drive failed while it read or wrote (error 57, Device I/O error).
#ifdef _WIN32
inline constexpr platform::HostError device_failure = ERROR_GEN_FAILURE;
#else
inline constexpr platform::HostError device_failure = EIO;
#endif

// No file may grow that large; no more files may be open; the disk takes no
// writes (each with a cause of its own in the diagnostic).
#ifdef _WIN32
inline constexpr platform::HostError file_too_large = ERROR_FILE_TOO_LARGE;
inline constexpr platform::HostError too_many_open_files = ERROR_TOO_MANY_OPEN_FILES;
inline constexpr platform::HostError read_only_volume = ERROR_WRITE_PROTECT;
#else
inline constexpr platform::HostError file_too_large = EFBIG;
inline constexpr platform::HostError too_many_open_files = EMFILE;
inline constexpr platform::HostError read_only_volume = EROFS;
#endif

}  // namespace osplotm::test
