// How a host's table of failures reads (posix_host_errors.cc,
// windows_host_errors.cc): rows of an operation, a host error code and the
// run-time error number, read from the top; the first row whose operation
// and code fit wins. An operation `any_operation` fits every operation, a
// code 0 every code.
#pragma once

#include <array>
#include <cstddef>

#include "platform/host_errors.h"

namespace osplotm::platform {

struct HostErrorRow {
  HostOperation operation;
  HostError host_error;
  int number;
};

inline constexpr HostOperation any_operation = static_cast<HostOperation>(-1);

template <std::size_t rows>
int number_in_table(const std::array<HostErrorRow, rows>& table, HostOperation operation,
                    HostError host_error) {
  for (const HostErrorRow& row : table) {
    if ((row.operation == any_operation || row.operation == operation) &&
        (row.host_error == 0 || row.host_error == host_error)) {
      return row.number;
    }
  }
  return error::device_io_error;
}

}  // namespace osplotm::platform
