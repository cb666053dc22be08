/*
 * Tests the editors that change a number, percentage, flag or bit mask in place from the keyboard
 * and clipboard. A test presses keys for one tick, calls the editor once, and checks both the
 * value and the returned flag, which tells whether an edit took place. Typing state such as a
 * pending minus or a trailing decimal point is kept between calls, so the steps of a test build on
 * one another and need their order.
 */
#include "menus/value_editors.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "menus/menu_typing.h"
#include "menus/nav_fixture.h"

namespace {

constexpr std::int32_t kBackspace = 14, kMinus = 12, kPlus = 13, kCtrl = 29, kC = 46, kV = 47, kLeftShift = 42;
constexpr std::int32_t kLeftArrow = 75, kRightArrow = 77, kEnter = 28;

// Main-row scancode of a digit.
std::int32_t digit(int d) { return d == 0 ? 11 : d + 1; }

// The codes -4 and -5 stand for the less and more controls, which the left and right arrows
// trigger here.
struct Editors : navtest::NavTest {
  // One tick with these keys, then the editor once.
  bool grab(std::int64_t& var, std::int64_t min, std::int64_t max, std::initializer_list<std::int32_t> pressed,
            bool autoclamp = false) {
    keys(pressed);
    return intgrabber64(var, min, max, -4, -5, false, true, autoclamp, 2);
  }
};

TEST_F(Editors, TypingDigitsBuildsTheNumberWithinTheRange) {
  struct Step {
    std::vector<std::int32_t> keys;
    std::int64_t value;
    bool changed;
  };
  struct Case {
    std::int64_t min, max, start;
    std::vector<Step> steps;
  };
  // Digits are added at the right and the result is clamped: 5 then 7 is 57, and 9 would make 579,
  // so 100. A minus typed on 0 changes nothing yet but is remembered, so 3 becomes -3. Where the
  // maximum is 0 a typed 4 can only be meant as -4, and no sign is needed.
  const Case cases[] = {
      {0, 100, 5, {{{digit(7)}, 57, true}, {{digit(9)}, 100, true}, {{kBackspace}, 10, true}}},
      {-10, 10, 0, {{{kMinus}, 0, false}, {{digit(3)}, -3, true}, {{kMinus}, 3, true}, {{kMinus}, -3, true},
                    {{kPlus}, 3, true}, {{kPlus}, 3, false}}},
      {-10, 0, 0, {{{digit(4)}, -4, true}, {{kBackspace}, 0, true}}},
      // The more and less controls wrap at the ends.
      {0, 100, 100, {{{kRightArrow}, 0, true}, {{kLeftArrow}, 100, true}, {{kLeftArrow}, 99, true}}},
      // A value outside the range stays until something is typed.
      {0, 100, 500, {{{}, 500, false}, {{digit(1)}, 100, true}}},
      // Shift keeps the main row from typing.
      {0, 1000, 5, {{{kLeftShift, digit(2)}, 5, false}}},
      // Digits past 64 bits saturate before the clamp.
      {0, std::numeric_limits<std::int64_t>::max(), 999999999999999999LL,
       {{{digit(9)}, std::numeric_limits<std::int64_t>::max(), true}}},
  };
  for (const Case& c : cases) {
    // Typing state outlives a single call, so it is cleared before each case starts from a new
    // value.
    reset_select_by_typing();
    std::int64_t var = c.start;
    for (const Step& s : c.steps) {
      // An empty tick between steps lets the key released in the last step count as newly pressed
      // when a step repeats it.
      keys({});
      for (std::int32_t k : s.keys) press(k);
      tick();
      for (std::int32_t k : s.keys) release(k);
      EXPECT_EQ(intgrabber64(var, c.min, c.max, -4, -5, false, true, false, 2), s.changed)
          << c.min << ".." << c.max << " from " << c.start;
      EXPECT_EQ(var, s.value) << c.min << ".." << c.max << " from " << c.start;
    }
  }
}

TEST_F(Editors, AutoclampAndReturnInput) {
  std::int64_t var = 500;
  keys({});
  // With autoclamp a value out of range is pulled in without any key, and that counts as a change.
  EXPECT_TRUE(intgrabber64(var, 0, 100, -4, -5, false, true, true, 2));
  EXPECT_EQ(var, 100);
  keys({});
  EXPECT_FALSE(intgrabber64(var, 0, 100, -4, -5, true, true, true, 2));
  keys({kLeftArrow});
  var = 0;
  // The sixth argument makes the result report input rather than change: on the range 0 to 0 the
  // step cannot alter the value, yet the call returns true. The call before it had no key and
  // returned false.
  EXPECT_TRUE(intgrabber64(var, 0, 0, -4, -5, true, true, true, 2));  // a step on a range of one
  EXPECT_EQ(var, 0);
  std::int32_t small = 5;
  keys({digit(7)});
  EXPECT_TRUE(intgrabber(small, 0, 100, -4, -5, false, true, false, 2));
  EXPECT_EQ(small, 57);
}

TEST_F(Editors, ClipboardChordsCopyAndPasteClamped) {
  std::int64_t var = 42;
  keys({kCtrl, kC});
  // Copying leaves the value alone and so reports no change.
  EXPECT_FALSE(intgrabber64(var, 0, 100, -4, -5, false, true, false, 2));
  var = 7;
  keys({kCtrl, kV});
  EXPECT_TRUE(intgrabber64(var, 0, 100, -4, -5, false, true, false, 2));
  EXPECT_EQ(var, 42);
  keys({kCtrl, kV});
  EXPECT_TRUE(intgrabber64(var, 0, 10, -4, -5, false, true, false, 2));
  EXPECT_EQ(var, 10);
  // With the seventh argument false the clipboard is off, and the 42 copied earlier must not
  // arrive.
  var = 3;
  keys({kCtrl, kV});
  EXPECT_FALSE(intgrabber64(var, 0, 100, -4, -5, false, false, false, 2));
  EXPECT_EQ(var, 3);
}

TEST_F(Editors, PercentagesTypedWithADecimalPoint) {
  add_textinput_slot();
  double var = 0.25;
  std::string text;
  // Gives the characters and keys to one tick, then calls the editor once with the same var and
  // text, so each call continues the edit before it.
  auto typed = [&](const std::u16string& chars, std::initializer_list<std::int32_t> pressed = {}) {
    fakeinput::dev.typed = chars;
    for (std::int32_t k : pressed) press(k);
    tick(16, true);
    for (std::int32_t k : pressed) release(k);
    return floatgrabber(var, text, 0.0, 1.0, 3, false);
  };
  EXPECT_FALSE(typed(u""));
  EXPECT_EQ(text, "25%");
  // The point changes only the text, so the result is false. It has to survive in the text until
  // the next digit, because the number 0.25 cannot hold it.
  EXPECT_FALSE(typed(u"."));
  EXPECT_EQ(text, "25.%");
  EXPECT_TRUE(typed(u"5"));
  EXPECT_EQ(text, "25.5%");
  EXPECT_DOUBLE_EQ(var, 0.255);
  EXPECT_EQ(float_edit_text(var, 3), "25.5%");
  // With three decimals a step is 0.001, which shows as 0.1 percent.
  EXPECT_TRUE(typed(u"", {kRightArrow}));
  EXPECT_NEAR(var, 0.256, 1e-12);
  EXPECT_EQ(text, "25.6%");
  EXPECT_TRUE(typed(u"", {kBackspace}));
  EXPECT_EQ(text, "25.%");
  EXPECT_DOUBLE_EQ(var, 0.25);
  // Past the maximum the value and its text are clamped.
  EXPECT_FALSE(typed(u"", {kBackspace}));
  EXPECT_EQ(text, "25%");
  // The digit makes 250 percent, which the maximum of 1.0 brings back to 100.
  EXPECT_TRUE(typed(u"0"));
  EXPECT_DOUBLE_EQ(var, 1.0);
  EXPECT_EQ(text, "100%");
  // Another variable starts from its own value.
  double other = 0.5;
  std::string other_text;
  keys({});
  EXPECT_FALSE(floatgrabber(other, other_text, 0.0, 1.0, 3, false));
  EXPECT_EQ(other_text, "50%");
  EXPECT_EQ(float_edit_text(var, 3), "100%");
}

TEST_F(Editors, PercentagesSignAndClipboard) {
  add_textinput_slot();
  double var = 0.1;
  std::string text;
  // Minus flips the sign of a value that is not zero; plus then makes it positive again.
  keys({kMinus});
  EXPECT_TRUE(floatgrabber(var, text, -1.0, 1.0, 3, false));
  EXPECT_DOUBLE_EQ(var, -0.1);
  EXPECT_EQ(text, "-10%");
  keys({kPlus});
  EXPECT_TRUE(floatgrabber(var, text, -1.0, 1.0, 3, false));
  EXPECT_DOUBLE_EQ(var, 0.1);
  keys({kCtrl, kC});
  floatgrabber(var, text, -1.0, 1.0, 3, false);
  // Both the value and its text are changed first, so the 10% that follows can only come from the
  // clipboard.
  var = 0.75;
  text.clear();
  keys({kCtrl, kV});
  EXPECT_TRUE(floatgrabber(var, text, -1.0, 1.0, 3, false));
  EXPECT_DOUBLE_EQ(var, 0.1);
  EXPECT_EQ(text, "10%");
  float single = 0.5f;
  std::string single_text;
  keys({});
  floatgrabber_single(single, single_text, 0.0, 1.0, 3, false);
  EXPECT_EQ(float_edit_text(single, 3), "50%");
  // The typing state remembers the address of the caller's own float, not that of a temporary
  // double, so a later call can tell that the same variable is being edited.
  EXPECT_EQ(editor_typing().edited_float, &single);
}

TEST_F(Editors, BooleansAndBitsToggle) {
  MenuState state;
  std::int32_t flag = 5;
  keys({});
  // Any nonzero flag is first brought to -1. That is not an edit, so the result is false.
  EXPECT_FALSE(boolgrabber(flag, state));
  EXPECT_EQ(flag, -1);
  keys({kEnter});
  EXPECT_TRUE(boolgrabber(flag, state));
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(state.need_update, -1);
  keys({kLeftArrow});
  EXPECT_TRUE(boolgrabber(flag, state));
  EXPECT_EQ(flag, -1);
  std::int32_t bits = 0b1010;
  keys({kRightArrow});
  // The bits of the mask are flipped, not set: 1010 xor 0110 is 1100. Without a key the value
  // stays as it is.
  EXPECT_TRUE(xorgrabber(bits, 0b0110, state));
  EXPECT_EQ(bits, 0b1100);
  keys({});
  EXPECT_FALSE(xorgrabber(bits, 0b0110, state));
}

}  // namespace
