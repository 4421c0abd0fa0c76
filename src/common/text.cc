/*
 * Each operation reads its arguments through views and returns a new string or a number, sharing
 * no state; concat is the one that raises a run-time error.
 */
#include "common/text.h"

namespace osplotm {

Text concat(std::string_view left, std::string_view right, const Where& where) {
  // Checked before anything is allocated: 32,766 + 1 bytes pass, 32,767 + 1 raise.
  if (left.size() + right.size() > max_text_length) {
    raise_error(error::illegal_function_call, where);
  }
  Text joined;
  joined.reserve(left.size() + right.size());
  joined.append(left);
  joined.append(right);
  return joined;
}

Text upper_case(std::string_view text) {
  Text upper(text);
  for (char& c : upper) c = upper_case(c);
  return upper;
}

Text trim_left(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? Text() : Text(text.substr(first));
}

Text trim_right(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? Text() : Text(text.substr(0, last + 1));
}

Text number_text(std::int16_t number) {
  // As an int, -32768 negates to 32768, which 16 bits cannot hold.
  const int value = number;
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
}

std::int16_t find_text(std::string_view text, std::string_view pattern) {
  // Without this, an empty pattern would be found at 0 in an empty text and give 1.
  if (text.empty()) return 0;
  const auto at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<std::int16_t>(at + 1);
}

Text last_part(std::string_view path, std::string_view separators) {
  const auto separator = path.find_last_of(separators);
  return Text(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

}  // namespace osplotm
