// Select by typing: the letters typed within 0.7 seconds of each other
// make a search text, the cursor goes to the next row with a word that
// begins with it, and the matched letters of the selected row are
// highlighted. Also the value editors' typing, which every cursor move
// forgets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/bounded_array.h"
#include "slices/planks.h"

struct TypingState {
  std::string query;   // what the next search matches
  std::string buffer;  // everything typed since the last pause, lower case
  double last_time = 0.0;
  std::int32_t match_pos = 0;      // 1-based, in the found row; 0 for no match
  std::int32_t highlight_pos = 1;  // 1-based start of the highlight
  std::int32_t tracked_pt = 0;     // the cursor the typing belongs to
};

// The value editors' typing, shared by all of them: a minus waiting for the
// first digit, and the decimal variable being typed into with its text.
struct EditorTyping {
  bool negative_pending = false;
  const void* edited_float = nullptr;
  std::string float_typing_text;
};
EditorTyping& editor_typing();
// Forgets the value editors' typing, so that digits typed after a cursor
// moved start a new number.
void reset_select_by_typing();

// Takes this tick's typed text (digits and "-" only with allow_numbers);
// true when some was taken.
bool update_select_by_typing(TypingState& typing, bool allow_numbers);
void clear_select_by_typing(TypingState& typing);

// The rows searched: row N's text, and a word that a word beginning with
// the query must not also begin with, unless the query itself does (empty
// for none).
struct TypingLister {
  std::function<std::string(std::int32_t)> text;
  std::string ignored_word;
};
// The 1-based position in text (compared in lower case) of the first word
// that begins with query, else 0. A word begins at a letter or digit that
// follows anything else or the start.
std::int32_t find_word_starting_with(const std::string& text, const std::string& query,
                                     const std::string& ignored_word = "");
// From the cursor (the next row for a one-letter query), each row once with
// wrap-around; the first match takes the cursor.
void cycle_value_by_typing(const TypingLister& lister, MenuState& state, TypingState& typing);
void select_by_typing(const BoundedArray<std::string>& texts, MenuState& state, TypingState& typing);
void select_by_typing(const std::vector<std::string>& texts, MenuState& state, TypingState& typing);

// shown = texts with the selected row's matched letters highlighted; a
// moved cursor clears the typing first.
void highlight_menu_typing_selection(const BoundedArray<std::string>& texts, BoundedArray<std::string>& shown,
                                     TypingState& typing, MenuState& state);
std::string highlight_menu_typing_selection_string(const std::string& caption, const TypingState& typing);
