/*
 * Shows the title backdrop and text until a key is pressed, and answers "quit" or "continue". The
 * backdrop and the text are fetched once; a pass of the loop then opens a tick, samples the keys,
 * tests them, draws on vpage, shows it, steps the fade-in and waits out the tick.
 */
#include <memory>

#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/play_queues.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "player/headless.h"
#include "player/player_main.h"

namespace {

constexpr std::int32_t kBackdropSpriteType = 9;
constexpr std::int32_t kUiText = 13;
constexpr std::int32_t kCancel = -9;
// A key's new-press bit (graphics/input/keyarrays.h).
constexpr std::int32_t kNewPress = 4;
// The edged font print_text_at draws with.
constexpr std::int32_t kEdgedFont = 1;

void draw_title(Frame* backdrop, const std::string& text) {
  clear_page(vpage, -1);
  XYPair res = get_resolution();
  // Centred: a backdrop 320 wide on a page 640 wide starts at x 160, and a larger one is cut
  // evenly on both sides.
  if (backdrop) frame_draw_page(backdrop, nullptr, (res.x - backdrop->w) / 2, (res.y - backdrop->h) / 2, false, vpage);
  if (!text.empty()) {
    std::int32_t x = res.x - text_width(text, kEdgedFont, false, false);
    std::int32_t y = res.y - font_line_height(kEdgedFont);
    print_text_at(text, x, y, uilook_at(kUiText), vpage, false, false);
  }
}

}  // namespace

void play_title_music() {
  const GameLoopHooks& hooks = game_loop_hooks();
  // The word holds the song plus one, so 0 gives -1 and starts nothing.
  const std::int32_t song = gen()[2] - 1;
  if (song >= 0 && !hooks.song_is_playing(song)) hooks.play_song_if_changed(song);
}

std::string title_screen_loop() {
  std::unique_ptr<Frame, FrameUnload> backdrop(frame_load(kBackdropSpriteType, gen()[1]));
  const std::string text = get_title_text();
  play_title_music();
  SETKEYS(false);
  for (;;) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    // Keys do nothing while a fade-in is queued. Cancel is tested first, so it gives "quit" even
    // when another key goes down in the same tick.
    if (!play_state().queued_fade_in.pending) {
      if (keyval(kCancel) & kNewPress) return "quit";
      if (first_pressed_key(true, true, kNewPress) != 0) return "continue";
    }
    draw_title(backdrop.get(), text);
    setvispage(vpage, true);
    note_title_shown();
    tick_fade_in();
    DOWAIT();
    if (headless_frame_shown(false)) return "quit";
  }
}
