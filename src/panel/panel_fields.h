// Where the fields of the status panel stand on the screen. Every other part
// of the program writes into a field by its name.
#pragma once

#include <cstdint>

namespace osplotm {

struct PanelField {
  std::int16_t row;     // first row
  std::int16_t column;  // first column
  std::int16_t last_row;
  std::int16_t last_column;
  constexpr std::int16_t width() const { return last_column - column + 1; }
};

inline constexpr PanelField banner_line{2, 25, 2, 54};
inline constexpr PanelField title_box{4, 2, 8, 42};  // the shadow reaches row 9, column 44
inline constexpr PanelField spinner_area{5, 33, 7, 39};
inline constexpr PanelField label_line{6, 46, 6, 63};
inline constexpr PanelField file_field{6, 64, 6, 75};
inline constexpr PanelField message_line{7, 46, 7, 79};
inline constexpr PanelField chart_area{12, 3, 22, 73};

}  // namespace osplotm
