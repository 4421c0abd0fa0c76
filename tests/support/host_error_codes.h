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

}  // namespace osplotm::test
