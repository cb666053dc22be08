/*
 * Collects typed letters into a query, moves the cursor to a row with a word beginning with it and
 * marks the matching letters in that row's caption. One TypingState carries this from
 * update_select_by_typing through select_by_typing to the highlighting. Its tracked_pt ties the
 * query to a row: a successful search sets it, and the highlighting clears the query once the
 * cursor is elsewhere. The value editors' typing is a separate global, which a successful search
 * resets as well.
 */
#include "menus/menu_typing.h"

#include <cctype>

#include "core/numeric.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/timing.h"

namespace {

constexpr double kTypingPause = 0.7;
constexpr std::int32_t kUiSelectedDisabled = 5, kUiHighlightB = 8;

EditorTyping g_editor_typing;

// The cast is needed because the character functions are undefined for negative char values.
bool alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowered(std::string text) {
  for (char& c : text) c = lower(c);
  return text;
}

bool one_letter_repeated(const std::string& text) {
  return text.find_first_not_of(text[0]) == std::string::npos;
}

bool starts_with(const std::string& text, std::size_t at, const std::string& prefix) {
  // at must not exceed the length of text, or compare throws. A remainder shorter than prefix
  // simply does not match.
  return text.compare(at, prefix.size(), prefix) == 0;
}

template <class Texts>
TypingLister lister_over(const Texts& texts, std::int32_t first, std::int32_t last) {
  // Holds a reference to texts, so the lister must not outlive them. Rows outside the range read
  // as empty text, which no query matches.
  return {[&texts, first, last](std::int32_t n) {
            return n >= first && n <= last ? texts[n] : std::string();
          },
          ""};
}

}  // namespace

EditorTyping& editor_typing() { return g_editor_typing; }

void reset_select_by_typing() { g_editor_typing = EditorTyping{}; }

bool update_select_by_typing(TypingState& typing, bool allow_numbers) {
  const double now = gfx_timer();
  if (now - typing.last_time > kTypingPause) clear_select_by_typing(typing);
  const std::string typed = getinputtext();
  if (typed.empty()) return false;
  // Only the first character decides whether the whole input is refused; refused input does not
  // extend the pause either.
  if (!allow_numbers && (std::isdigit(static_cast<unsigned char>(typed[0])) || typed[0] == '-')) return false;
  typing.last_time = now;
  typing.buffer += lowered(typed);
  // Pressing one letter again moves on to the next row beginning with it.
  const bool repeat = !std::isdigit(static_cast<unsigned char>(typing.buffer[0])) && one_letter_repeated(typing.buffer);
  // Typing a, a, r searches for "a", "a" and then "aar", because the buffer keeps what the query
  // shortened. Digits are exempt, so "11" stays "11".
  typing.query = repeat ? typing.buffer.substr(0, 1) : typing.buffer;
  return true;
}

void clear_select_by_typing(TypingState& typing) {
  typing.query.clear();
  typing.buffer.clear();
  typing.highlight_pos = 1;
}

std::int32_t find_word_starting_with(const std::string& text, const std::string& query,
                                     const std::string& ignored_word) {
  const std::string low = lowered(text);
  // query and ignored_word must be lower case already, as only text is lowered here. With "the"
  // ignored, "t" in "The Tower" skips the first word and returns 5, while the query "the" returns
  // 1.
  const bool ignore = !ignored_word.empty() && !starts_with(query, 0, ignored_word);
  for (std::size_t i = 0; i < low.size(); i++) {
    if (!alnum(low[i]) || (i > 0 && alnum(low[i - 1]))) continue;
    if (!starts_with(low, i, query)) continue;
    if (ignore && starts_with(low, i, ignored_word)) continue;
    return static_cast<std::int32_t>(i + 1);
  }
  return 0;
}

void cycle_value_by_typing(const TypingLister& lister, MenuState& state, TypingState& typing) {
  if (state.last < state.first) return;
  std::int32_t index = state.pt;
  // A longer query starts at the cursor's own row, so that typing "s" and then "st" can stay on a
  // row that fits both. One letter starts a row further on.
  wrap_step(index, state.first, state.last, typing.query.size() == 1 ? 1 : 0);
  const std::int64_t rows = std::int64_t(state.last) - state.first + 1;
  for (std::int64_t n = 0; n < rows; n++) {
    // If no row matches, this is left at 0 and the cursor stays; the highlighting then falls back
    // to highlight_pos and its other colour.
    typing.match_pos = find_word_starting_with(lister.text(index), typing.query, lister.ignored_word);
    if (typing.match_pos > 0) {
      state.pt = index;
      reset_select_by_typing();
      // Recorded so that the highlighting does not take the search's own move for one by the user
      // and clear the query.
      typing.tracked_pt = index;
      return;
    }
    wrap_step(index, state.first, state.last, 1);
  }
}

void select_by_typing(const BoundedArray<std::string>& texts, MenuState& state, TypingState& typing) {
  cycle_value_by_typing(lister_over(texts, texts.first(), texts.last()), state, typing);
}

void select_by_typing(const std::vector<std::string>& texts, MenuState& state, TypingState& typing) {
  cycle_value_by_typing(lister_over(texts, 0, std::int32_t(texts.size()) - 1), state, typing);
}

void highlight_menu_typing_selection(const BoundedArray<std::string>& texts, BoundedArray<std::string>& shown,
                                     TypingState& typing, MenuState& state) {
  if (typing.tracked_pt != state.pt) {
    clear_select_by_typing(typing);
    typing.tracked_pt = state.pt;
  }
  shown = texts;
  if (texts.holds(state.pt)) shown[state.pt] = highlight_menu_typing_selection_string(texts[state.pt], typing);
}

std::string highlight_menu_typing_selection_string(const std::string& caption, const TypingState& typing) {
  const std::int32_t start = typing.match_pos != 0 ? typing.match_pos : typing.highlight_pos;
  if (typing.query.empty() || start < 1 || std::size_t(start) > caption.size()) return caption;
  const std::size_t from = std::size_t(start) - 1;
  std::size_t n = 0;
  while (n < typing.query.size() && from + n < caption.size() && lower(caption[from + n]) == typing.query[n]) n++;
  // When nothing matches, one character is still marked; start was checked, so it exists. A
  // caption opening with "${" is exempt, as marking one character there would part the "$" from
  // its brace.
  if (n == 0 && !starts_with(caption, 0, "${")) n = 1;
  const std::int32_t colour = uilook_at(typing.match_pos != 0 ? kUiHighlightB : kUiSelectedDisabled);
  // For "Fire Storm" with query "st" and match_pos 6, from is 5 and n is 2: "Fire ", the marked
  // "St" and "orm" are joined, keeping the caption's own capitals.
  return caption.substr(0, from) + keyboard_button_markup(caption.substr(from, n), colour) + caption.substr(from + n);
}
