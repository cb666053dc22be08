/*
 * Runs a modal yes/no question in which the answer is a walk: an offset from the box's centre
 * grows negative towards yes and positive towards no. The nested loop in verify_quit gathers a
 * tick's input, hands it to quit_prompt_step, and redraws for as long as that returns Continue.
 * Layout and step touch no globals, so the rules of the walk can be exercised without a screen.
 * Distances come from the box width through near() and confirm(), so a narrower box needs a
 * shorter walk.
 */
#include "game/menus/quit_prompt.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/messages.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/play_queues.h"
#include "gamedata/names.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/screens/boxes.h"
#include "graphics/text/text_render.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kControlLeft = -4, kControlRight = -5, kControlUse = -6, kControlCancel = -9;
constexpr std::int32_t kQuitFadeColour = 46;
// Counted from one, as the box style a game's author picks: the table's
// fifteenth style, index 14.
constexpr std::int32_t kPromptBoxStyle = 14;
constexpr std::int32_t kUiMenuItem = 1, kUiFlashA = 3, kUiFlashB = 4, kUiText = 13;
constexpr std::int32_t kCentred = 40400000;

// An answer the leader is near alternates between two flash colours, one per frame as flash
// toggles; the other answer keeps the plain menu colour.
std::int32_t answer_colour(bool near_side, bool flash) {
  if (!near_side) return uilook_at(kUiMenuItem);
  return uilook_at(flash ? kUiFlashA : kUiFlashB);
}

// Null when there is no hero 0 or it has no walkabout slice; layout and drawing both accept that.
Slice* leader_sprite() {
  Slice* walkabout = hero_motion().holds(0) ? hero_motion()[0].walkabout : nullptr;
  return walkabout ? LookupSlice(lookup::walkabout_sprite, walkabout) : nullptr;
}

// Walking goes on while a key reads above 0, but Use and Cancel need a reading above 1, so the two
// kinds of test are not interchangeable.
bool held(std::int32_t control) { return keyval(control) > 0; }
bool pressed(std::int32_t control) { return keyval(control) > 1; }

QuitPromptInput read_input() {
  const MouseState& mouse = get_mouse_state();
  QuitPromptInput in;
  in.cancel = pressed(kControlCancel);
  in.use = pressed(kControlUse);
  in.left = held(kControlLeft);
  in.right = held(kControlRight);
  in.mouse_menus = game_loop_hooks().read_gen_bool("/mouse/mouse_menus");
  in.mouse_x = mouse.position.x;
  in.mouse_y = mouse.position.y;
  // Bit 0 is the left button; mask 3 accepts either of the two lowest buttons.
  in.left_click = (mouse.released & 1) != 0;
  in.any_click = (mouse.released & 3) != 0;
  return in;
}

struct PromptScreen {
  XYPair screen;
  std::int32_t box_x = 0, box_y = 0;
  std::string question, yes, no;
};

void draw_prompt(const QuitPrompt& prompt, const PromptScreen& s, Slice* sprite, std::int32_t frame,
                 bool flash, std::int32_t page) {
  edgeboxstyle(s.box_x, s.box_y, prompt.width, prompt.height, kPromptBoxStyle, page);
  const std::int32_t mid_y = s.screen.y / 2;
  if (sprite) {
    SpriteSliceData* dat = GetSpriteSliceData(sprite);
    const std::int32_t old_frame = dat ? dat->frame : 0;
    // Each direction owns two consecutive frames: dir 3 with frame 1 gives 3 * 2 + 1 = 7.
    ChangeSpriteSlice(sprite, -2, -1, -2, prompt.dir * 2 + frame);
    DRAWSLICEAT(sprite, s.screen.x / 2 + prompt.offset - 10, mid_y + prompt.height / 2 - 31, 20, 20, page, true);
    // The slice is the leader's own walkabout, not a copy, so its former frame is put back after
    // each draw.
    ChangeSpriteSlice(sprite, -2, -1, -2, old_frame);
  }
  print_text_at(s.question, kCentred, s.box_y + 1, uilook_at(kUiText), page, false, false);
  const std::int32_t answer_y = mid_y - 4;
  print_text_at(s.yes, s.box_x + 10, answer_y, answer_colour(prompt.offset < -prompt.near(), flash), page, false,
                false);
  // Right-aligns the text at 8 pixels a character: in a 200-wide box, "No" starts 200 - 10 - 16 =
  // 174 pixels from the left edge.
  const std::int32_t no_x = s.box_x + prompt.width - 10 - 8 * std::int32_t(s.no.size());
  print_text_at(s.no, no_x, answer_y, answer_colour(prompt.offset > prompt.near(), flash), page, false, false);
}

}  // namespace

QuitPrompt quit_prompt_layout(std::int32_t screen_w, std::int32_t sprite_h, std::int32_t speed) {
  QuitPrompt p;
  // Keeps at least 6 pixels of screen beside the box: 320 gives 200, 160 gives 154, for which
  // near() is 15 and confirm() 38.
  p.width = std::min(200, screen_w - 6);
  // A 32-pixel sprite gives 54; one of 20 or less, or no sprite at all, gives 42.
  p.height = sprite_h < 0 ? 42 : std::max(sprite_h, 20) + 22;
  p.step = std::max(speed, 2);
  return p;
}

QuitStep quit_prompt_step(QuitPrompt& p, const QuitPromptInput& in, std::int32_t box_x, std::int32_t box_y) {
  if (in.cancel) return QuitStep::Leave;
  // Tested before this frame's movement, so a step that crosses the limit answers on the next
  // call. With width 200 the comparisons are strict: Use works from 21 pixels out, and walking
  // alone answers from 51.
  const std::int32_t distance = std::abs(p.offset);
  if ((distance > p.near() && in.use) || distance > p.confirm())
    return p.offset < 0 ? QuitStep::Quit : QuitStep::Leave;
  if (in.left) {
    p.dir = 3;
    p.offset -= p.step;
  } else if (in.right) {
    p.dir = 1;
    p.offset += p.step;
  }
  // Arrow keys win over the mouse: on a frame with either held, neither hovering nor clicks count.
  if (!in.mouse_menus || in.left || in.right) return QuitStep::Continue;
  // With width 200 each answer's area is 100 - 20 = 80 wide: yes covers columns 0 to 79 of the box
  // and no covers 120 to 199.
  const std::int32_t area_w = p.width / 2 - p.near();
  const bool in_rows = in.mouse_y >= box_y && in.mouse_y < box_y + p.height;
  const std::int32_t no_x = box_x + p.width / 2 + p.near();
  if (in_rows && in.mouse_x >= box_x && in.mouse_x < box_x + area_w) {
    // Hovering pulls the leader 5 pixels a frame but stops exactly at confirm(), which the strict
    // test above does not accept. Pointing therefore never answers without a click or Use.
    p.offset = std::max(p.offset - 5, -p.confirm());
    p.dir = 3;
    // The offset is checked after the pull: from 5 it becomes 0 and the click quits, while from 6
    // it becomes 1 and the click falls through to Leave.
    if (in.left_click && p.offset < 1) return QuitStep::Quit;
  } else if (in_rows && in.mouse_x >= no_x && in.mouse_x < no_x + area_w) {
    p.offset = std::min(p.offset + 5, p.confirm());
    p.dir = 1;
  }
  return in.any_click ? QuitStep::Leave : QuitStep::Continue;
}

bool verify_quit() {
  PromptScreen s;
  s.screen = get_resolution();
  s.question = short_name_from_table(55, "Quit Playing?", 20);
  s.yes = short_name_from_table(57, "Yes", 10);
  s.no = short_name_from_table(58, "No", 10);

  // One copy stays untouched as the background; the other is rebuilt from it every frame, so old
  // leader positions leave no trail.
  const std::int32_t saved = duplicate_page(vpage);
  const std::int32_t page = duplicate_page(vpage);
  Slice* sprite = leader_sprite();
  // Reported, but the prompt still runs with its text and box alone.
  if (!sprite) report_engine_bug("verify_quit: null slice");
  const std::int32_t speed = hero_motion().holds(0) ? hero_motion()[0].speed : 0;
  QuitPrompt prompt = quit_prompt_layout(s.screen.x, sprite ? sprite->Size.y : -1, speed);
  s.box_x = s.screen.x / 2 - prompt.width / 2;
  s.box_y = s.screen.y / 2 - 5 - prompt.height / 2;
  SETKEYS(false);

  bool flash = false;
  std::int32_t counter = 0;
  QuitStep step = QuitStep::Continue;
  while (step == QuitStep::Continue) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    flash = !flash;
    game_loop_hooks().update_playtime();
    counter++;
    step = quit_prompt_step(prompt, read_input(), s.box_x, s.box_y);
    if (step != QuitStep::Continue) break;
    copy_page(saved, page);
    // Halving the counter holds each walk frame for two ticks: counts 2 and 3 show frame 1, counts
    // 4 and 5 show frame 0.
    draw_prompt(prompt, s, sprite, (counter / 2) % 2, flash, page);
    setvispage(page);
    DOWAIT();
  }
  if (step == QuitStep::Quit) {
    play_state().quit_flag = true;
    fade_to_ui_colour(kQuitFadeColour);
  }
  freepage(page);
  freepage(saved);
  SETKEYS(false);
  return step == QuitStep::Quit;
}
