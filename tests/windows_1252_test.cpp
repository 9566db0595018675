/*
 * Checks the conversions between Windows-1252, UTF-16 and UTF-8. One test sends all 256 byte
 * values out and back; the other pins what becomes of characters that have no byte and of
 * malformed input.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/windows_1252.h"

namespace {

TEST(Windows1252, EveryByteHasACharacterOfItsOwnAndComesBack) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  const std::u16string text = common::Windows1252ToUtf16(every_byte);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(text[0x80], u'\u20AC');
  EXPECT_EQ(text[0x9F], u'\u0178');
  EXPECT_EQ(text[0x81], u'\u0081');  // undefined: its own code point
  EXPECT_EQ(text[0xE9], u'\u00E9');
  EXPECT_EQ(common::Utf16ToWindows1252(text), every_byte);
  EXPECT_EQ(common::Utf8ToWindows1252(common::Windows1252ToUtf8(every_byte)), every_byte);
}

TEST(Windows1252, WhatItCannotHoldBecomesOneQuestionMarkEach) {
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  // A well-formed character without a byte gives one mark whatever its length, so F0 9F 98 80
  // gives one. Malformed input gives one per byte in these cases, so the cut-off E2 82 gives two.
  for (const Case& c : {Case{"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},
                        Case{"\xCE\xA9!", "?!"},                  // omega
                        Case{"a\xF0\x9F\x98\x80z", "a?z"},        // outside the basic plane
                        Case{"x\xE9y", "x?y"},                    // not UTF-8
                        Case{"\xE2\x82", "??"},                  // cut short
                        Case{"a\xC0\x80" "b", "a??b"},          // an overlong NUL
                        Case{"\xED\xA0\x80", "???"}}) {          // a surrogate
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(common::Utf8ToWindows1252(c.utf8), c.bytes);
  }
  // The surrogate pair counts as one character: three units after the a give two marks.
  EXPECT_EQ(common::Utf16ToWindows1252(u"a\U0001F600\u03A9"), "a??");
  EXPECT_EQ(common::Utf16ToWindows1252(std::u16string(1, u'\xD800')), "?");  // a lone half
}

}  // namespace
