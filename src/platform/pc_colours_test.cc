#include "platform/pc_colours.h"

#include <gtest/gtest.h>

namespace osplotm::platform {
namespace {

// Both ways with one table: blue and red, cyan and brown trade places, the
// others stay.
TEST(PcColours, TheTableTurnsEitherOrderIntoTheOther) {
  constexpr int blue = 1, green = 2, cyan = 3, red = 4, brown = 6, white = 7;
  EXPECT_EQ(pc_to_ansi[blue], 4);
  EXPECT_EQ(pc_to_ansi[red], 1);
  EXPECT_EQ(pc_to_ansi[cyan], 6);
  EXPECT_EQ(pc_to_ansi[brown], 3);
  EXPECT_EQ(pc_to_ansi[green], green);
  EXPECT_EQ(pc_to_ansi[white], white);
  for (int colour = 0; colour < 8; ++colour) {
    EXPECT_EQ(pc_to_ansi[static_cast<std::size_t>(pc_to_ansi[static_cast<std::size_t>(colour)])],
              colour);
  }
}

}  // namespace
}  // namespace osplotm::platform
