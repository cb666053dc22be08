/*
 * Runs modal questions, each in its own loop that draws over a kept picture of the screen until
 * the user confirms or cancels or a headless run ends. The two-choice and yes/no forms end up in
 * multiple_choice_menu, while prompt_for_string edits a copy of the caller's text in a slice tree
 * loaded from a file or built here. Hooks go both ways: the install step puts small adapters into
 * the host tool and script engine tables, and g_hooks lets the prompts reach the slice editor and
 * the help pages.
 */
#include "tools/prompts.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "core/hook_tables.h"
#include "core/strings.h"
#include "game/menus/menu_defs.h"
#include "gamedata/datapaths.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/screens/boxes.h"
#include "graphics/screens/hosttools.h"
#include "graphics/screens/modal.h"
#include "graphics/text/text_render.h"
#include "menus/menu_draw.h"
#include "menus/menu_nav.h"
#include "script/engine_hooks.h"
#include "slices/planks.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup.h"
#include "slices/slice_persist.h"
#include "slices/slice_types.h"
#include "tools/text_editing.h"
#include "tools/tools_floor.h"

namespace {

// Negative codes are read through keyval like scancodes; kUp and kDown are handed to usemenu.
constexpr std::int32_t kCancel = -9, kUp = -2, kDown = -3;
constexpr std::int32_t kScF1 = 59, kScF6 = 64, kScAnyEnter = 120;
constexpr std::int32_t kUiMenuItem = 1;
constexpr double kMenuTickMs = 55, kPromptTickMs = 40;
// Centred on the screen and kept inside it, 10 pixels above the centre.
constexpr std::int32_t kCaptionBoxY = 131299990;
// Lookup codes by which prompt_for_string finds its two slices. A collection file has to use the
// same codes as the built-in tree.
constexpr std::int32_t kPromptText = -300, kPromptCaption = -301;
const char* const kPromptCollection = "prompt_for_string.slice";

void no_slice_editor(Slice*, const std::string&) {}
bool no_help_page(const std::string&) { return false; }
// Has a function for each entry, so the callers of g_hooks need no null test.
constexpr PromptHooks kDefaultHooks{no_slice_editor, no_help_page};
PromptHooks g_hooks = kDefaultHooks;

bool pressed(std::int32_t key) { return keyval(key) > 1; }

// Acts when a button is let go, not when it goes down. The right and bottom edges are outside: a
// box at x 10 and 20 wide covers 10 to 29.
bool clicked_outside(const XYWHRect& box) {
  const MouseState& mouse = get_mouse_state();
  if ((mouse.released & 3) == 0) return false;
  const XYPair at = mouse.position;
  return at.x < box.x || at.y < box.y || at.x >= box.x + box.wide || at.y >= box.y + box.high;
}

// Draws one frame, from the kept page upwards. last is the index of the last choice; the caption
// box goes up 5 pixels for each choice after the first, half a 10-pixel row, so three choices
// raise it by 10. The menu then starts 2 pixels below the position that centered_message_box
// returns.
void draw_choice_frame(MenuDef& menu, MenuState& state, const std::string& caption, bool help_hint,
                       const std::string& extra_text, std::int32_t kept, std::int32_t last) {
  const XYPair screen = get_resolution();
  copy_page(kept, vpage);
  std::int32_t top = 0;
  if (!caption.empty()) {
    top = centered_message_box(caption, -1, vpage, kCaptionBoxY - 5 * last, -1, false, false, 1) + 2;
    menu.offset.y = top;
  }
  // As many 10-pixel rows as fit under the caption, with 10 pixels left over: a screen 200 high
  // and top at 92 give 9. At least one row is kept on a very low screen.
  menu.maxrows = std::max(1, (screen.y - top - 10) / 10);
  menu.max_chars = screen.x / 8 - 2;
  // Worked out again each frame, after the row limit has changed and before draw_menu uses it.
  init_menu_state_for_menu(state, &menu);
  draw_menu(menu, state, vpage);
  if (help_hint) {
    // Right-aligned at 8 pixels a character: the 7 characters start 56 pixels from the edge.
    const std::string hint = "F1 Help";
    print_text_at(hint, screen.x - 8 * std::int32_t(hint.size()), screen.y - 10, uilook_at(kUiMenuItem), vpage, false,
                  false);
  }
  if (!extra_text.empty()) {
    std::vector<std::string> lines;
    split_string(wordwrap(extra_text, std::max(1, screen.x / 8), "\n"), lines, "\n");
    const auto n = std::int32_t(lines.size());
    // Counts up from the bottom, so of three lines the first is 30 pixels above the lower edge and
    // the last 10.
    for (std::int32_t i = 0; i < n; ++i)
      print_text_at(lines[std::size_t(i)], 0, screen.y - 10 * (n - i), uilook_at(kUiMenuItem), vpage, false, false);
  }
}

// The prompt's look when no collection file is found: a box with the
// caption over the text being edited.
SliceTree default_prompt_tree() {
  SliceTree root(NewSliceByType(slContainer, nullptr, 0));
  // prompt_for_string replaces the width in each frame.
  root->Size = {300, 30};
  root->AlignHoriz = root->AnchorHoriz = 1;
  root->AlignVert = root->AnchorVert = 1;
  RectangleSliceData box;
  box.style = 0;
  Slice* back = NewRectangleSlice(root.get(), box);
  back->Fill = -1;
  TextSliceData caption;
  Slice* c = NewTextSlice(back, caption);
  c->Lookup = kPromptCaption;
  c->Pos = {6, 5};
  TextSliceData text;
  text.show_insert = -1;
  Slice* t = NewTextSlice(back, text);
  t->Lookup = kPromptText;
  t->Pos = {6, 16};
  return root;
}

// Gives the caller an owned tree either way; the collection is loaded into a fresh container that
// becomes its root.
SliceTree load_prompt_tree() {
  const std::string path = finddatafile(kPromptCollection, false);
  if (path.empty()) return default_prompt_tree();
  SliceTree root(NewSliceByType(slContainer, nullptr, 0));
  SliceLoadFromFile(root.get(), path);
  return root;
}

std::int32_t host_menu(const std::string& caption, const std::vector<std::string>& choices, std::int32_t default_index,
                       std::int32_t escape_value, const std::string& help_key, const std::string& extra_text) {
  return multiple_choice_menu(caption, choices, default_index, escape_value, help_key, -1, extra_text);
}

// The host table's prompt returns nothing, so a cancel is reported as an empty result. Its callers
// cannot tell that from an accepted empty text.
void host_prompt(std::string& result, const std::string& caption, std::int32_t max_length) {
  if (!prompt_for_string(result, caption, max_length)) result.clear();
}

// The script engine's callers take the first choice as the considered one.
std::int32_t engine_two_choice(const std::string& text, const std::string& first, const std::string& second) {
  return two_choice_prompt(text, first, second, 0, 0);
}

// Leaves a slot alone when it no longer holds our function, so hooks set later by other code stay
// in force.
template <class Table, class F>
void take_back(Table& table, const Table& defaults, F Table::*slot, std::type_identity_t<F> ours) {
  if (table.*slot == ours) table.*slot = defaults.*slot;
}

}  // namespace

// result starts as escape_value and only a confirmed choice replaces it, so every other way out of
// the loop counts as a cancel.
std::int32_t multiple_choice_menu(const std::string& caption, const std::vector<std::string>& choices,
                                  std::int32_t default_index, std::int32_t escape_value, const std::string& help_key,
                                  std::int32_t, const std::string& extra_text) {
  MenuDef menu;
  init_menu_def(menu);
  for (const std::string& choice : choices) append_menu_item(menu, choice);
  menu.caption_markup = true;
  // With a caption the menu hangs from its top edge, because draw_choice_frame sets offset.y to
  // the first row below the caption.
  if (!caption.empty()) {
    menu.anchor.y = 0;
    menu.align.y = 0;
  }
  MenuState state;
  init_menu_state_for_menu(state, &menu);
  state.active = -1;
  state.pt = default_index;
  const auto last = std::int32_t(choices.size()) - 1;
  // Asked once, before the loop, so the page lookup is not repeated in every frame.
  const bool help_hint = !help_key.empty() && g_hooks.help_page_exists(help_key);

  KeptScreen kept;
  // Paired with POP_GFXIO_STATE after the loop. Leave the loop by break, not by return, or the
  // state stays pushed.
  push_gfxio_state();
  std::int32_t result = escape_value;
  while (true) {
    schedule_tick(kMenuTickMs, 0);
    SETKEYS(false);
    // menu.rect has no use before the first drawing, so clicks are compared with it only from then
    // on.
    if (pressed(kCancel) || tools_headless_end() || (state.has_been_drawn && clicked_outside(menu.rect))) break;
    // Works for a key without a page too, where the hint is not shown.
    if (pressed(kScF1) && !help_key.empty()) host_tool_hooks().help_viewer(help_key);
    // Tested before usemenu moves the selection, so the choice confirmed is the one that was on
    // the screen.
    if (menu_confirm_pressed(state)) {
      result = state.pt;
      break;
    }
    usemenu(state, kUp, kDown);
    draw_choice_frame(menu, state, caption, help_hint, extra_text, kept.page, last);
    setvispage(vpage);
    DOWAIT();
  }
  POP_GFXIO_STATE();
  // Removes the menu from vpage, so the caller goes on with the picture it had.
  copy_page(kept.page, vpage);
  return result;
}

std::int32_t two_choice_prompt(const std::string& caption, const std::string& option1, const std::string& option2,
                               std::int32_t default_index, std::int32_t escape_value, const std::string& help_key) {
  return multiple_choice_menu(caption, {option1, option2}, default_index, escape_value, help_key, -1, "");
}

// Yes is index 0 and No is 1. With escape_yes false a cancel gives 1, hence false.
bool yes_no_prompt(const std::string& caption, bool default_yes, bool escape_yes) {
  return two_choice_prompt(caption, "Yes", "No", default_yes ? 0 : 1, escape_yes ? 0 : 1, "") == 0;
}

// 30 characters need 298 pixels and get 300; 31 get 306. The screen limit is applied last, so it
// also wins over the 300: 40 characters need 378 but get 320 on a screen of that width.
std::int32_t prompt_box_width(std::int32_t text_length, std::int32_t screen_width) {
  return std::min(std::max(8 * text_length + 58, 300), screen_width);
}

bool prompt_for_string(std::string& text, const std::string& caption, std::int32_t max_length) {
  SliceTree root = load_prompt_tree();
  ChangeTextSlice(LookupSliceSafe(kPromptCaption, root.get()), caption);
  Slice* text_slice = LookupSliceSafe(kPromptText, root.get(), slText);
  // Typing goes into a copy, which keeps the caller's text intact until Enter.
  std::string edited = text;
  ChangeTextSlice(text_slice, edited);
  KeptScreen kept;
  bool accepted = false;
  while (true) {
    schedule_tick(kPromptTickMs, 0);
    SETKEYS(true);
    root->Size.x = prompt_box_width(std::int32_t(edited.size()), get_resolution().x);
    if (pressed(kScF6)) g_hooks.edit_slices(root.get(), kPromptCollection);
    if (pressed(kCancel) || tools_headless_end()) break;
    if (pressed(kScAnyEnter)) {
      // The slice got the edited text at the end of the frame before, so what is accepted is what
      // was last shown.
      text = GetTextSliceString(text_slice);
      accepted = true;
      break;
    }
    edit_text_line(edited, max_length);
    ChangeTextSlice(text_slice, edited);
    copy_page(kept.page, vpage);
    DrawSlice(root.get(), vpage);
    setvispage(vpage);
    DOWAIT();
  }
  // Reads the keys once more, so the Enter or Esc that ended the prompt is not taken as a new
  // press by the caller.
  SETKEYS(false);
  return accepted;
}

// Null entries become defaults before the table is put in force.
void set_prompt_hooks(const PromptHooks& hooks) {
  PromptHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &PromptHooks::edit_slices, &PromptHooks::help_page_exists);
  g_hooks = h;
}

const PromptHooks& prompt_hooks() { return g_hooks; }

// Resetting a table is the way to read its defaults, so the one in force is copied first and set
// again at the end, with our functions only in slots that were still at their default.
void install_prompts_hooks() {
  HostToolHooks tools = host_tool_hooks();
  reset_host_tool_hooks();
  const HostToolHooks tool_defaults = host_tool_hooks();
  hooks::fill_if_default(tools, tool_defaults, &HostToolHooks::multiple_choice_menu, host_menu);
  hooks::fill_if_default(tools, tool_defaults, &HostToolHooks::prompt_for_string, host_prompt);
  set_host_tool_hooks(tools);

  ScriptEngineHooks engine = script_engine_hooks();
  reset_script_engine_hooks();
  const ScriptEngineHooks engine_defaults = script_engine_hooks();
  hooks::fill_if_default(engine, engine_defaults, &ScriptEngineHooks::two_choice_prompt, engine_two_choice);
  set_script_engine_hooks(engine);
}

// Has to set each copied table again even if nothing was taken back, because reading the defaults
// has reset it.
void reset_prompts_state() {
  g_hooks = kDefaultHooks;
  HostToolHooks tools = host_tool_hooks();
  reset_host_tool_hooks();
  const HostToolHooks tool_defaults = host_tool_hooks();
  take_back(tools, tool_defaults, &HostToolHooks::multiple_choice_menu, host_menu);
  take_back(tools, tool_defaults, &HostToolHooks::prompt_for_string, host_prompt);
  set_host_tool_hooks(tools);

  ScriptEngineHooks engine = script_engine_hooks();
  reset_script_engine_hooks();
  const ScriptEngineHooks engine_defaults = script_engine_hooks();
  take_back(engine, engine_defaults, &ScriptEngineHooks::two_choice_prompt, engine_two_choice);
  set_script_engine_hooks(engine);
}
