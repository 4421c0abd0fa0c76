/*
 * Holds the one failure record and the one set of configuration notes that callers throughout the
 * program share.
 */
#include "files/failure_detail.h"

namespace osplotm {

FailureDetail& failure_detail() {
  static FailureDetail detail;
  return detail;
}

void begin_operation(std::string_view action, std::string_view name) {
  FailureDetail& detail = failure_detail();
  // Moved out first, because the reset below clears the whole record.
  std::string origin = std::move(detail.origin);
  detail = FailureDetail{};
  detail.origin = std::move(origin);
  detail.action = action;
  detail.name = name;
}

void set_origin(std::string_view origin) {
  failure_detail().origin = origin;
}

ConfigurationNotes& configuration_notes() {
  static ConfigurationNotes notes;
  return notes;
}

}  // namespace osplotm
