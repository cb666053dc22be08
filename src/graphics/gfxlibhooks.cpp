/*
 * Keeps the table of functions through which the graphics library reaches input, replay, text,
 * sound, recording and program exit. A host installs its own functions with set_gfxlib_hooks;
 * with_defaults gives the slots it left null a function that does nothing or returns a neutral
 * value. The two exit slots are different: their fallbacks do end the program.
 */
#include "graphics/gfxlibhooks.h"

#include <cstdio>
#include <cstdlib>

#include "core/helpers.h"
#include "core/messages.h"

namespace {

void no_setkeys(bool) {}
void nothing() {}
std::int32_t no_key(bool, bool, std::int32_t) { return 0; }
// Fills three slots: the two key values and key_down_ms, where the 0 is a time in milliseconds.
std::int32_t key_up(std::int32_t) { return 0; }
void no_consume(std::int32_t, bool) {}
std::int32_t zero() { return 0; }
MouseOverlayState no_mouse() { return {}; }
bool no() { return false; }
double unit_speed() { return 1.0; }
void no_file(const std::string&) {}
void no_replay(const std::string&, std::int32_t) {}
void no_suspend(bool) {}
void no_message(const std::string&, double) {}
ReplayPosition no_position() { return {}; }
std::string plain_text(const std::string& text, std::int32_t) { return text; }
void no_text(const std::string&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool) {}
// Counts bytes, not characters: "abc" gives 24, and a letter of two UTF-8 bytes gives 16.
std::int32_t eight_per_char(const std::string& text, std::int32_t, bool) { return std::int32_t(text.size()) * 8; }
// Hands y back unchanged, so a caller that goes on from the returned position stays where it was.
std::int32_t no_box(const std::string&, std::int32_t, std::int32_t, std::int32_t y, std::int32_t, bool, bool,
                    std::int32_t) {
  return y;
}
void no_page(std::int32_t) {}
void no_record(Frame*, const RGBcolor*) {}
XYPair* no_slice() { return nullptr; }
void unknown_size(std::int32_t& w, std::int32_t& h) { w = h = 0; }

// Does not return. crlf_to_lf edits its argument in place, hence the copy of the const text.
// std::exit does not unwind the callers' locals, so their destructors do not run.
void print_and_exit(const std::string& text, std::int32_t code) {
  std::string out = text;
  crlf_to_lf(out);
  std::fputs(out.c_str(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
  std::exit(code);
}
// Looks up the core's message hooks at the time of the call, so whichever cleanup_and_terminate is
// installed then decides how the program ends.
void orderly_exit(std::int32_t code) { message_hooks().cleanup_and_terminate(false, code); }

// Works on a copy, so the caller's table keeps its nulls. A new slot in GfxLibHooks needs a line
// here, or a host that does not set it leaves a null pointer to be called.
GfxLibHooks with_defaults(GfxLibHooks h) {
  if (!h.SETKEYS) h.SETKEYS = no_setkeys;
  if (!h.POLLINGTHREAD) h.POLLINGTHREAD = nothing;
  if (!h.first_pressed_key) h.first_pressed_key = no_key;
  if (!h.real_keyval) h.real_keyval = key_up;
  if (!h.replayed_keyval) h.replayed_keyval = key_up;
  if (!h.consume_keypress) h.consume_keypress = no_consume;
  if (!h.key_down_ms) h.key_down_ms = key_up;
  if (!h.input_elapsed_ms) h.input_elapsed_ms = zero;
  if (!h.mouse_state) h.mouse_state = no_mouse;
  if (!h.mouse_confinement_wanted) h.mouse_confinement_wanted = no;
  if (!h.release_mouse_confinement) h.release_mouse_confinement = nothing;
  if (!h.replaying_input) h.replaying_input = no;
  if (!h.recording_input) h.recording_input = no;
  if (!h.REPLAY_CONTROLS) h.REPLAY_CONTROLS = nothing;
  if (!h.replay_speed) h.replay_speed = unit_speed;
  if (!h.begin_input_recording) h.begin_input_recording = no_file;
  if (!h.begin_input_replay) h.begin_input_replay = no_replay;
  if (!h.end_input_recording) h.end_input_recording = nothing;
  if (!h.suspend_input) h.suspend_input = no_suspend;
  if (!h.show_overlay_message) h.show_overlay_message = no_message;
  if (!h.position_overlay_shown) h.position_overlay_shown = no;
  if (!h.replay_position) h.replay_position = no_position;
  if (!h.set_macro_file) h.set_macro_file = no_file;
  if (!h.delete_macro_file) h.delete_macro_file = nothing;
  if (!h.macro_hotkey_guard) h.macro_hotkey_guard = no;
  if (!h.macro_hotkey) h.macro_hotkey = nothing;
  if (!h.color_markup) h.color_markup = plain_text;
  if (!h.print_text_at) h.print_text_at = no_text;
  if (!h.text_width) h.text_width = eight_per_char;
  if (!h.unload_fonts) h.unload_fonts = nothing;
  if (!h.centered_message_box) h.centered_message_box = no_box;
  if (!h.music_close) h.music_close = nothing;
  if (!h.sound_close) h.sound_close = nothing;
  if (!h.sprite_cache_init) h.sprite_cache_init = nothing;
  if (!h.sprite_cache_free) h.sprite_cache_free = nothing;
  if (!h.screenshot_key_check) h.screenshot_key_check = no_page;
  if (!h.forget_screenshot_settings) h.forget_screenshot_settings = nothing;
  if (!h.video_recorder_active) h.video_recorder_active = no;
  if (!h.record_frame) h.record_frame = no_record;
  if (!h.stop_video_recorder) h.stop_video_recorder = nothing;
  if (!h.toggle_gif_recording) h.toggle_gif_recording = nothing;
  if (!h.os_desktop_size) h.os_desktop_size = unknown_size;
  if (!h.root_slice_size) h.root_slice_size = no_slice;
  if (!h.print_message_and_exit) h.print_message_and_exit = print_and_exit;
  if (!h.exit_program) h.exit_program = orderly_exit;
  return h;
}

GfxLibHooks g_hooks = with_defaults({});

}  // namespace

void set_gfxlib_hooks(const GfxLibHooks& hooks) { g_hooks = with_defaults(hooks); }
// Refers to the live table: a later set or reset changes what the reference shows. Copy it to keep
// the old hooks.
const GfxLibHooks& gfxlib_hooks() { return g_hooks; }
void reset_gfxlib_hooks() { g_hooks = with_defaults({}); }
