/*
 * Holds the single live table of function pointers through which the pages, fades and library
 * start-up reach input, replay, text, recording and other code above them. The table starts out as
 * a constant set of defaults, mostly small functions that do nothing. Installing a table fills its
 * null entries from those defaults before it replaces the live one, so callers can use an entry
 * without testing it for null. Resetting puts the defaults back.
 */
#include "graphics/pages/gfxlibhooks.h"

#include <cstdio>
#include <cstdlib>

#include "core/helpers.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/images/screenshots.h"
#include "graphics/images/video_recorders.h"

namespace {

// These defaults match the hooks' signatures, and one function can serve several entries of the
// same type, as nothing does.
void no_setkeys(bool) {}
void nothing() {}
std::int32_t no_key(bool, bool, std::int32_t) { return 0; }
// Also the default of key_down_ms, where 0 means held for no time.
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
// Counts bytes, so "Hello" is 40 pixels wide; markup codes and each byte of a multi-byte character
// count as well.
std::int32_t eight_per_char(const std::string& text, std::int32_t, bool) { return std::int32_t(text.size()) * 8; }
// Returning y unchanged places whatever the caller puts below the box where the box would have
// begun.
std::int32_t no_box(const std::string&, std::int32_t, std::int32_t, std::int32_t y, std::int32_t, bool, bool,
                    std::int32_t) {
  return y;
}
void no_page(std::int32_t) {}
std::string no_game() { return ""; }
XYPair* no_slice() { return nullptr; }
// Writes both outputs, so the caller never reads a size left unset.
void unknown_size(std::int32_t& w, std::int32_t& h) { w = h = 0; }

// Does not return. It ends through std::exit directly, without the cleanup that orderly_exit asks
// of the message hooks.
void print_and_exit(const std::string& text, std::int32_t code) {
  // A copy, because the line-end conversion edits its argument in place.
  std::string out = text;
  crlf_to_lf(out);
  std::fputs(out.c_str(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
  std::exit(code);
}
// The message hooks are looked up at the time of the call, so a cleanup installed after this table
// was set is still the one that runs.
void orderly_exit(std::int32_t code) { message_hooks().cleanup_and_terminate(false, code); }

// Designated initialisers have to follow the order of the struct's members. An entry left out
// would be null, and then neither a reset nor the filling in set_gfxlib_hooks could supply a
// default for it. The screenshot and recorder entries name real functions instead of the small
// ones above.
constexpr GfxLibHooks kDefaultHooks{
    .SETKEYS = no_setkeys,
    .POLLINGTHREAD = nothing,
    .first_pressed_key = no_key,
    .real_keyval = key_up,
    .replayed_keyval = key_up,
    .consume_keypress = no_consume,
    .key_down_ms = key_up,
    .input_elapsed_ms = zero,
    .mouse_state = no_mouse,
    .mouse_confinement_wanted = no,
    .release_mouse_confinement = nothing,
    .replaying_input = no,
    .recording_input = no,
    .REPLAY_CONTROLS = nothing,
    .replay_speed = unit_speed,
    .begin_input_recording = no_file,
    .begin_input_replay = no_replay,
    .end_input_recording = nothing,
    .suspend_input = no_suspend,
    .show_overlay_message = no_message,
    .position_overlay_shown = no,
    .replay_position = no_position,
    .input_ended = no,
    .set_macro_file = no_file,
    .delete_macro_file = nothing,
    .macro_hotkey_guard = no,
    .macro_hotkey = nothing,
    .color_markup = plain_text,
    .print_text_at = no_text,
    .text_width = eight_per_char,
    .unload_fonts = nothing,
    .centered_message_box = no_box,
    .music_close = nothing,
    .sound_close = nothing,
    .sprite_cache_init = nothing,
    .sprite_cache_free = nothing,
    .screenshot_key_check = screenshot_key_check,
    .forget_screenshot_settings = forget_screenshot_settings,
    .video_recorder_active = video_recorder_active,
    .record_frame = record_frame,
    .stop_video_recorder = stop_video_recorder,
    .toggle_gif_recording = toggle_gif_recording,
    .clear_key_press_bits = no_page,
    .game_source_path = no_game,
    .os_desktop_size = unknown_size,
    .root_slice_size = no_slice,
    .print_message_and_exit = print_and_exit,
    .exit_program = orderly_exit,
};

// Initialised at compile time, so the table is already usable by code that runs during static
// initialisation, before main.
constinit GfxLibHooks g_hooks = kDefaultHooks;

}  // namespace

void set_gfxlib_hooks(const GfxLibHooks& hooks) {
  // The caller's table is const, so the gaps are filled in a copy.
  GfxLibHooks h = hooks;
  // Every member of GfxLibHooks has to be listed here. One that is added to the struct but not to
  // this list would stay null whenever a caller leaves it unset.
  hooks::fill_defaults(h, kDefaultHooks, &GfxLibHooks::SETKEYS, &GfxLibHooks::POLLINGTHREAD,
                       &GfxLibHooks::first_pressed_key, &GfxLibHooks::real_keyval,
                       &GfxLibHooks::replayed_keyval, &GfxLibHooks::consume_keypress,
                       &GfxLibHooks::key_down_ms, &GfxLibHooks::input_elapsed_ms, &GfxLibHooks::mouse_state,
                       &GfxLibHooks::mouse_confinement_wanted, &GfxLibHooks::release_mouse_confinement,
                       &GfxLibHooks::replaying_input, &GfxLibHooks::recording_input,
                       &GfxLibHooks::REPLAY_CONTROLS, &GfxLibHooks::replay_speed,
                       &GfxLibHooks::begin_input_recording, &GfxLibHooks::begin_input_replay,
                       &GfxLibHooks::end_input_recording, &GfxLibHooks::suspend_input,
                       &GfxLibHooks::show_overlay_message, &GfxLibHooks::position_overlay_shown,
                       &GfxLibHooks::replay_position, &GfxLibHooks::input_ended,
                       &GfxLibHooks::set_macro_file,
                       &GfxLibHooks::delete_macro_file, &GfxLibHooks::macro_hotkey_guard,
                       &GfxLibHooks::macro_hotkey, &GfxLibHooks::color_markup, &GfxLibHooks::print_text_at,
                       &GfxLibHooks::text_width, &GfxLibHooks::unload_fonts,
                       &GfxLibHooks::centered_message_box, &GfxLibHooks::music_close,
                       &GfxLibHooks::sound_close, &GfxLibHooks::sprite_cache_init,
                       &GfxLibHooks::sprite_cache_free, &GfxLibHooks::screenshot_key_check,
                       &GfxLibHooks::forget_screenshot_settings, &GfxLibHooks::video_recorder_active,
                       &GfxLibHooks::record_frame, &GfxLibHooks::stop_video_recorder,
                       &GfxLibHooks::toggle_gif_recording, &GfxLibHooks::clear_key_press_bits,
                       &GfxLibHooks::game_source_path,
                       &GfxLibHooks::os_desktop_size,
                       &GfxLibHooks::root_slice_size, &GfxLibHooks::print_message_and_exit,
                       &GfxLibHooks::exit_program);
  // The whole table is replaced, so an entry left null goes back to its default and does not keep
  // the hook installed before. To change one hook, start from a copy of the current table.
  g_hooks = h;
}
// A reference to the live table: one kept by a caller sees later changes, so saving the current
// hooks takes a copy.
const GfxLibHooks& gfxlib_hooks() { return g_hooks; }
// Also drops the hooks put in by the install calls of prepare_graphics_library.
void reset_gfxlib_hooks() { g_hooks = kDefaultHooks; }
