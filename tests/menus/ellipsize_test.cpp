#include "menus/ellipsize.h"

#include <gtest/gtest.h>

#include "menus/menu_draw_util.h"

namespace {

// Block fonts: every character 8 pixels wide.
TEST(Ellipsize, CutsToTheWidthKeepingStartOrEnd) {
  menutest::DrawScope s;
  struct Case {
    const char* text;
    int width;
    bool ellipsis, keep_end;
    const char* expected;
  };
  for (const Case& c : {
           Case{"abcdef", 48, false, false, "abcdef"},
           Case{"abcdef", 47, false, false, "abcde"},
           Case{"abcdef", 47, false, true, "bcdef"},
           Case{"abcdefgh", 48, true, false, "abc..."},
           Case{"abcdefgh", 48, true, true, "...fgh"},
           Case{"abcdef", 0, false, false, ""},
       }) {
    const std::string got = c.keep_end ? ellipsize_text(c.text, c.width, c.ellipsis, false, 0)
                                       : ellipsize_text_keep_start(c.text, c.width, c.ellipsis, false, 0);
    EXPECT_EQ(got, c.expected) << c.text << " " << c.width << " " << c.keep_end;
  }
}

TEST(Ellipsize, MarkupIsNeverCutAndKeepsItsMeaning) {
  menutest::DrawScope s;
  // The tags take no width: four characters fit in 32 pixels.
  EXPECT_EQ(ellipsize_text_keep_start("ab${K15}cdef", 32, false, true, 0), "ab${K15}cd${K-1}${KB-1}${F-1}");
  // A cut right after the tag keeps the tag's colour for what follows.
  EXPECT_EQ(ellipsize_text("ab${K15}cdef", 24, false, true, 0), "${K15}def");
  EXPECT_EQ(ellipsize_text("ab${K15}cdef", 40, false, true, 0), "b${K15}cdef");
  // Without markup the tag is plain text, cut like any other.
  EXPECT_EQ(ellipsize_text_keep_start("ab${K15}cdef", 32, false, false, 0), "ab${");
}

}  // namespace
