// Compares the console's screen model with what a terminal emulator shows,
// cell by cell: glyph (through code page 437), colours, blink; and the cursor.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/vterm_screen.h"

namespace osplotm::test {

enum class CursorCheck { compare, ignore };

// The cells compared are those the terminal has (a smaller terminal shows
// the top-left part of the screen); the cursor only when it lies there.
// One readable line per difference ("row 3 column 7: glyph 'A' shown as 'B'"),
// empty when the screens agree. The cursor counts when asked: shown or hidden
// as cursor_visible says, and where the model has it (column 81 shows in 80).
std::vector<std::string> screen_differences(const Console& model, const VTermScreen& screen,
                                            CursorCheck cursor = CursorCheck::compare);

// For EXPECT_TRUE / ASSERT_TRUE: lists the first differences on failure.
::testing::AssertionResult screens_match(const Console& model, const VTermScreen& screen,
                                         CursorCheck cursor = CursorCheck::compare);

}  // namespace osplotm::test
