// The fb backend's screen, options and presenting.
#include "platform/fb/gfx_fb.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "graphics/draw/blit.h"
#include "graphics/pages/pages.h"
#include "platform/backend_util.h"
#include "platform/fb/fb_internal.h"

FbBackendState fbs;

namespace {

std::string num(std::int64_t n) { return std::to_string(n); }
void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }

// Derives the window size and the offset of the picture's top row from zoom, depth and border. It
// must run after any of these changes and before the screen is opened, since set_screen uses the
// stored size.
void compute_window_size() {
  if (fbs.zoom == 1) {
    if (fbs.depth == 32) {
      // This combination forces the border on in the stored option: the 200 rows start at row 10
      // of 240, leaving 30 below.
      fbs.border = 1;
      fbs.windowsize = XYPair{320, 240};
    } else {
      fbs.windowsize = XYPair{320, fbs.border ? 220 : 200};
    }
  } else if (fbs.zoom == 2) {
    fbs.windowsize = XYPair{640, fbs.border ? 440 : 400};
  } else {
    // Larger zooms have no border, and the stored option is cleared too, so returning to zoom 2
    // does not bring it back. Zoom 3 gives 960 by 600.
    fbs.border = 0;
    fbs.windowsize = XYPair{320 * fbs.zoom, 200 * fbs.zoom};
  }
  // At zoom 2 with a border the offset is 20, so 400 picture rows in a 440 row window leave 20
  // above and 20 below.
  fbs.border_offset = fbs.border ? 10 * fbs.zoom : 0;
}

// Our library takes over no hook of the program when it opens a screen, so
// there is none to put back here.
bool set_screen() {
  // A newly opened screen can't be assumed to hold our palette. Clearing the flag makes the next
  // 8-bit page send it again even if the colours are unchanged.
  fbs.palette_sent = false;
  const bool ok =
      fbl().screen_open(fbs.windowsize.x, fbs.windowsize.y, fbs.depth, 1, fbs.ws.fullscreen != 0);
  fb_apply_cursor_visibility();
  return ok;
}

void send_palette() {
  for (int i = 0; i < 256; ++i)
    fbl().set_palette_entry(i, fbs.saved_palette[i].r, fbs.saved_palette[i].g, fbs.saved_palette[i].b);
  fbs.palette_sent = true;
}

// Screen changes arrive outside the library's gate while the polling
// thread may be reading keys, so they take the gate themselves.
void set_screen_again() {
  // Before gfx_init a changed option is only stored; fb_init computes the size and opens the
  // screen from it.
  if (!fbs.initialised) return;
  if (!gfx_enter()) return;
  compute_window_size();
  set_screen();
  // Title and palette are sent again only after the re-open, so that they reach the new screen.
  fbl().set_title(fbs.title);
  if (fbs.depth == 8) send_palette();
  gfx_leave();
}

std::int32_t fb_getversion() { return 1; }

// Answers 1 on success and 0 when no screen opens. A repeated call while initialised keeps the
// screen and only replaces the terminate callback and refreshes the window state.
std::int32_t fb_init(TerminateCallback terminate, const char*, char* info_buffer, std::int32_t info_buffer_size) {
  fbs.terminate = terminate;
  if (!fbs.initialised) {
    std::int32_t w = 0, h = 0, depth = 0, refresh = 0;
    std::string driver;
    fbl().screen_info(&w, &h, &depth, &refresh, &driver);
    log_line("gfx_fb: native screensize=" + num(w) + "*" + num(h) + " bitdepth=" + num(depth) +
             " refreshrate=" + num(refresh));
    compute_window_size();
    if (!set_screen()) {
      copy_to_buffer(info_buffer, info_buffer_size + 1,
                     "gfx_fb: could not open a " + num(fbs.windowsize.x) + "*" + num(fbs.windowsize.y) +
                         " screen (no display?)");
      return 0;
    }
    fbs.initialised = true;
    // A title given before the screen existed.
    fbl().set_title(fbs.title);
    // Asked a second time because the first answer described the display, while this one describes
    // the screen just opened.
    fbl().screen_info(&w, &h, &depth, &refresh, &driver);
    copy_to_buffer(info_buffer, info_buffer_size + 1,
                   num(depth) + "bpp, " + num(refresh) + "Hz, " + driver + " driver");
  }
  // The fullscreen flag is kept: an -f option may already have asked for it.
  fbs.ws.structsize = WINDOWSTATE_SZ;
  // Joystick queries are refused while this is 0, so it is set here rather than left to the first
  // focus event.
  fbs.ws.focused = -1;
  fbs.ws.minimised = 0;
  return 1;
}

// Options, title and saved palette stay in fbs, so a later fb_init opens the same kind of screen.
void fb_close() {
  fbl().screen_close();
  fbs.initialised = false;
  fbs.palette_sent = false;
}

// The copy is kept at either depth: on a 32-bit screen no palette is sent, and fb_present uses the
// saved colours to convert 8-bit pages.
void fb_setpal(const RGBcolor* colours) {
  for (int i = 0; i < 256; ++i) fbs.saved_palette[i] = colours[i];
  if (fbs.depth == 8) send_palette();
}

std::int32_t fb_screenshot(const char*) { return 0; }

void fb_setwindowed(std::int32_t windowed) {
  const std::int32_t fullscreen = windowed == 0 ? -1 : 0;
  // Avoids closing and opening the screen for a mode it already has.
  if (fullscreen == fbs.ws.fullscreen) return;
  fbs.ws.fullscreen = fullscreen;
  set_screen_again();
}

void fb_windowtitle(const char* title) {
  fbs.title = title ? title : "";
  fbl().set_title(fbs.title);
}

// Hands out a pointer to the shared state, not a copy. Size and zoom are refreshed only by this
// call, while the focus and mouse fields change as input is processed.
WindowState* fb_getwindowstate() {
  fbs.ws.structsize = WINDOWSTATE_SZ;
  fbs.ws.windowsize = fbs.windowsize;
  fbs.ws.zoom = fbs.zoom;
  return &fbs.ws;
}

void fb_get_screen_size(std::int32_t* width, std::int32_t* height) { fbl().desktop_size(width, height); }

std::int32_t fb_setoption(const char* option, const char* argument) {
  bool is_integer = false;
  const std::int32_t value = option_number(argument, &is_integer);
  const std::string name = option ? option : "";
  // An option without a number means on. With a number only 1 does, so "border 0" and "border 5"
  // both switch it off.
  const bool on = !is_integer || value == 1;
  if (name == "zoom" || name == "z") {
    // A zoom outside 1 to 16 leaves the old one in place.
    if (value >= 1 && value <= 16) fbs.zoom = value;
    set_screen_again();
  } else if (name == "depth" || name == "d") {
    // 24 is taken as 32, and any other value selects 8.
    fbs.depth = (value == 24 || value == 32) ? 32 : 8;
    set_screen_again();
  } else if (name == "border" || name == "b") {
    fbs.border = on ? 1 : 0;
    set_screen_again();
  } else if (name == "smooth" || name == "s") {
    // No re-open is needed, as fb_present reads this flag for each page.
    fbs.smooth = on ? 1 : 0;
  } else {
    return 0;
  }
  // 2 tells the caller that the argument was a number and was used, 1 that the option stood alone;
  // unknown names gave 0 above.
  return is_integer ? 2 : 1;
}

const char* fb_describe_options() {
  return "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
         "-b -border [0|1]    Add a letterbox border (default off)\r\n"
         "-d -depth [8|32]    Set color bit-depth (default 8-bit)\r\n"
         "-s -smooth          Enable smoothing filter for zoom modes (default off)";
}

std::int32_t fb_present(Surface* surface, BackendPalette* palette) {
  // The answer is 0 once a page has been shown and 1 when it was not.
  if (!fbs.initialised) return 1;
  const bool eight = surface->format == SF_8bit;
  // An 8-bit screen can't hold a 32-bit page. The change lasts: later 8-bit pages are converted
  // through the saved palette. The size is computed again because at zoom 1 the depth decides
  // between 320 by 200 and 320 by 240.
  if (!eight && fbs.depth != 32) {
    log_line("gfx_fb_present: switching to 32 bit mode");
    fbs.depth = 32;
    compute_window_size();
    set_screen();
  }
  // A page comes with its palette every time, mostly the one already set.
  if (eight && palette &&
      !(fbs.palette_sent && std::memcmp(fbs.saved_palette, palette->col, sizeof fbs.saved_palette) == 0))
    fb_setpal(palette->col);
  // The pixel pointer is only valid under the lock, so it is fetched after locking, and each way
  // out below unlocks.
  fbl().lock();
  std::uint8_t* screen = fbl().pixels();
  // The picture must fit below the border; a larger page would write past
  // the screen's pixels.
  if (!screen || surface->width * fbs.zoom > fbs.windowsize.x ||
      surface->height * fbs.zoom + fbs.border_offset > fbs.windowsize.y || (!eight && fbs.depth != 32)) {
    fbl().unlock();
    return 1;
  }
  // Must outlive the blit, since src may point into it.
  std::vector<std::uint8_t> scratch;
  const std::uint8_t* src = contiguous_pixels(surface, scratch);
  // Rows are a screen's width apart, which a narrower page does not fill.
  const std::int32_t pitch = fbs.windowsize.x;
  // Counted in pixels, not bytes: offset 20 at width 640 is 12,800. The 8-bit path adds that many
  // bytes, the 32-bit one that many RGBcolor elements.
  const std::size_t first = static_cast<std::size_t>(fbs.border_offset) * pitch;
  RGBcolor* screen32 = reinterpret_cast<RGBcolor*>(screen) + first;
  if (!eight)
    smoothzoomblit_32_to_32bit(reinterpret_cast<const RGBcolor*>(src), screen32, surface->width, surface->height, pitch,
                               fbs.zoom, fbs.smooth);
  else if (fbs.depth == 8)
    smoothzoomblit_8_to_8bit(src, screen + first, surface->width, surface->height, pitch, fbs.zoom, fbs.smooth);
  else
    smoothzoomblit_8_to_32bit(src, screen32, surface->width, surface->height, pitch, fbs.zoom, fbs.smooth,
                              fbs.saved_palette);
  fbl().unlock();
  fbl().flip();
  return 0;
}

}  // namespace

std::int32_t gfx_fb_setprocptrs(BackendProcs& p) {
  p.gfx_getversion = fb_getversion;
  p.gfx_init = fb_init;
  p.gfx_close = fb_close;
  p.gfx_setpal = fb_setpal;
  p.gfx_screenshot = fb_screenshot;
  p.gfx_setwindowed = fb_setwindowed;
  p.gfx_windowtitle = fb_windowtitle;
  p.gfx_getwindowstate = fb_getwindowstate;
  p.gfx_get_screen_size = fb_get_screen_size;
  p.gfx_setoption = fb_setoption;
  p.gfx_describe_options = fb_describe_options;
  p.gfx_present = fb_present;
  fb_fill_input_procs(p);
  return 1;
}

void gfx_fb_reset_state() {
  // Closing has to come first: the assignment below clears the initialised flag, after which
  // nothing here would close the screen.
  if (fbs.initialised) fb_close();
  fbs = FbBackendState{};
}
