// For the tests of the panel: the screen as a text a reader can check by eye,
// and golden files kept in the repository beside the code.
//
// Only tests include this header.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/cp437.h"
#include "support/scratch_dir.h"

namespace osplotm::test {

// Rows first_row to last_row of the screen: first the glyphs (CP437 shown as
// UTF-8, between bars so that trailing blanks show), then the attribute bytes,
// two hex digits per cell. Each row starts with its number; rulers above
// give the columns.
inline std::string screen_picture(const Console& screen, int first_row = 1,
                                  int last_row = Console::rows) {
  std::string out;
  out += "# Glyphs, code page 437 shown as UTF-8.\n";
  std::string tens = "#  |";
  std::string units = "#  |";
  for (int column = 1; column <= Console::columns; ++column) {
    tens += column % 10 == 0 ? static_cast<char>('0' + column / 10) : ' ';
    units += static_cast<char>('0' + column % 10);
  }
  out += tens + "|\n" + units + "|\n";
  char number[8];
  for (int row = first_row; row <= last_row; ++row) {
    std::snprintf(number, sizeof number, "%02d |", row);
    out += number;
    for (int column = 1; column <= Console::columns; ++column) {
      out += platform::cp437_utf8(screen.cell(row, column).code);
    }
    out += "|\n";
  }
  out += "# Attributes, two hex digits per cell: bit 7 blink, bits 4-6 background,\n";
  out += "# bits 0-3 foreground.\n";
  tens = "#  ";
  units = "#  ";
  for (int column = 1; column <= Console::columns; ++column) {
    tens += ' ';
    tens += column % 10 == 0 ? static_cast<char>('0' + column / 10) : ' ';
    units += ' ';
    units += static_cast<char>('0' + column % 10);
  }
  out += tens + "\n" + units + "\n";
  for (int row = first_row; row <= last_row; ++row) {
    std::snprintf(number, sizeof number, "%02d ", row);
    out += number;
    for (int column = 1; column <= Console::columns; ++column) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", screen.cell(row, column).attribute);
      out += hex;
    }
    out += "\n";
  }
  return out;
}

// The codes of row `row`, columns first to last, as a byte string.
inline std::string codes_at(const Console& screen, int row, int first, int last) {
  std::string codes;
  for (int column = first; column <= last; ++column) {
    codes += static_cast<char>(screen.cell(row, column).code);
  }
  return codes;
}

// True when the golden files are to be written afresh (OSPLOTM_UPDATE_GOLDEN=1).
inline bool updating_golden_files() {
  const char* update = std::getenv("OSPLOTM_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

// Compares `actual` with the golden file at `relative_path` in the source
// tree, or rewrites the file when updating_golden_files().
inline void expect_golden(const std::string& actual, const std::string& relative_path) {
  const std::filesystem::path path = std::filesystem::path(OSPLOTM_SOURCE_DIR) / relative_path;
  if (updating_golden_files()) {
    write_file(path, actual);
    std::printf("rewrote %s\n", path.string().c_str());
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path))
      << path << " is missing; run with OSPLOTM_UPDATE_GOLDEN=1 to write it";
  EXPECT_EQ(actual, read_file(path)) << "differs from " << path;
}

}  // namespace osplotm::test
