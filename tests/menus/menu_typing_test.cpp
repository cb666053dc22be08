/*
 * Types text into a list and checks which row is selected and how the matching letters are marked.
 * Each typed tick first updates the TypingState, whose query is then used to search the rows, and
 * the position of the match found later drives the highlighting. Positions in a caption count from
 * 1, with 0 for no match. The typing state lasts from one type() call to the next within a test,
 * so the order and the pauses of the calls matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/draw/uicolors.h"
#include "menus/menu_typing.h"
#include "nav_fixture.h"

namespace {

class MenuTyping : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    add_textinput_slot();
  }
  // One tick of ms typing text, then the search over the list.
  void type(const std::u16string& text, std::int32_t ms = 100, bool allow_numbers = true) {
    fakeinput::dev.typed = text;
    tick(ms, true);
    // The list is searched only when the tick changed the typing, so refused characters leave the
    // cursor alone.
    if (update_select_by_typing(typing, allow_numbers)) select_by_typing(fruit, state, typing);
  }
  std::vector<std::string> fruit{"apple", "banana", "blueberry", "cherry"};
  // The last row must agree with the list above; a test that replaces the fruit sets it again.
  MenuState state = [] {
    MenuState s;
    s.last = 3;
    return s;
  }();
  TypingState typing;
};

TEST_F(MenuTyping, TypingSelectsTheNextRowWithAWordBeginningWithIt) {
  type(u"b");
  EXPECT_EQ(state.pt, 1);
  type(u"b");  // the same letter again moves on
  EXPECT_EQ(state.pt, 2);
  EXPECT_EQ(typing.query, "b");
  type(u"b");
  // The repeat searches on from row 2, passes "cherry" and "apple", and wraps to "banana".
  EXPECT_EQ(state.pt, 1);

  state.pt = 0;
  // Case is ignored, and the "l" that follows in time joins the "B" to search for "bl".
  type(u"B", 800);  // after a pause a new search
  type(u"l");
  EXPECT_EQ(state.pt, 2);
  EXPECT_EQ(typing.buffer, "bl");

  type(u"x", 800);  // nothing matches: the cursor stays
  EXPECT_EQ(state.pt, 2);
  EXPECT_EQ(typing.match_pos, 0);
}

TEST_F(MenuTyping, DigitsOnlyWhenAllowed) {
  fruit = {"1 up", "5 lives", "50 coins"};
  state.last = 2;
  type(u"5", 100, false);
  EXPECT_EQ(state.pt, 0);
  EXPECT_EQ(typing.buffer, "");
  type(u"-", 100, false);
  EXPECT_EQ(typing.buffer, "");
  type(u"5");
  EXPECT_EQ(state.pt, 1);
  type(u"5");  // a repeated digit is a number, not a repeat
  EXPECT_EQ(typing.query, "55");
  // No row begins with "55", so the cursor stays; as a repeat it would have gone on to "50 coins".
  EXPECT_EQ(state.pt, 1);
}

// A word starts at the beginning or after a separator such as a space or hyphen, so the b in "ab"
// does not count. An ignored word is passed over until it is typed in full: "th" misses "The",
// "the" finds it. "Theatre" begins with the ignored letters and is passed over too, which leaves
// "thorn" at 10.
TEST_F(MenuTyping, WordStarts) {
  struct Case {
    const char* text;
    const char* query;
    const char* ignored;
    std::int32_t pos;
  };
  const Case cases[] = {
      {"Blue Berry", "be", "", 6},     {"a-b", "b", "", 3},          {"ab", "b", "", 0},
      {"The Cave", "c", "the", 5},     {"The Cave", "th", "the", 0},  // "The" is passed over
      {"The Cave", "the", "the", 1},  {"Theatre, thorn", "th", "the", 10},
      {"", "a", "", 0},                {"x 2x", "2", "", 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_word_starting_with(c.text, c.query, c.ignored), c.pos) << c.text << " / " << c.query;
}

TEST_F(MenuTyping, TheTypedLettersAreHighlighted) {
  // Two distinct values, so the tags show which of the two colours was used.
  uilook()[5] = 55;
  uilook()[8] = 88;
  TypingState t;
  t.query = "ba";
  t.match_pos = 1;
  // The query gives only the length; the letters keep the caption's own case.
  EXPECT_EQ(highlight_menu_typing_selection_string("Banana", t), "${KB88}Ba${KB-1}nana");
  t.match_pos = 6;
  t.query = "be";
  EXPECT_EQ(highlight_menu_typing_selection_string("Blue Berry", t), "Blue ${KB88}Be${KB-1}rry");
  t.match_pos = 0;  // no match: one letter at the highlight position, Selected disabled
  t.highlight_pos = 1;
  t.query = "x";
  EXPECT_EQ(highlight_menu_typing_selection_string("Banana", t), "${KB55}B${KB-1}anana");
  // The highlight position falls on a markup tag, so the marked stretch is empty and the tag stays
  // whole.
  EXPECT_EQ(highlight_menu_typing_selection_string("${K3}Red", t), "${KB55}${KB-1}${K3}Red");
  t.match_pos = 40;  // beyond the caption
  EXPECT_EQ(highlight_menu_typing_selection_string("Banana", t), "Banana");
  t.query.clear();
  t.match_pos = 1;
  EXPECT_EQ(highlight_menu_typing_selection_string("Banana", t), "Banana");

  BoundedArray<std::string> texts(0, {"apple", "banana"}), shown;
  type(u"b");
  highlight_menu_typing_selection(texts, shown, typing, state);
  EXPECT_EQ(shown[0], "apple");
  // Only the cursor's row gets the marking; the others are copied as they are.
  EXPECT_EQ(shown[1], "${KB88}b${KB-1}anana");
  state.pt = 0;  // the cursor moved away: the typing is forgotten
  highlight_menu_typing_selection(texts, shown, typing, state);
  EXPECT_EQ(typing.query, "");
  EXPECT_EQ(typing.tracked_pt, 0);
  EXPECT_EQ(shown[0], "apple");
}

}  // namespace
