#include "common/number.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct NumberCase {
  std::string_view text;
  std::size_t max_chars;
  std::int32_t expected;
};

TEST(ReadNumber, TakesTheLeadingDecimalNumberOfTheFirstCharacters) {
  constexpr NumberCase cases[] = {
      {"42", 7, 42},
      {"   17", 7, 17},        // leading blanks skipped
      {"\t\n\v\f\r 8", 7, 8},  // and every other kind of white space
      {"-12", 7, -12},
      {"+12", 7, 12},
      {"12abc", 7, 12},  // digits up to the first other character
      {"1 2", 7, 1},
      {"", 7, 0},  // no digits give 0
      {"abc", 7, 0},
      {"-", 7, 0},
      {"+-3", 7, 0},  // one sign only
      {"- 3", 7, 0},
      {"007", 7, 7},
      {"1234567", 7, 1234567},  // the limit counts characters, the rest is not read
      {"12345678", 7, 1234567},
      {"      5", 7, 5},
      {"       5", 7, 0},  // the digit lies beyond the limit
      {"6/41", 9, 6},
      {"99999999999", 11, INT32_MAX},  // too many digits for 32 bits saturate
      {"-99999999999", 12, -INT32_MAX},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" limited to " << c.max_chars);
    EXPECT_EQ(common::ReadNumber(c.text, c.max_chars), c.expected);
  }
}

}  // namespace
