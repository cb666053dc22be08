/*
 * Advances an open text box tick by tick: it uncovers the text line by line and colours and moves
 * the two choices. update_textbox_reveal works on the box's text and colours, while
 * update_textbox_choice sets the cursor and hover that those colours are taken from. Both use the
 * one TextboxState from textbox_state(), and other layers reach them through the hooks installed
 * at the end.
 */
#include "menus/textbox_reveal.h"

#include <cstdint>

#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/state/audio.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "menus/gen_settings.h"
#include "menus/menu_mouse.h"
#include "script/waitrows.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_motion.h"
#include "slices/slice_types.h"

namespace {

using std::int32_t;

constexpr int32_t kDefaultLineSoundWord = 176;
// Slice colour codes: -n is UI colour n - 1.
constexpr int32_t kMenuItemCode = -2;
// UI colours 3 and 4, the same pair that menu_item_color flashes between for an enabled row.
constexpr int32_t kSelectedCode = -4;
constexpr int32_t kSelectedFlashCode = -5;
constexpr int32_t kHoverCode = -38;
constexpr int32_t kChoiceLookups[2] = {lookup::textbox_choice0, lookup::textbox_choice1};

bool g_flash = false;

// An empty line counts as blank too, since the search finds nothing in it.
bool blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// Stored as an effect + 1: the box's own above 0, the game's default at 0,
// none below.
void play_line_sound(int32_t line_sound) {
  // A line_sound of 5 plays effect 4. The default is stored the same way, so a 0 there is silent
  // as well.
  int32_t n = line_sound > 0 ? line_sound : line_sound == 0 ? gen()[kDefaultLineSoundWord] : 0;
  if (n > 0) play_sound_effect(n - 1, 0, 1.0f);
}

void reveal_next_line(TextboxState& tb) {
  const std::vector<std::string>& lines = tb.box.lines;
  tb.lines_shown++;
  if (tb.lines_shown >= 0 && tb.lines_shown < static_cast<int32_t>(lines.size()) &&
      !blank(lines[static_cast<std::size_t>(tb.lines_shown)]))
    play_line_sound(tb.box.line_sound);
  // lines_shown is the index of the newest line, not a count: four lines are complete when it
  // reaches 3. The text slice then gets -1 as its limit instead of an index.
  if (tb.lines_shown >= static_cast<int32_t>(lines.size()) - 1) tb.fully_shown = true;
  if (TextSliceData* text = GetTextSliceData(LookupSlice(lookup::textbox_text, tb.sl)))
    text->line_limit = tb.fully_shown ? -1 : tb.lines_shown;
}

void colour_choices(const TextboxState& tb) {
  for (int32_t i = 0; i < 2; i++) {
    TextSliceData* text = GetTextSliceData(LookupSlice(kChoiceLookups[i], tb.sl));
    if (!text) continue;
    // The chosen line is tested first, so it keeps flashing when the pointer is over it.
    if (i == tb.choice_state.pt)
      text->col = g_flash ? kSelectedFlashCode : kSelectedCode;
    else if (i == tb.choice_state.hover)
      text->col = kHoverCode;
    else
      text->col = kMenuItemCode;
  }
}

}  // namespace

bool running_on_mobile() { return false; }

bool textbox_click_advance_enabled() {
  if (running_on_mobile() && read_gen_bool("/mobile_options/touch_textboxes/enabled")) return true;
  return read_gen_bool("/mouse/click_textboxes");
}

void update_textbox_reveal() {
  TextboxState& tb = textbox_state();
  g_flash = !g_flash;
  if (!tb.fully_shown) reveal_next_line(tb);
  if (tb.box.has_choices) colour_choices(tb);
}

void update_textbox_choice() {
  TextboxState& tb = textbox_state();
  if (menu_engine_hooks().usemenu) menu_engine_hooks().usemenu(tb.choice_state, -2, -3);
  if (!mouse_menus_enabled()) return;
  const MouseState& mouse = get_mouse_state();
  // Cleared on each call so that the mark goes away when the pointer leaves the choices. With
  // mouse menus off, the return above leaves hover as it was.
  tb.choice_state.hover = -1;
  for (int32_t i = 0; i < 2; i++) {
    Slice* sl = LookupSlice(kChoiceLookups[i], game_slices().Root);
    if (sl && SliceContainsPoint(sl, mouse.position.x, mouse.position.y)) tb.choice_state.hover = i;
  }
  // Holding the left button moves the cursor to the choice under the pointer; nothing is confirmed
  // here.
  if ((mouse.held & 1) && tb.choice_state.hover >= 0) tb.choice_state.pt = tb.choice_state.hover;
}

void install_textbox_reveal_hooks() {
  MenuEngineHooks h = menu_engine_hooks();
  h.update_textbox_reveal = update_textbox_reveal;
  h.update_textbox_choice = update_textbox_choice;
  h.textbox_click_advance_enabled = textbox_click_advance_enabled;
  set_menu_engine_hooks(h);
  KeyWaitHooks waits = key_wait_hooks();
  waits.textbox_click_advance = textbox_click_advance_enabled;
  set_key_wait_hooks(waits);
}

void reset_textbox_reveal_state() { g_flash = false; }
