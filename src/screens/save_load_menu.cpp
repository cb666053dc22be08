/*
 * Shows the save slots as a scrolling list under one or two buttons and returns the choice as a
 * number. save_load_slot_menu works out the range, reads a panel for each listed slot and hands
 * over to run_menu, which loops over keys, mouse and drawing until accept gives a final answer.
 * All of them share one SlotMenu, whose cursor is a slot index from 0 up, or a negative number on
 * a button. Saving over a used slot runs a second, inner loop that asks first and draws its
 * question over the same list. The choice reaches the game through two hook tables, filled and
 * given back at the end.
 */
#include "screens/save_load_menu.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/hook_tables.h"
#include "core/numeric.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/party/party_movement.h"
#include "game/play_queues.h"
#include "gamedata/general.h"
#include "gamedata/maplumps.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "menus/menu_boxes.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "menus/standard_menu.h"
#include "savegame/save_slots.h"
#include "screens/screen_input.h"
#include "screens/screen_pages.h"
#include "script/insertcodes.h"
#include "slices/planks.h"
#include "tools/help_viewer.h"
#include "tools/tools_floor.h"

namespace {

using namespace screens;

constexpr std::int32_t kScF1 = 59;
constexpr std::int32_t kGenSlotCount = 197;
constexpr std::int32_t kHideEmptySlotsBit = 44;
constexpr std::int32_t kUiMenuItem = 1, kUiSelected = 3, kUiText = 13, kUiHover = 37;
// The value -10 also serves accept as its answer for staying in the menu, so it has to differ from
// the slots and from -1 and -2.
constexpr std::int32_t kNoDrag = -10, kNoHover = -10;
constexpr std::int32_t kFirstButton = -1, kSecondButton = -2;
// A panel is 42 high, which leaves a gap of 2 between rows.
constexpr std::int32_t kRowPitch = 44;
const char* const kHelpKey = "game_save_load_menu";

// tog is 0 or 1, so the colour alternates between two neighbouring entries: for kUiSelected, 3 and
// 4.
std::int32_t flash_colour(std::int32_t ui, std::int32_t tog) { return uilook_at(ui + tog); }

// One slot's panel as read when the menu opens.
struct SlotPanel {
  // The panel owns its sprites and palettes and unloads them when destroyed. Copying is deleted
  // because two copies would unload the same pointers, and so the menu's list holds panels through
  // unique_ptr.
  SaveSlotPreview preview;
  std::string location, level;
  std::array<Frame*, 4> sprite{};
  std::array<Palette16*, 4> pal{};
  SlotPanel() = default;
  SlotPanel(const SlotPanel&) = delete;
  SlotPanel& operator=(const SlotPanel&) = delete;
  ~SlotPanel() {
    for (std::size_t i = 0; i < sprite.size(); ++i) {
      frame_unload(&sprite[i]);
      palette16_unload(&pal[i]);
    }
  }
};

struct SlotMenu {
  bool loading = false, buttons = false;
  MenuState state;
  std::int32_t anchor = kNoDrag;
  std::int32_t tog = 0, walk = 0;
  std::string caption0, caption1;
  std::vector<std::unique_ptr<SlotPanel>> panels;
  std::optional<ScreenPages> pages;
  SlotMenu() = default;
  SlotMenu(const SlotMenu&) = delete;
  SlotMenu& operator=(const SlotMenu&) = delete;
  // Runs on every way out of save_load_slot_menu, the early return with nothing to load included.
  ~SlotMenu() { clearkeys(); }
  SlotPanel& panel(std::int32_t slot) { return *panels[std::size_t(slot)]; }
  bool used(std::int32_t slot) const { return panels[std::size_t(slot)]->preview.valid; }
  // The last visible row, inclusive: four rows show, from top to top + 3. top can be -1, since the
  // list's first item is a button, and counts as 0 here; with top -1 and last 9 the rows are 0 to
  // 3.
  std::int32_t visible_end() const { return std::min(std::max(state.top, 0) + 3, state.last); }
};

// Reads the slot once, so the panel doesn't follow later changes to the save. Party places with an
// id of 0 or less keep null sprites, which the drawing skips.
void read_panel(std::int32_t slot, SlotPanel& p) {
  get_save_slot_preview(slot, p.preview);
  p.location = expand_insert_codes(get_map_name(p.preview.map), slot);
  p.level = short_name_from_table(43, "Level", 10) + " " + std::to_string(p.preview.leader_level);
  for (std::size_t i = 0; i < p.sprite.size(); ++i) {
    if (p.preview.hero_ids[i] <= 0) continue;
    const PicturePalette& pic = p.preview.heroes[i].in_battle;
    load_sprite_and_pal(&p.sprite[i], 0, pic.pic, &p.pal[i], pic.pal);
  }
}

void print_right(const std::string& text, std::int32_t right, std::int32_t y, std::int32_t colour, std::int32_t page) {
  print_text_at(text, right - text_width(text, 1, false, false), y, colour, page, false, false);
}
// The menu's box styles count from 1, as the older fixed-size screens give
// them (style 15 is the table's last).
void box(std::int32_t cx, std::int32_t cy, std::int32_t wide, std::int32_t high, std::int32_t style,
         std::int32_t page) {
  centered_box_wrapper(cx, cy, wide, high, style, page);
}

// Draws one frame and also advances the flash and the walk, so it should run once per tick. The
// cursor's box is 2 wider and higher than the plain one and shares its centre: with pt 5 and top 3
// both lie at y 132.
void save_load_slot_menu_draw(SlotMenu& m) {
  m.tog ^= 1;
  advance_walk_counter(m.walk);
  const std::int32_t page = m.pages->view;
  const MenuState& st = m.state;
  const std::int32_t top = std::max(st.top, 0), end = m.visible_end();
  box(50, 11, 80, 14, 15, page);
  if (m.buttons) box(270, 11, 80, 14, 15, page);
  for (std::int32_t i = top; i <= end; ++i) box(160, 44 + kRowPitch * (i - top), 310, 42, 15, page);
  const std::int32_t select_style = m.loading ? 2 : 1;
  if (st.pt == kFirstButton)
    box(50, 11, 82, 16, select_style, page);
  else if (st.pt == kSecondButton)
    box(270, 11, 82, 16, select_style, page);
  else
    box(160, kRowPitch * (st.pt - top + 1), 312, 44, select_style, page);

  for (std::int32_t i = top; i <= end; ++i) {
    const std::int32_t y = 25 + kRowPitch * (i - top);
    std::int32_t colour = uilook_at(kUiMenuItem);
    if (st.hover == i) colour = uilook_at(kUiHover);
    if (st.pt == i) colour = flash_colour(kUiSelected, m.tog);
    SlotPanel& p = m.panel(i);
    if (p.preview.valid) {
      Frame* dest = page_frame(page);
      // Keeps tall or wide sprites inside their panel. The clip is opened again before the text,
      // which would otherwise be cut by it too.
      setclip(5, y - 3, 315, y + 38, dest);
      const std::int32_t frame = st.pt == i ? frames_over_period(m.walk) : 0;
      // Drawn from the last member to the first, so where sprites overlap the first one ends up in
      // front.
      for (std::int32_t n = 3; n >= 0; --n) {
        Frame* sprite = p.sprite[std::size_t(n)];
        if (!sprite) continue;
        // A sprite with too few frames shows its first instead of reading past the end of its
        // array.
        Frame* shown = frame < sprite->arraylen ? sprite + frame : sprite;
        frame_draw_page(shown, p.pal[std::size_t(n)], 140 + 42 * n, y - 1, true, page);
      }
      setclip(0, 0, 999999, 999999, dest);
      print_text_at(p.preview.leader_name, 14, y, colour, page, false, false);
      print_text_at(p.level, 14, y + 9, colour, page, false, false);
      print_text_at(p.preview.play_time, 14, y + 18, colour, page, false, false);
      print_text_at(p.location, 14, y + 27, colour, page, false, false);
    }
    print_right(std::to_string(i + 1), 312, y, colour, page);
  }
  const auto caption_colour = [&](std::int32_t button) {
    return st.pt == button ? flash_colour(kUiSelected, m.tog) : uilook_at(kUiMenuItem);
  };
  print_centred(m.caption0, 50, 6, caption_colour(kFirstButton), page);
  if (m.buttons) print_centred(m.caption1, 270, 6, caption_colour(kSecondButton), page);
  // The scrollbar works on a copy in which the buttons don't count: its range starts at slot 0,
  // and a cursor on a button is taken as slot 0. The real state must keep its negative values.
  MenuState bar = st;
  bar.pt = std::max(bar.pt, 0);
  bar.top = std::max(bar.top, 0);
  bar.first = 0;
  draw_page_scrollbar(bar, 0, page, 2);
}


// Finds the item under the mouse, moves the cursor to it, then scrolls by drag or wheel. Accepting
// a click is left to run_menu, which calls this first so that the click meets the moved cursor.
void save_load_slot_menu_mouse(SlotMenu& m) {
  MenuState& st = m.state;
  const MouseState& mouse = get_mouse_state();
  const XYPair at = mouse.position;
  st.hover = kNoHover;
  const std::int32_t top = std::max(st.top, 0);
  for (std::int32_t i = top; i <= m.visible_end(); ++i)
    if (inside(at, 5, 23 + kRowPitch * (i - top), 310, 42)) st.hover = i;
  if (m.buttons && inside(at, 229, 3, 82, 16)) st.hover = kSecondButton;
  if (inside(at, 9, 3, 82, 16)) st.hover = kFirstButton;
  if (st.hover != kNoHover) {
    if ((mouse.held & 1) && !(mouse.held & 2)) st.pt = st.hover;
    if (mouse.new_clicks & 2) st.pt = st.hover;
  }
  // On a button there is no scrolling; the last clamp below would pull the cursor off the button
  // and onto a slot.
  if (st.pt < 0) return;
  if ((mouse.held & 1) && mouse.drag_button == 1 && mouse.drag_distance > 10) {
    // The anchor is the top row when the drag began. Each tick measures from it, so movement
    // doesn't add up: pressed at y 150 and now at 60, the list stands 90 / 44 = 2 rows further
    // down.
    if (m.anchor == kNoDrag) m.anchor = st.top;
    st.top = m.anchor + (mouse.press_position.y - at.y) / kRowPitch;
  } else {
    m.anchor = kNoDrag;
  }
  // A wheel change of 120 moves the list by 4 rows. The sum is made in 64 bits so that it can't
  // overflow before it is limited.
  const std::int64_t scrolled = std::int64_t(st.top) + std::int64_t(mouse.wheel_change) * 4 / 120;
  st.top = std::int32_t(std::max<std::int64_t>(std::min<std::int64_t>(scrolled, std::max(st.first, st.last - st.size)), st.first));
  // Scrolling carries the cursor along, so it stays on a visible row.
  st.pt = std::clamp(st.pt, st.top, st.top + st.size);
}

// The order matters: the background wipes the last frame, the menu goes over it, and extra comes
// last so that a question lies on top.
void present_frame(SlotMenu& m, const std::function<void()>& extra) {
  m.pages->start_frame();
  save_load_slot_menu_draw(m);
  if (extra) extra();
  setvispage(vpage);
  tick_fade_in();
  DOWAIT();
}

// Asks over the cursor's row and returns true for yes. The cursor starts on No (pt 1), so pressing
// Use at once replaces nothing. Use and clicks are silent here, because accept plays the sound for
// the answer.
bool confirm_replace_save(SlotMenu& m) {
  const std::string yes = short_name_from_table(44, "Yes", 10), no = short_name_from_table(45, "No", 10);
  const std::string prompt = short_name_from_table(102, "Replace Old Data?", 20);
  // Moves the question down to the chosen panel; with pt 5 and top 3 it lies 88 below its place on
  // the first row.
  const std::int32_t offset = kRowPitch * (m.state.pt - std::max(m.state.top, 0));
  std::int32_t pt = 1, top = 0, hover = -1, tog = 0;
  sound(kGenAcceptSound);
  SETKEYS(false);
  // Counts 8 pixels a character for the prompt and the longer answer, plus 40. The built-in texts
  // give 8 * (3 + 17) + 40 = 200.
  const std::int32_t wide =
      8 * (std::int32_t(std::max(yes.size(), no.size())) + std::int32_t(prompt.size())) + 40;
  while (true) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    tog ^= 1;
    game_loop_hooks().update_playtime();
    // A headless run that is ending counts as a cancel, or this loop would wait for a key that may
    // not come.
    if (fired(kCancel) || tools_headless_end()) {
      sound(kGenCancelSound);
      return false;
    }
    if (fired(kScF1)) help_viewer(kHelpKey);
    if (fired(kUse)) return pt == 0;
    usemenusounds(kUp, kDown);
    usemenu(pt, top, 0, 1, 1, kUp, kDown);
    hover = -1;
    if (mouse_menus_enabled()) {
      const MouseState& mouse = get_mouse_state();
      for (std::int32_t k = 0; k < 2; ++k)
        if (inside(mouse.position, 208, offset + 5 + 9 * k, 40, 9)) hover = k;
      if (hover >= 0 && (mouse.held & 1)) pt = hover;
      if (hover >= 0 && left_click(mouse)) return hover == 0;
    }
    present_frame(m, [&] {
      box(160, offset + 14, wide, 24, 3, m.pages->view);
      print_right(prompt, 200, offset + 9, uilook_at(kUiText), m.pages->view);
      const std::string answers[2] = {yes, no};
      for (std::int32_t k = 0; k < 2; ++k) {
        std::int32_t colour = uilook_at(kUiMenuItem);
        if (hover == k) colour = uilook_at(kUiHover);
        if (pt == k) colour = flash_colour(kUiSelected, tog);
        print_text_at(answers[k], 216, offset + 5 + 9 * k, colour, m.pages->view, false, false);
      }
    });
  }
}

// The answer to Use (or a click) on the cursor's item; none (-10) when the
// menu goes on.
std::int32_t accept(SlotMenu& m) {
  const std::int32_t pt = m.state.pt;
  // The first button means new game when there are two buttons and cancel when it stands alone,
  // hence -1 here and -2 below.
  if (pt == kFirstButton && m.buttons) {
    sound(kGenAcceptSound);
    return -1;
  }
  if (pt < 0) {
    sound(kGenCancelSound);
    return -2;
  }
  // Loading needs a used slot. Saving takes an empty slot at once, and the question is asked just
  // for a used one, through the short circuit.
  const bool ok = m.loading ? m.used(pt) : !m.used(pt) || confirm_replace_save(m);
  if (!ok) {
    sound(kGenCancelSound);
    return kNoDrag;
  }
  sound(kGenAcceptSound);
  return pt;
}

std::int32_t run_menu(SlotMenu& m) {
  const bool mouse_menus = mouse_menus_enabled();
  while (true) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    // The play time runs on while the player chooses where to save, but not in the load menu.
    if (!m.loading) game_loop_hooks().update_playtime();
    if (fired(kCancel) || tools_headless_end()) {
      sound(kGenCancelSound);
      return -2;
    }
    if (fired(kScF1)) help_viewer(kHelpKey);
    usemenusounds(kUp, kDown);
    // The second button counts as the first here; the cursor is taken only
    // when the keys moved it, so the second button stays chosen otherwise.
    const std::int32_t from = std::max(m.state.pt, kFirstButton);
    std::int32_t pt = from;
    usemenu(pt, m.state.top, kFirstButton, m.state.last, m.state.size, kUp, kDown);
    if (pt != from) m.state.pt = pt;
    if (mouse_menus) save_load_slot_menu_mouse(m);
    // Left and right switch between the two buttons and do nothing while a slot is chosen.
    if (m.buttons && m.state.pt < 0) {
      if (fired(kLeft)) {
        m.state.pt = kFirstButton;
        sound(kGenCursorSound);
      }
      if (fired(kRight)) {
        m.state.pt = kSecondButton;
        sound(kGenCursorSound);
      }
    }
    if (fired(kUse) || (mouse_menus && left_click(get_mouse_state()))) {
      const std::int32_t answer = accept(m);
      if (answer != kNoDrag) return answer;
    }
    present_frame(m, nullptr);
  }
}

// Gives the load menu the argument-free form that the hook takes.
std::int32_t loop_load_menu() { return save_load_slot_menu(true, true, false); }

}  // namespace

std::int32_t save_load_slot_menu_last(bool loading) {
  const std::int32_t count = gen()[kGenSlotCount];
  // The slot count becomes an index: 0 gives 3, 12 gives 11, and 1500 gives 1499, which the next
  // test cuts to 999.
  std::int32_t last = count <= 0 ? 3 : count - 1;
  if (last >= 1000) {
    debug("Can't allow last save slot to be " + std::to_string(last) + ", " + "999" + " is the max.");
    last = 999;
  }
  if (read_general_bitset(kHideEmptySlotsBit) && last > 3) {
    // Saving keeps one more row than loading, so an empty slot stays on offer below the highest
    // used one. With last 11 and slot 6 the highest used, loading ends at 6 and saving at 7. With
    // no save at all they end at 3 and 4.
    const std::int32_t keep = loading ? 3 : 4;
    std::int32_t highest = -1;
    for (std::int32_t slot = last; slot >= 0 && highest < 0; --slot)
      if (save_slot_used_either_format(slot, "")) highest = slot;
    last = std::min(last, std::max(keep, loading ? highest : highest + 1));
  }
  return last;
}

std::int32_t save_menu() { return save_load_slot_menu(false, false, false); }

std::int32_t save_load_slot_menu(bool loading, bool new_game_buttons, bool sound_when_empty) {
  SlotMenu m;
  m.loading = loading;
  m.buttons = loading && new_game_buttons;
  show_virtual_gamepad();
  init_menu_state(m.state);
  m.state.first = kFirstButton;
  m.state.last = save_load_slot_menu_last(loading);
  m.state.size = 3;
  m.state.hover = kNoHover;
  // last_save_slot counts from 1, so 8 puts the cursor on slot 7, and 0 puts it on the cancel
  // button at -1.
  m.state.pt = loading ? 0 : std::clamp(play_state().last_save_slot - 1, -1, m.state.last);
  // The cursor's row goes to the top where enough rows follow; with last 11, slot 10 gives top 8
  // and the list still fills four rows.
  m.state.top = std::clamp(m.state.pt, 0, std::max(0, m.state.last - m.state.size));
  m.caption0 = m.buttons ? short_name_from_table(52, "NEW GAME", 10) : short_name_from_table(59, "CANCEL", 10);
  if (m.buttons) m.caption1 = short_name_from_table(53, "EXIT", 10);

  // Made before anything is drawn, so the kept background is the page as the caller left it;
  // drawing reads m.pages without a check.
  m.pages.emplace();
  bool any = false;
  // Panels are added in slot order from 0, empty slots too, because panel() and used() take the
  // slot as the index.
  for (std::int32_t slot = 0; slot <= m.state.last; ++slot) {
    m.panels.push_back(std::make_unique<SlotPanel>());
    read_panel(slot, *m.panels.back());
    any = any || m.panels.back()->preview.valid;
  }
  if (loading && !any) {
    if (sound_when_empty) sound(kGenCancelSound);
    return -1;
  }
  if (!play_state().queued_fade_in.pending) sound(kGenAcceptSound);
  SETKEYS(false);
  return run_menu(m);
}

void install_save_load_menu_hooks() {
  // The table is copied, changed and set back whole, which leaves its other slots as they were.
  // The load menu sits in a second table and needs the same steps.
  MenuScreenHooks screens = menu_screen_hooks();
  hooks::fill_if_default(screens, default_menu_screen_hooks(), &MenuScreenHooks::save_menu, save_menu);
  set_menu_screen_hooks(screens);
  GameLoopHooks loop = game_loop_hooks();
  hooks::fill_if_default(loop, default_game_loop_hooks(), &GameLoopHooks::load_menu, loop_load_menu);
  set_game_loop_hooks(loop);
}

void reset_save_load_menu_state() {
  MenuScreenHooks screens = menu_screen_hooks();
  // A slot that someone else has filled since is left alone.
  if (screens.save_menu == save_menu) screens.save_menu = nullptr;
  set_menu_screen_hooks(screens);
  GameLoopHooks loop = game_loop_hooks();
  if (loop.load_menu == loop_load_menu) loop.load_menu = default_game_loop_hooks().load_menu;
  set_game_loop_hooks(loop);
}
