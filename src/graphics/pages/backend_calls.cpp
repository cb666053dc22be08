/*
 * Forwards graphics and input calls to the backend through one shared table of function pointers.
 * Most wrappers test their slot and fall back to a neutral answer when it is empty; the surface
 * and palette calls at the end do not test. The gated functions enter the graphics gate around the
 * call, while the plain ones leave that to their caller. Which backend is current is noted
 * separately from the table, so switching backends takes both install_backend_procs and
 * note_current_backend.
 */
#include "graphics/pages/backend_calls.h"

#include "graphics/draw/surface.h"
#include "graphics/pages/pages.h"

// Required slots are tested too: they are null in the reset value, and the
// library may present or set a title before a backend is installed.

namespace {

// Made on first use, so that Surfaces work before any start-up step runs.
BackendProcs& procs() {
  // A local static is initialised once, on the first call, whatever the order in which other
  // files' globals are set up.
  static BackendProcs table = default_backend_procs();
  return table;
}

// Only what note_current_backend was told; installing a table does not change it.
struct CurrentBackend {
  std::string name;
  bool wants_polling_thread = false;
};
CurrentBackend g_current;

}  // namespace

// Copies the whole table, so the caller's own need not stay alive. Slots left null in it become
// empty here; nothing is merged with the old table.
void install_backend_procs(const BackendProcs& table) { procs() = table; }
void reset_backend_procs() { procs() = default_backend_procs(); }

void reset_backend_calls() {
  reset_backend_procs();
  g_current = CurrentBackend{};
}
// A copy: changing it has no effect until it is installed again.
BackendProcs installed_backend_procs() { return procs(); }

void note_current_backend(const std::string& name, bool wants_polling_thread) {
  g_current = CurrentBackend{name, wants_polling_thread};
}

bool gated_present(Surface* surface, BackendPalette* palette) {
  // The answer is that of GFX_ENTER, not of the slot, so an empty slot does not show in it.
  return GFX_ENTER([&] {
    if (procs().gfx_present) procs().gfx_present(surface, palette);
  });
}

bool gated_setpal(const RGBcolor* colours) {
  return GFX_ENTER([&] {
    if (procs().gfx_setpal) procs().gfx_setpal(colours);
  });
}

bool gated_windowtitle(const std::string& title) {
  return GFX_ENTER([&] {
    if (procs().gfx_windowtitle) procs().gfx_windowtitle(title.c_str());
  });
}

bool backend_screenshot(const std::string& basename) {
  // The slots answer with an integer, nonzero for yes; the wrappers turn it into a bool, and a
  // missing slot reads as no.
  return procs().gfx_screenshot && procs().gfx_screenshot(basename.c_str()) != 0;
}

bool backend_supports_variable_resolution() {
  return procs().gfx_supports_variable_resolution && procs().gfx_supports_variable_resolution() != 0;
}

bool backend_get_resize(XYPair& size) {
  if (!procs().gfx_get_resize) return false;
  // The slot writes into a copy, so size is unchanged when it reports no resize, even if it wrote
  // something first.
  XYPair got = size;
  if (!procs().gfx_get_resize(&got)) return false;
  size = got;
  return true;
}

bool backend_set_resizable(bool enable, std::int32_t min_w, std::int32_t min_h) {
  // True is passed as -1 here and to io_enable_textinput, but as 1 to gfx_setwindowed.
  return procs().gfx_set_resizable && procs().gfx_set_resizable(enable ? -1 : 0, min_w, min_h) != 0;
}

WindowStateView backend_getwindowstate() {
  WindowStateView view;
  // The pointer belongs to the backend, so the fields are copied out and the pointer is not kept.
  const WindowState* ws = procs().gfx_getwindowstate ? procs().gfx_getwindowstate() : nullptr;
  if (!ws) return view;
  view.version = ws->structsize;
  // structsize tells how many words the backend filled in, itself included, and later fields must
  // not be read. A size of 4 gives fullscreen but no window size.
  if (ws->structsize > 3) view.fullscreen = ws->fullscreen != 0;
  // The window size is words 5 and 6.
  if (ws->structsize > 6) view.windowsize = ws->windowsize;
  return view;
}

// The has_ functions let callers choose another way, since calling an empty slot does nothing and
// reports nothing.
bool backend_has_printchar() { return procs().gfx_printchar != nullptr; }
void backend_printchar(std::int32_t character, std::int32_t x, std::int32_t y, std::int32_t colour) {
  if (procs().gfx_printchar) procs().gfx_printchar(character, x, y, colour);
}
bool backend_has_set_window_size() { return procs().gfx_set_window_size != nullptr; }
void backend_set_window_size(XYPair size, std::int32_t zoom) {
  if (procs().gfx_set_window_size) procs().gfx_set_window_size(size, zoom);
}

std::int32_t backend_setoption(const std::string& name, const std::string& value) {
  // Zero stands for an option that was not taken when there is no slot to ask.
  return procs().gfx_setoption ? procs().gfx_setoption(name.c_str(), value.c_str()) : 0;
}

void backend_get_screen_size(std::int32_t& w, std::int32_t& h) {
  // Cleared first, so without the slot the size reads 0 by 0 instead of what the caller held.
  w = h = 0;
  if (procs().gfx_get_screen_size) procs().gfx_get_screen_size(&w, &h);
}

double backend_get_safe_zone_margin() {
  return procs().gfx_get_safe_zone_margin ? procs().gfx_get_safe_zone_margin() : 0.0;
}
void backend_set_safe_zone_margin(double fraction) {
  if (procs().gfx_set_safe_zone_margin) procs().gfx_set_safe_zone_margin(float(fraction));
}

void backend_pollkeyevents() {
  if (procs().io_pollkeyevents) procs().io_pollkeyevents();
}
void backend_waitprocessing() {
  if (procs().io_waitprocessing) procs().io_waitprocessing();
}
char* backend_get_clipboard_text() {
  return procs().io_get_clipboard_text ? procs().io_get_clipboard_text() : nullptr;
}
void backend_set_clipboard_text(const char* text) {
  // Null becomes an empty string, so the slot gets a valid pointer.
  if (procs().io_set_clipboard_text) procs().io_set_clipboard_text(text ? text : "");
}
void backend_io_init() {
  if (procs().io_init) procs().io_init();
}
void backend_setmousevisibility(std::int32_t visibility) {
  if (procs().io_setmousevisibility) procs().io_setmousevisibility(visibility);
}
void backend_close() {
  if (procs().gfx_close) procs().gfx_close();
}

void backend_updatekeys(std::int32_t* keys) {
  // An empty slot leaves the array untouched, so the caller must have filled it beforehand.
  if (procs().io_updatekeys) procs().io_updatekeys(keys);
}
void backend_getmouse(std::int32_t& x, std::int32_t& y, std::int32_t& wheel, std::int32_t& buttons) {
  // The four values stay as the caller set them when the slot is empty.
  if (procs().io_getmouse) procs().io_getmouse(&x, &y, &wheel, &buttons);
}

bool gated_keybits(std::int32_t* keys, WindowFocus& window) {
  if (!gfx_enter()) return false;
  // Focus and keys are read within one entry, so they describe the same moment as far as the gate
  // protects them. If the gate is refused, both outputs stay unchanged.
  window = backend_window_focus();
  backend_keybits(keys);
  gfx_leave();
  return true;
}
bool gated_mousebits(std::int32_t& x, std::int32_t& y, std::int32_t& wheel, std::int32_t& buttons,
                     std::int32_t& clicks, WindowFocus& window) {
  if (!gfx_enter()) return false;
  // The plain wrapper is right here because the gate is already held; each successful gfx_enter
  // needs its one gfx_leave.
  backend_mousebits(x, y, wheel, buttons, clicks);
  window = backend_window_focus();
  gfx_leave();
  return true;
}
bool gated_mouserect(std::int32_t x_min, std::int32_t x_max, std::int32_t y_min, std::int32_t y_max) {
  if (!gfx_enter()) return false;
  if (procs().io_mouserect) procs().io_mouserect(x_min, x_max, y_min, y_max);
  gfx_leave();
  // True means that the gate was entered, even when the slot is empty and nothing was confined.
  return true;
}
bool gated_setmouse(std::int32_t x, std::int32_t y) {
  if (!gfx_enter()) return false;
  // As with gated_mouserect, the answer tells about the gate and not about the pointer.
  if (procs().io_setmouse) procs().io_setmouse(x, y);
  gfx_leave();
  return true;
}
void backend_keybits(std::int32_t* keys) {
  // No gate here: callers enter it themselves, as gated_keybits and INTERRUPTING_KEYPRESS do.
  if (procs().io_keybits) procs().io_keybits(keys);
}
void backend_mousebits(std::int32_t& x, std::int32_t& y, std::int32_t& wheel, std::int32_t& buttons,
                       std::int32_t& clicks) {
  // Empty slot, unchanged values: INTERRUPTING_KEYPRESS starts clicks at 0 so that this reads as
  // no click.
  if (procs().io_mousebits) procs().io_mousebits(&x, &y, &wheel, &buttons, &clicks);
}
void backend_enable_textinput(bool enable) {
  if (procs().io_enable_textinput) procs().io_enable_textinput(enable ? -1 : 0);
}
// read_tick_text asks this to choose between the backend's text and the key tables.
bool backend_has_textinput() { return procs().io_textinput != nullptr; }
void backend_textinput(char16_t* buffer, std::int32_t characters) {
  // Makes the text empty in case the slot is missing or writes nothing. The buffer must hold at
  // least one unit, because its first and last are written in any case.
  buffer[0] = 0;
  // The slot takes the size in bytes, two for each unit: 65 units are passed as 130.
  if (procs().io_textinput && characters > 0) procs().io_textinput(buffer, characters * 2);
  // Ends the text even if the backend filled the whole buffer; read_tick_text scans until this
  // zero.
  buffer[characters - 1] = 0;
}
bool backend_has_get_joystick_state() { return procs().io_get_joystick_state != nullptr; }
std::int32_t backend_get_joystick_state(std::int32_t number, JoystickReading& reading) {
  // Without the slot the answer is 1 and reading is left as it was.
  return procs().io_get_joystick_state ? procs().io_get_joystick_state(number, &reading) : 1;
}
bool backend_has_readjoysane() { return procs().io_readjoysane != nullptr; }
bool backend_readjoysane(std::int32_t number, std::int32_t& buttons, std::int32_t& x, std::int32_t& y) {
  // The outputs mean something only when the answer is true.
  return procs().io_readjoysane && procs().io_readjoysane(number, &buttons, &x, &y) != 0;
}
std::uint32_t backend_joysticks_present() {
  // Without the slot all 32 bits are set, so a backend that cannot tell does not rule out any
  // number.
  return procs().io_joysticks_present ? procs().io_joysticks_present() : ~std::uint32_t{0};
}
void backend_show_virtual_keyboard() {
  if (procs().io_show_virtual_keyboard) procs().io_show_virtual_keyboard();
}
void backend_hide_virtual_keyboard() {
  if (procs().io_hide_virtual_keyboard) procs().io_hide_virtual_keyboard();
}
void backend_show_virtual_gamepad() {
  if (procs().io_show_virtual_gamepad) procs().io_show_virtual_gamepad();
}
void backend_hide_virtual_gamepad() {
  if (procs().io_hide_virtual_gamepad) procs().io_hide_virtual_gamepad();
}
void backend_remap_android_gamepad(std::int32_t button, std::int32_t target) {
  if (procs().io_remap_android_gamepad) procs().io_remap_android_gamepad(button, target);
}
void backend_remap_touchscreen_button(std::int32_t button, std::int32_t target) {
  if (procs().io_remap_touchscreen_button) procs().io_remap_touchscreen_button(button, target);
}
WindowFocus backend_window_focus() {
  WindowFocus focus;
  const WindowState* ws = procs().gfx_getwindowstate ? procs().gfx_getwindowstate() : nullptr;
  if (!ws) return focus;
  // A caller must look at known before it trusts focused: both are false when the backend does not
  // report focus.
  focus.known = ws->structsize > 1;
  focus.focused = focus.known && ws->focused != 0;
  // Tested on its own, since a backend may fill in focus but stop before this field.
  focus.mouse_over = ws->structsize > 4 && ws->mouse_over != 0;
  return focus;
}

void backend_setdebugfunc(DebugMsgCallback debug_callback) {
  if (procs().gfx_setdebugfunc) procs().gfx_setdebugfunc(debug_callback);
}
bool backend_Initialize(const GfxInitData& init) {
  // A missing slot counts as a failure here, not as nothing to do; the same holds for
  // backend_init.
  return procs().gfx_Initialize && procs().gfx_Initialize(&init) != 0;
}
bool backend_has_init() { return procs().gfx_init != nullptr; }
bool backend_init(TerminateCallback terminate, const char* windowicon, char* info_buffer,
                  std::int32_t info_buffer_size) {
  return procs().gfx_init && procs().gfx_init(terminate, windowicon, info_buffer, info_buffer_size) != 0;
}
void backend_setwindowed(bool windowed) {
  if (procs().gfx_setwindowed) procs().gfx_setwindowed(windowed ? 1 : 0);
}
std::int32_t backend_supports_safe_zone_margin() {
  return procs().gfx_supports_safe_zone_margin ? procs().gfx_supports_safe_zone_margin() : 0;
}

// Choosing a backend goes through the selection hooks and not the table, since the table belongs
// to the backend being replaced.
void backend_init_preferred() { backend_selection().init_preferred_gfx_backend(); }
bool backend_switch(const std::string& name) { return backend_selection().SWITCH_GFX_BACKEND(name) != 0; }
void backend_menu() { backend_selection().gfx_backend_menu(); }
// Empty until a backend is noted. Text input compares it with "fb" and "sdl", so those spellings
// must match.
std::string backend_name() { return g_current.name; }
bool backend_needs_polling_thread() { return g_current.wants_polling_thread; }

// ---- The Surface slots ----

int gfx_surfaceCreate(std::int32_t width, std::int32_t height, std::int32_t format, std::int32_t usage,
                      Surface** out) {
  // The surface and palette slots are called untested, so every installed table must fill them; a
  // null one would crash. The answers are passed on as they come.
  return procs().gfx_surfaceCreate(width, height, format, usage, out);
}
int gfx_surfaceDestroy(Surface** var) { return procs().gfx_surfaceDestroy(var); }
Surface* gfx_surfaceReference(Surface* surf) { return procs().gfx_surfaceReference(surf); }
int gfx_surfaceCreateView(Surface* base, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                          Surface** out) {
  return procs().gfx_surfaceCreateView(base, x, y, w, h, out);
}
int gfx_surfaceCreateFrameView(Frame* frame, Surface** out) { return procs().gfx_surfaceCreateFrameView(frame, out); }
int gfx_surfaceCreatePixelsView(void* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                                std::int32_t format, Surface** out) {
  return procs().gfx_surfaceCreatePixelsView(pixels, width, height, pitch, format, out);
}
int gfx_surfaceFill(std::uint32_t colour, const SurfaceRect* rect, Surface* surf) {
  return procs().gfx_surfaceFill(colour, rect, surf);
}
int gfx_surfaceFillAlpha(std::uint32_t rgb, double opacity, const SurfaceRect* rect, Surface* surf) {
  return procs().gfx_surfaceFillAlpha(rgb, opacity, rect, surf);
}
int gfx_surfaceCopy(const SurfaceRect* srect, Surface* src, const RGBcolor* masterpal, const Palette16* pal,
                    bool trans, const SurfaceRect* drect, Surface* dest, const DrawOptions* opts) {
  // The pointers are handed over as they are, null included; what they may be is up to the
  // installed function.
  return procs().gfx_surfaceCopy(srect, src, masterpal, pal, trans, drect, dest, opts);
}
int gfx_paletteCreate(BackendPalette** out) { return procs().gfx_paletteCreate(out); }
int gfx_paletteFromRGB(const RGBcolor* colours, BackendPalette** out) {
  return procs().gfx_paletteFromRGB(colours, out);
}
int gfx_paletteDestroy(BackendPalette** var) { return procs().gfx_paletteDestroy(var); }
