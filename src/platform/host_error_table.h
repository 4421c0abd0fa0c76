// How a host's table of failures reads (posix_host_errors.cc,
// windows_host_errors.cc): rows of an operation, a host error code and the
// run-time error number, read from the top; the first row whose operation
// and code fit wins, and a failure that no row names is read by operation
// (anything_else below). An operation `any_operation` fits every operation,
// a code 0 every code.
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

namespace detail {

inline constexpr bool fits(const HostErrorRow& row, HostOperation operation, HostError host_error) {
  return (row.operation == any_operation || row.operation == operation) &&
         (row.host_error == 0 || row.host_error == host_error);
}

// What every host's table ends with: a failure no row of it names means
// this, by operation.
inline constexpr HostErrorRow anything_else[] = {
    {HostOperation::open_input, 0, error::file_not_found},
    {HostOperation::open_output, 0, error::too_many_files},
    {HostOperation::open_append, 0, error::path_file_access_error},
    {HostOperation::create, 0, error::path_file_access_error},
    {HostOperation::write, 0, error::path_file_access_error},
    {HostOperation::remove, 0, error::file_not_found},
    {any_operation, 0, error::device_io_error},
};

}  // namespace detail

// The number for a failure: the host table's first fitting row, else the
// rows every table ends with.
template <std::size_t rows>
int number_in_table(const std::array<HostErrorRow, rows>& table, HostOperation operation,
                    HostError host_error) {
  for (const HostErrorRow& row : table) {
    if (detail::fits(row, operation, host_error)) return row.number;
  }
  for (const HostErrorRow& row : detail::anything_else) {
    if (detail::fits(row, operation, host_error)) return row.number;
  }
  return error::device_io_error;
}

}  // namespace osplotm::platform
