// Showing a page: frame skipping, the work page with its overlays, the
// video recorder, the gated present, and the small wait-for-a-key loop.
#include <cmath>
#include <vector>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/pages_private.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"

namespace {

// Shared by setvispage, present_palette and wait_for_any_key; reset_present_state puts it back to
// these initial values.
struct PresentState {
  std::int32_t last_shown = 0;
  // Set when setvispage skips a page and back to -1 once a later call gets through, so
  // wait_for_any_key can show a picture that is still owed.
  std::int32_t skipped = -1;
  // Counts setvispage and present_palette calls alike, skipped or not.
  std::uint32_t frame_counter = 0;
  double last_present_time = 0.0;
  std::string title;
  // Frame-rate statistics.
  std::int32_t frames = 0;
  // The part of frames that wasn't skipped; both restart at 0 with each new sample.
  std::int32_t drawn = 0;
  double sample_time = 0.0;
  double draw_rate = 0.0;
  double display_rate = 0.0;
};
PresentState g_present;

// A work page the size of the shown one: the picture itself, or in 32-bit
// mode after a fade-out the flat colour the screen shows instead.
std::int32_t make_work_page(std::int32_t page) {
  // src isn't checked here, so the caller must pass a page that has a Frame, as setvispage does.
  // The result may be -1 when no page could be made.
  Frame* src = page_frame(page);
  const FlatColourState& flat = flat_colour_state();
  if (using_32bit_color() && !flat.shows_palette) {
    std::int32_t work = allocatepage(src->w, src->h, 32);
    Frame* f = page_frame(work);
    if (f && f->surf) gfx_surfaceFill(rgb_value(flat.colour), nullptr, f->surf);
    return work;
  }
  // A copy, so that overlays drawn on the work page never end up in the page that the screens draw
  // into.
  return duplicate_page(page);
}

// A Surface-backed work page (as the work page of a Surface-backed page
// always is) is presented as it is; an image one through a temporary view.
void present_work_page(std::int32_t work) {
  Frame* f = page_frame(work);
  if (!f) return;
  Surface* surf = nullptr;
  if (f->surf) {
    // Takes a reference of its own, so that the gfx_surfaceDestroy at the end suits both this case
    // and the temporary view.
    surf = gfx_surfaceReference(f->surf);
  } else if (gfx_surfaceCreateFrameView(f, &surf) != 0) {
    return;
  }
  BackendPalette* pal = nullptr;
  if (surf->format == SF_8bit) gfx_paletteFromRGB(screen_palette(), &pal);
  // The changed mark is cleared only when the present went through; a refused one leaves it as it
  // was.
  if (gated_present(surf, pal)) set_screen_palette_changed(false);
  if (pal) gfx_paletteDestroy(&pal);
  gfx_surfaceDestroy(&surf);
}

}  // namespace

// Call this once per frame, since a false result can also record the present time. With maxfps 60,
// a call more than 1/60 s after the recorded time is shown at once. Otherwise the tick rate
// decides: a 55 ms tick gives about 18.2 / 60 = 0.3, and a ratio of 1 or less never skips.
bool frame_skip_due() {
  double now = gfx_timer();
  double maxfps = gfx_options().maxfps;
  if (now > g_present.last_present_time + 1.0 / maxfps) {
    g_present.last_present_time = now;
    return false;
  }
  double ratio = tick_rate() / maxfps;
  if (ratio <= 1.0) return false;
  // Drops the top bit, so the count restarts from 0 after 2^31 frames.
  g_present.frame_counter &= 0x7FFFFFFFu;
  if (std::fmod(double(g_present.frame_counter), ratio) > 1.0) return true;
  g_present.last_present_time = now;
  return false;
}

void update_fps_counter(std::int32_t presented) {
  g_present.frames++;
  if (presented != -1) g_present.drawn++;
  double now = gfx_timer();
  double elapsed = now - g_present.sample_time;
  // The rates change only when more than a second has gathered: 150 calls with 90 presented over
  // 1.5 s give 100 and 60. Between samples the last rates stand.
  if (elapsed > 1.0) {
    g_present.draw_rate = g_present.frames / elapsed;
    g_present.display_rate = g_present.drawn / elapsed;
    g_present.frames = g_present.drawn = 0;
    g_present.sample_time = now;
  }
}

// Starts a new sample but keeps the last rates, so that time spent outside the frame loop isn't
// averaged in.
void reset_fps_counter() {
  g_present.frames = g_present.drawn = 0;
  g_present.sample_time = gfx_timer();
}

double draw_fps() { return g_present.draw_rate; }
double display_fps() { return g_present.display_rate; }
std::int32_t last_shown_page() { return g_present.last_shown; }
std::int32_t skipped_page() { return g_present.skipped; }
void clear_skipped_page() { g_present.skipped = -1; }
std::uint32_t frame_counter() { return g_present.frame_counter; }

void setvispage(std::int32_t page, bool skippable) {
  g_present.frame_counter++;
  // Recorded before the skip decision, so a skipped page still counts as the last shown one. With
  // skippable false, frame_skip_due isn't called and its recorded time stays as it was.
  g_present.last_shown = page;
  if (skippable && frame_skip_due()) {
    g_present.skipped = page;
    update_fps_counter(-1);
    return;
  }
  update_fps_counter(1);
  Frame* f = page_frame(page);
  if (!f) {
    debug_at_errlvl(ErrorLevel::BugScreen, "setvispage: NULL page " + std::to_string(page));
    return;
  }
  double start = gfx_timer();
  if (!backend_supports_variable_resolution() && (f->w != 320 || f->h != 200)) {
    // This puts a new Frame in the slot, so f must not be used afterwards; make_work_page looks
    // the page up again.
    RESIZEPAGE(page, 320, 200);
    report_engine_bug("setvispage: page was not 320x200 even though gfx backend forbade it");
  }
  std::int32_t work = make_work_page(page);
  const GfxOptions& opt = gfx_options();
  const GfxLibHooks& hooks = gfxlib_hooks();
  if (work >= 0) {
    draw_recording_overlays(work);
    // The debug overlays are drawn at most once, either before the screenshot check and the
    // recorder, which then capture them, or after, so that they appear on the screen alone.
    if (opt.record_overlays && opt.show_overlays) draw_debug_overlays(work);
    hooks.screenshot_key_check(work);
    if (hooks.video_recorder_active()) hooks.record_frame(page_frame(work), screen_palette());
    if (!opt.record_overlays && opt.show_overlays) draw_debug_overlays(work);
  }
  double present_start = gfx_timer();
  if (work >= 0) present_work_page(work);
  double present_ms = (gfx_timer() - present_start) * 1000.0;
  if (opt.log_slow && present_ms > 8.0)
    debug_at_errlvl(ErrorLevel::LogOnly, "SETVISPAGE(gfx_present) took " + std::to_string(round_to_int(present_ms)) + "ms");
  if (work >= 0) freepage(work);
  g_present.skipped = -1;
  // Comes after the work page is freed, so that page isn't refitted along with the lasting ones.
  apply_window_size();
  double rest_ms = (gfx_timer() - start) * 1000.0 - present_ms;
  if (opt.log_slow && rest_ms > 5.0)
    debug_at_errlvl(ErrorLevel::LogOnly, "SETVISPAGE() took " + std::to_string(round_to_int(rest_ms)) + "ms");
}

void present_palette() {
  g_present.frame_counter++;
  if (frame_skip_due()) {
    update_fps_counter(-1);
    // The palette wasn't sent, so the mark stays set until a later call here, or a successful page
    // present, clears it.
    set_screen_palette_changed(true);
    return;
  }
  update_fps_counter(1);
  set_screen_palette_changed(false);
  gated_setpal(screen_palette());
}

std::int32_t wait_for_any_key(bool allow_resize, std::int32_t trigger_level) {
  const GfxLibHooks& hooks = gfxlib_hooks();
  bool saved_speed = speed_control();
  // Forced on so that the loop keeps its 55 ms tick even under "runfast"; each way out restores
  // the saved setting.
  set_speed_control(true);
  XYPair size = get_resolution();
  // Shows the page that frame skipping held back, unskippably, so the user doesn't wait in front
  // of an older picture.
  if (g_present.skipped >= 0) setvispage(g_present.skipped, false);
  hooks.SETKEYS(false);
  // Counts down once per round, so held buttons are first accepted in the sixth round, after about
  // 5 * 55 = 275 ms.
  std::int32_t grace = 5;
  std::int32_t key = 0;
  while (true) {
    schedule_tick(55, 200);
    backend_pollkeyevents();
    hooks.SETKEYS(false);
    // Joystick and mouse buttons held from before the call are not taken
    // as the answer until the grace rounds have passed.
    key = hooks.first_pressed_key(grace == 0, grace == 0, trigger_level);
    if (key) break;
    // A headless run whose input has ended would wait forever.
    if (hooks.input_ended()) break;
    if (allow_resize && get_resolution() != size) {
      set_speed_control(saved_speed);
      return 200;
    }
    if (grace > 0) grace--;
    if (DOWAIT()) setvispage(g_present.last_shown, true);
  }
  hooks.screenshot_key_check(-1);
  hooks.SETKEYS(false);
  set_speed_control(saved_speed);
  return key;
}

void set_window_title(const std::string& title) {
  g_present.title = title;
  gated_windowtitle(title);
}

// Doesn't store the title, so window_title still returns the one given to set_window_title.
void show_window_title(const std::string& title) { gated_windowtitle(title); }
const std::string& window_title() { return g_present.title; }

void reset_present_state() { g_present = PresentState{}; }
