// Every host error the platform's table gives a number for reads as a
// run-time error with a message, raised at the caller.
#include "files/host_failure.h"

#include <gtest/gtest.h>

#include <string_view>

namespace osplotm {
namespace {

using platform::HostError;
using Op = platform::HostOperation;

constexpr HostError some_host_error = 5;

TEST(HostErrors, EveryNumberGivenHasAMessage) {
  for (int operation = 0; operation <= static_cast<int>(Op::remove); ++operation) {
    for (HostError host_error = 1; host_error < 200; ++host_error) {
      const int number = platform::error_number(static_cast<Op>(operation), host_error);
      EXPECT_NE(std::string_view(error_text(number)), "Unprintable error")
          << operation << ", " << host_error;
    }
  }
}

TEST(HostErrors, RaiseNamesTheCaller) {
  const Where here = Where::current();
  try {
    raise_host_error(Op::write, some_host_error, here);
    FAIL() << "returned";
  } catch (const RunTimeError& raised) {
    EXPECT_EQ(raised.number, platform::error_number(Op::write, some_host_error));
    EXPECT_EQ(raised.where.line(), here.line());
  }
}

}  // namespace
}  // namespace osplotm
