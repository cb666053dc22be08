// The SDL backend's window, screen mode, scaling and presenting. The backend
// enlarges the picture itself, unless SDL's renderer enlarges it in the
// window for less (gfx_sdl_scaling.cpp); SDL shows the finished screen.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "graphics/draw/blit.h"
#include "graphics/pages/gfxlib.h"
#include "platform/backend_util.h"
#include "platform/hosthooks.h"
#include "platform/sdl/gfx_sdl.h"
#include "platform/sdl/sdl_internal.h"

// Holds the backend's one shared state and uses it to open the window and show the engine's pages.
// A present fits the screen mode to the page, enlarges the picture onto the screen directly or
// through a buffer, flips, and then handles waiting events. An 8-bit page is kept unzoomed, so a
// palette change can redraw it without a new present; a 32-bit page replaces it. Mode changes from
// options, fullscreen switches and new page sizes meet in gfx_sdl_setvideomode, which may lower
// the zoom to get a screen. sdl_init comes first, and sdl_close returns the video state to where
// another start can begin.
SdlState sdl;

namespace {

std::string sdl_error() { return SDL_GetError(); }
std::string num(std::int64_t n) { return std::to_string(n); }
void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }
void debug(const std::string& text) { debug_at_errlvl(ErrorLevel::DebugLine, text); }

// SDL reads these variables when its video starts, so the hint takes effect through
// recenter_pending, which makes the next gfx_sdl_setvideomode restart the video subsystem.
void recenter_window_hint() {
  log_line("recenter_window_hint()");
  if (backend_host_hooks().running_under_editor())
    setenv("SDL_VIDEO_WINDOW_POS", "10,36", 1);
  else
    setenv("SDL_VIDEO_CENTERED", "1", 1);
  sdl.recenter_pending = true;
}

void free_screenbuffer() {
  if (sdl.screenbuffer) SDL_FreeSurface(sdl.screenbuffer);
  sdl.screenbuffer = nullptr;
  // The colours belong to the surface, so the next buffer must be given them anew.
  sdl.buffer_colours_set = false;
}

// The intermediate surface of frame size x zoom; a failure to make one ends
// the program.
bool ensure_screenbuffer(int bpp) {
  const int w = sdl.framesize.x * sdl_screen_zoom(), h = sdl.framesize.y * sdl_screen_zoom();
  // An existing buffer is reused as long as size and depth match. Changing between the 8-bit and
  // the 32-bit use therefore makes a new one.
  if (sdl.screenbuffer &&
      (sdl.screenbuffer->w != w || sdl.screenbuffer->h != h || sdl.screenbuffer->format->BitsPerPixel != bpp))
    free_screenbuffer();
  // The masks put red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, the same layout that
  // lets a screen be drawn on directly.
  if (!sdl.screenbuffer) sdl.screenbuffer = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bpp, 0xFF0000, 0xFF00, 0xFF, 0);
  if (!sdl.screenbuffer) {
    debug_at_errlvl(ErrorLevel::Die, "gfx_sdl_present_internal: Failed to allocate screenbuffer, " + sdl_error());
    return false;
  }
  return true;
}

// sdl12-compat answers 0 on success where SDL 1.2 answered 1, so only a
// negative answer is a failure.
void set_colours(SDL_Surface* surface, bool& colours_set) {
  // The flag saves an SDL_SetColors per frame. It is set after a success, so a failed call is
  // tried again at the next draw, and take_palette clears it when a colour changes.
  if (colours_set) return;
  ++sdl.colour_sets;
  if (SDL_SetColors(surface, sdl.palette, 0, 256) < 0) {
    debug("gfx_sdl_8bit_update_screen: SDL_SetColors failed: " + sdl_error());
    return;
  }
  colours_set = true;
}

// Compares before it stores: presenting with the same 256 colours again leaves both flags set and
// costs no SDL_SetColors. One differing entry is enough to have the screen and the buffer given
// their colours again.
void take_palette(const RGBcolor* colours) {
  for (int i = 0; i < 256; ++i) {
    const SDL_Color c{colours[i].r, colours[i].g, colours[i].b, 0};
    SDL_Color& old = sdl.palette[i];
    if (old.r == c.r && old.g == c.g && old.b == c.b) continue;
    old = c;
    sdl.screen_colours_set = sdl.buffer_colours_set = false;
  }
}

// Events are handled after each shown picture, so the window keeps answering and input gathers
// even when the game presents without polling.
void after_flip() {
  SDL_PumpEvents();
  sdl_update_mouse();
  sdl_process_events();
}

// SDL hands out a screen's pixels only between a lock and an unlock when it
// says that screen must be locked.
template <typename Draw>
void draw_on_screen(Draw draw) {
  const bool lock = SDL_MUSTLOCK(sdl.screen);
  if (lock && SDL_LockSurface(sdl.screen) < 0) {
    debug("gfx_sdl_present_internal: SDL_LockSurface failed: " + sdl_error());
    return;
  }
  // The pitch is passed in bytes; drawers that write 32-bit pixels divide it by 4.
  draw(static_cast<std::uint8_t*>(sdl.screen->pixels), sdl.screen->pitch);
  if (lock) SDL_UnlockSurface(sdl.screen);
}

// Measures the real screen, which can be smaller than the enlarged page, for instance when the
// mode set for it failed to give that size.
bool page8_fits_screen() {
  const std::int32_t zoom = sdl_screen_zoom();
  return sdl.page8_size.x * zoom <= sdl.screen->w && sdl.page8_size.y * zoom <= sdl.screen->h;
}

// How the kept 8-bit page reaches the screen. Enlarging into 32 bits would
// smooth by colour where the 8-bit enlargement smooths by index (two
// indices of one colour differ), so smoothing on a 32-bit screen takes the
// 8-bit buffer, as do screens of other layouts and screens too small for
// the enlarged page, which SDL's blit converts and clips.
enum class Page8Route { rgb_screen, index_screen, buffer };

Page8Route page8_route() {
  // Must be the first test: the two direct routes write the whole enlarged page without clipping
  // and would run past the end of a smaller screen.
  if (!page8_fits_screen()) return Page8Route::buffer;
  if (sdl.screen->format->BitsPerPixel == 8) return Page8Route::index_screen;
  // At a screen zoom of 1 there is nothing to smooth, so the smoothing option does not matter
  // then.
  if (sdl.screen_is_rgb && (sdl.smooth != 1 || sdl_screen_zoom() == 1)) return Page8Route::rgb_screen;
  return Page8Route::buffer;
}

// The kept page enlarged onto the screen through the backend palette, then
// shown; a new palette redraws it the same way.
void sdl_8bit_update_screen() {
  // The kept page is empty before the first 8-bit present and after a 32-bit one, so a palette
  // change at those times draws nothing.
  if (!sdl.screen || sdl.page8.empty()) return;
  const std::uint8_t* page = sdl.page8.data();
  const std::int32_t w = sdl.page8_size.x, h = sdl.page8_size.y, zoom = sdl_screen_zoom();
  switch (page8_route()) {
    case Page8Route::rgb_screen: {
      RGBcolor pal[256];
      // The braces give blue first, then green and red, the byte order of a pixel with its red
      // mask at 0xFF0000 on a little-endian machine.
      for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{sdl.palette[i].b, sdl.palette[i].g, sdl.palette[i].r, 0};
      draw_on_screen([&](std::uint8_t* pixels, int pitch) {
        // This blit counts the row step in pixels, the 8-bit ones below in bytes.
        smoothzoomblit_8_to_32bit(page, reinterpret_cast<RGBcolor*>(pixels), w, h, pitch / 4, zoom, sdl.smooth, pal);
      });
      break;
    }
    case Page8Route::index_screen:
      set_colours(sdl.screen, sdl.screen_colours_set);
      draw_on_screen([&](std::uint8_t* pixels, int pitch) {
        smoothzoomblit_8_to_8bit(page, pixels, w, h, pitch, zoom, sdl.smooth);
      });
      break;
    case Page8Route::buffer:
      if (!ensure_screenbuffer(8)) return;
      smoothzoomblit_8_to_8bit(page, static_cast<std::uint8_t*>(sdl.screenbuffer->pixels), w, h,
                               sdl.screenbuffer->pitch, zoom, sdl.smooth);
      // The colours must be in place before the blit, which turns the buffer's indices into screen
      // pixels through them.
      set_colours(sdl.screenbuffer, sdl.buffer_colours_set);
      // SDL takes just the position from the destination rectangle and clips at the screen's edge,
      // so a page too large for the screen is cut off, not an overrun.
      if (SDL_BlitSurface(sdl.screenbuffer, nullptr, sdl.screen, &sdl.dest_rect) != 0)
        debug("gfx_sdl_8bit_update_screen: SDL_BlitSurface failed: " + sdl_error());
      break;
  }
  if (SDL_Flip(sdl.screen) != 0) debug("gfx_sdl_8bit_update_screen: SDL_Flip failed: " + sdl_error());
  after_flip();
}

void set_zoom(std::int32_t zoom, bool change_windowsize) {
  // Values outside 1 to 16 and the current zoom are ignored without a message, so no mode is set
  // for nothing.
  if (zoom < 1 || zoom > 16 || zoom == sdl.zoom) return;
  sdl.zoom = zoom;
  std::string msg = "set_zoom change_windowsize=" + num(change_windowsize ? -1 : 0) + ", zoom=" + num(zoom);
  const XYPair window = sdl_window_size();
  if (sdl.screen) msg += " old size = " + num(window.x) + "," + num(window.y);
  log_line(msg);
  if (!change_windowsize) {
    if (sdl.screen) {
      // The window keeps its size and the frame is to change instead: a 640x400 window at zoom 4
      // asks for 160x100. The engine collects the request through sdl_get_resize, and its next
      // page of that size sets the mode.
      sdl.resize_request = XYPair{window.x / zoom, window.y / zoom};
      sdl.resize_requested = true;
      return;
    }
    debug("...but window hasn't been created yet, doesn't make sense!");
  }
  recenter_window_hint();
  if (SDL_WasInit(SDL_INIT_VIDEO)) gfx_sdl_setvideomode(0, false);
  // The confinement is stored in screen pixels of the old zoom and has to be worked out again; -1
  // means none was asked for.
  if (sdl.requested_rect[0] != -1) sdl_apply_mouserect();
}

// A page of another size, a window whose size changed, or an option that
// moves the enlarging between SDL and the backend gets a new mode.
void match_mode(std::int32_t w, std::int32_t h, int depth) {
  if (sdl.screen && w == sdl.framesize.x && h == sdl.framesize.y && sdl.screen->w == sdl.windowsize.x &&
      sdl.screen->h == sdl.windowsize.y && sdl_wanted_window_scale() == sdl.window_scale)
    return;
  // Stored before the mode is set, since gfx_sdl_setvideomode takes its size from here.
  sdl.framesize = XYPair{w, h};
  // An 8-bit page works on a screen of whatever depth, so it leaves the choice to the display with
  // 0; a 32-bit page asks for 32.
  gfx_sdl_setvideomode(depth == 8 ? 0 : depth, true);
  free_screenbuffer();
}

// The library takes the page back after the present; the unzoomed copy is
// what a new palette redraws, and the one source every route reads.
std::int32_t present_page8(const Surface* surf) {
  const std::int32_t w = surf->width, h = surf->height;
  match_mode(w, h, 8);
  sdl.page8_size = XYPair{w, h};
  sdl.page8.resize(static_cast<std::size_t>(w) * h);
  // The copy has no padding, because the blits take its width as the row step. Rows with padding
  // at their end are copied one by one, the others in a single block.
  if (surf->pitch == w)
    std::memcpy(sdl.page8.data(), surf->pixels, sdl.page8.size());
  else
    for (std::int32_t y = 0; y < h; ++y)
      std::memcpy(sdl.page8.data() + static_cast<std::size_t>(y) * w,
                  surf->pixels + static_cast<std::size_t>(y) * surf->pitch, static_cast<std::size_t>(w));
  sdl_8bit_update_screen();
  return 0;
}

std::int32_t present_page32(const Surface* surf) {
  const std::int32_t w = surf->width, h = surf->height;
  match_mode(w, h, 32);
  // A screen of 8 bits or fewer cannot show the page's colours, so the mode is set again with a
  // depth of 32.
  if (sdl.screen && sdl.screen->format->BitsPerPixel <= 8) gfx_sdl_setvideomode(32, false);
  if (!sdl.screen) {
    debug("gfx_sdl_present_internal: no screen!");
    return 1;
  }
  const std::int32_t zoom = sdl_screen_zoom();
  // Both routes assume room for the whole enlarged page. On a smaller screen the frame is skipped
  // and answered with 1, not drawn in part.
  if (sdl.screen->w < w * zoom || sdl.screen->h < h * zoom) {
    debug("gfx_sdl_present_internal: bad zoom " + num(zoom) + " imagesz " + num(w) + "," + num(h) +
          " screen size " + num(sdl.screen->w) + "," + num(sdl.screen->h) + ", skipping draw");
    return 1;
  }
  // Without this a later sdl_setpal would paint the old 8-bit page over the new picture.
  sdl.page8.clear();
  // Declared out here so that it lives as long as src, which may point into it.
  std::vector<std::uint8_t> scratch;
  const RGBcolor* src = reinterpret_cast<const RGBcolor*>(contiguous_pixels(surf, scratch));
  if (sdl.screen_is_rgb) {
    draw_on_screen([&](std::uint8_t* pixels, int pitch) {
      smoothzoomblit_32_to_32bit(src, reinterpret_cast<RGBcolor*>(pixels), w, h, pitch / 4, zoom, sdl.smooth);
    });
  } else {
    // A screen of another layout gets the picture through a 32-bit buffer, and SDL's blit converts
    // the pixels.
    if (!ensure_screenbuffer(32)) return 1;
    smoothzoomblit_32_to_32bit(src, static_cast<RGBcolor*>(sdl.screenbuffer->pixels), w, h,
                               sdl.screenbuffer->pitch / 4, zoom, sdl.smooth);
    if (SDL_BlitSurface(sdl.screenbuffer, nullptr, sdl.screen, &sdl.dest_rect) != 0)
      debug("gfx_sdl_8bit_update_screen: SDL_BlitSurface failed: " + sdl_error());
  }
  if (SDL_Flip(sdl.screen) != 0) debug("gfx_sdl_present_internal: SDL_Flip failed: " + sdl_error());
  after_flip();
  return 0;
}

// ---- The table's operations ----

std::int32_t sdl_getversion() { return 1; }

// Works from whatever state the start reached, which is why sdl_init can call it after a failure.
// Each subsystem is asked for before it is taken down.
void sdl_close() {
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) {
    // The handles have to be closed while the joystick subsystem still runs.
    sdl_close_joysticks();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    free_screenbuffer();
    // The screen surface belongs to SDL and goes with the video subsystem, so the pointer is
    // dropped, not freed; the buffer above is the backend's own.
    sdl.screen = nullptr;
    sdl.screen_colours_set = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // The next start must ask the new window's renderer again, and until then the backend does the
  // enlarging.
  sdl.renderer_scales = false;
  sdl.window_scale = 1;
  sdl.page8.clear();
  // SDL as a whole ends when no subsystem is left running, so one that somebody else started keeps
  // it alive.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// Answers 1 with a screen open and 0 otherwise. The info buffer then holds the SDL version with
// joystick count and driver, or the reason for the failure.
std::int32_t sdl_init(TerminateCallback, const char*, char* info_buffer, std::int32_t info_buffer_size) {
  recenter_window_hint();
  const SDL_version* v = SDL_Linked_Version();
  std::string desc = "SDL " + num(v->major) + "." + num(v->minor) + "." + num(v->patch);
  copy_to_buffer(info_buffer, info_buffer_size + 1, desc);
  const bool video_was_running = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  // A start that answers 0 may still not have started video: only
  // SDL_WasInit tells.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0 || !SDL_WasInit(SDL_INIT_VIDEO)) {
    std::string reason = sdl_error();
    if (reason.empty()) reason = "video did not start";
    copy_to_buffer(info_buffer, info_buffer_size + 1, "Can't start SDL (video): " + reason + "\r\n" + desc);
    // sdl12-compat keeps a failed start on its books, and until the
    // subsystems are quit by name every later start answers 0 without
    // starting video, whatever SDL_WasInit says.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return 0;
  }
  char driver[64] = "";
  SDL_VideoDriverName(driver, sizeof driver);
  // SDL 2 falls back to its invisible offscreen driver when there is no
  // display; a window nobody can see is no working backend.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (std::string(driver) == "offscreen" && !(asked && std::string(asked) == "offscreen")) {
    copy_to_buffer(info_buffer, info_buffer_size + 1, "Can't start SDL (video): no display\r\n" + desc);
    sdl_close();
    return 0;
  }
  // SDL 1.2 gives the desktop's size here just until the first mode is set; afterwards it would be
  // the window's. A video subsystem that was already running may have a mode, so the size is left
  // as it was.
  if (!video_was_running) {
    if (const SDL_VideoInfo* vi = SDL_GetVideoInfo()) {
      sdl.desktop_size = XYPair{vi->current_w, vi->current_h};
      log_line("SDL: screen size " + num(vi->current_w) + "*" + num(vi->current_h));
    } else {
      debug("SDL_GetVideoInfo failed: " + sdl_error());
    }
  }
  // A repeat comes after 400 ms and then every 50 ms as another SDL_KEYDOWN. It adds typed text,
  // while key_down does not count it as a new press.
  SDL_EnableKeyRepeat(400, 50);
  sdl_clear_keys();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  desc += " (" + num(SDL_NumJoysticks()) + " joysticks) Driver:" + driver;
  copy_to_buffer(info_buffer, info_buffer_size + 1, desc);
  // A size to open the window with, until match_mode sees the first page. At zoom 2 this makes a
  // 640x400 window.
  sdl.framesize = XYPair{320, 200};
  sdl.user_env_keeps_zoom = sdl_user_env_keeps_backend_zoom();
  if (gfx_sdl_setvideomode(0, false)) {
    // Only a window tells which renderer SDL took; when it is the graphics
    // card's, it enlarges from here on.
    sdl.renderer_scales = sdl_renderer_is_accelerated();
    // If SDL can enlarge, the mode is set a second time: at zoom 2 the first screen is 640x400 and
    // the second 320x200, shown twice as large. Should that fail, the next lines go back to the
    // backend's own zoom.
    if (sdl_wanted_window_scale() == sdl.window_scale || gfx_sdl_setvideomode(0, true)) return 1;
    sdl.renderer_scales = false;
    if (gfx_sdl_setvideomode(0, true)) return 1;
  }
  // The selector unloads a backend that failed to start without closing it.
  sdl_close();
  return 0;
}

// Redraws at once from the kept page, so fades and flashes show without the engine presenting
// again.
void sdl_setpal(const RGBcolor* colours) {
  take_palette(colours);
  sdl_8bit_update_screen();
}

std::int32_t sdl_screenshot(const char*) { return 0; }

void sdl_windowtitle(const char* title) {
  // Kept as well as set, so a title given before the window exists is used when
  // gfx_sdl_setvideomode opens one.
  sdl.windowtitle = title ? title : "";
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WM_SetCaption(sdl.windowtitle.c_str(), sdl.windowtitle.c_str());
}

// Answers a pointer into the shared state, which the next call overwrites. Truth values are -1 and
// 0. With video not running the window reads as unfocused and minimised.
WindowState* sdl_getwindowstate() {
  const Uint8 state = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetAppState() : 0;
  WindowState& ws = sdl.windowstate;
  ws.structsize = WINDOWSTATE_SZ;
  ws.focused = (state & SDL_APPINPUTFOCUS) ? -1 : 0;
  ws.minimised = (state & SDL_APPACTIVE) ? 0 : -1;
  ws.fullscreen = sdl.windowed ? 0 : -1;
  ws.mouse_over = (state & SDL_APPMOUSEFOCUS) ? -1 : 0;
  ws.windowsize = sdl_window_size();
  ws.zoom = sdl.zoom;
  return &ws;
}

void sdl_get_screen_size(std::int32_t* width, std::int32_t* height) {
  *width = sdl.desktop_size.x;
  *height = sdl.desktop_size.y;
}

std::int32_t sdl_supports_variable_resolution() { return -1; }

// A request is handed out once: -1 with the size, then 0 until another one comes. Two requests
// before a query leave the later one.
std::int32_t sdl_get_resize(XYPair* size) {
  if (!sdl.resize_requested) return 0;
  *size = sdl.resize_request;
  sdl.resize_requested = false;
  return -1;
}

std::int32_t sdl_set_resizable(std::int32_t enable, std::int32_t, std::int32_t) {
  sdl.resizable = enable ? -1 : 0;
  // The flag takes effect through a new mode, and the answer comes from the screen SDL really
  // gave, not from the wish.
  gfx_sdl_setvideomode(0, false);
  return sdl.screen && (sdl.screen->flags & SDL_RESIZABLE) ? -1 : 0;
}

// Answers how many words of the command line were used: 0 for an unknown option, 1 for the option
// alone, 2 when an integer followed it.
std::int32_t sdl_setoption(const char* option, const char* argument) {
  bool is_integer = false;
  const std::int32_t value = option_number(argument, &is_integer);
  const std::string name = option ? option : "";
  if (name == "zoom" || name == "z") {
    set_zoom(value, true);
  } else if (name == "zoomonly") {
    set_zoom(value, false);
  } else if (name == "smooth" || name == "s") {
    // Without a number the option turns smoothing on. With one, 1 turns it on and other values
    // turn it off, so "smooth 0" answers 2 and leaves it off.
    sdl.smooth = (!is_integer || value == 1) ? 1 : 0;
  } else if (name == "reset-videomode") {
    // Stays set, so each later mode change restarts SDL's video, not just the next.
    sdl.reset_videomode = true;
  } else {
    return 0;
  }
  return is_integer ? 2 : 1;
}

const char* sdl_describe_options() {
  return "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
         "-s -smooth          Enable smoothing filter for zoom modes (default off)\r\n"
         "-reset-videomode    Reset SDL video subsys when changing video mode; may work around problems";
}

float sdl_get_safe_zone_margin() { return sdl.safe_zone_margin; }
void sdl_set_safe_zone_margin(float fraction) {
  sdl.safe_zone_margin = fraction;
  if (SDL_WasInit(SDL_INIT_VIDEO)) gfx_sdl_setvideomode(0, false);
}
std::int32_t sdl_supports_safe_zone_margin() { return 0; }

std::int32_t sdl_present(Surface* surface, BackendPalette* palette) {
  if (surface->format != SF_8bit) return present_page32(surface);
  // The palette goes in before the page is drawn, so the frame appears in its own colours. A null
  // palette keeps the earlier one, and a 32-bit page does not look at it at all.
  if (palette) take_palette(palette->col);
  return present_page8(surface);
}
}  // namespace

std::int32_t gfx_sdl_setvideomode(std::int32_t bpp, bool quiet) {
  // Restarting the video subsystem destroys the window and its screen, so buffer and pointer go
  // first. The pending flag is cleared even when video is not running.
  if (sdl.reset_videomode || sdl.recenter_pending) {
    sdl.recenter_pending = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      free_screenbuffer();
      sdl.screen = nullptr;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) debug("Can't start SDL video subsys (resize): " + sdl_error());
    }
  }
  // Asked after the restart above, so a window made anew counts as new and gets its title below.
  const bool had_screen = sdl.screen != nullptr;
  const std::int32_t old_window_scale = sdl.window_scale, old_screen_zoom = sdl_screen_zoom();
  while (true) {
    const int w = sdl.framesize.x * sdl.zoom, h = sdl.framesize.y * sdl.zoom;
    const std::int32_t window_scale = sdl_wanted_window_scale();
    // The window's size divided by what SDL enlarges: a 320x200 frame at zoom 3 has a 960x600
    // window, with a screen of 320x200 if SDL scales by 3 and of 960x600 if the backend does.
    const int screen_w = w / window_scale, screen_h = h / window_scale;
    sdl.dest_rect = SDL_Rect{0, 0, static_cast<Uint16>(screen_w), static_cast<Uint16>(screen_h)};
    if (!quiet)
      log_line("setvideomode zoom=" + num(sdl.zoom) + " w*h = " + num(w) + "," + num(h) +
               " resizable=" + num(sdl.resizable) + " windowed=" + num(sdl.windowed));
    const Uint32 flags = (sdl.windowed ? 0 : SDL_FULLSCREEN) | (sdl.resizable ? SDL_RESIZABLE : 0);
    sdl.screen = sdl_set_video_mode(screen_w, screen_h, bpp, flags, window_scale);
    sdl.window_scale = sdl.screen ? window_scale : 1;
    // Even the same mode again may hand out a screen with other colours.
    sdl.screen_colours_set = false;
    if (sdl.screen) break;
    const std::string err = sdl_error();
    // Just a picture too large for the display is worth another try, and only while the zoom can
    // still go down. Other errors end in 0 with sdl.screen null.
    if (sdl.zoom < 2 || err.find("No video mode large enough") == std::string::npos) {
      debug("Failed to open display (windowed = " + num(sdl.windowed) + "): " + err);
      return 0;
    }
    log_line("Failed to open display (windowed = " + num(sdl.windowed) + ") (retrying with smaller zoom): " + err);
    // Remembers the zoom from before the first step down, not the steps between, so
    // sdl_setwindowed can bring it back if the switch fails.
    if (sdl.zoom_before_fallback == -1) sdl.zoom_before_fallback = sdl.zoom;
    sdl.zoom -= 1;
  }
  // An empty value would still count as set.
  unsetenv("SDL_VIDEO_CENTERED");
  unsetenv("SDL_VIDEO_WINDOW_POS");
  // sdl12-compat hands out a screen with leftover contents.
  SDL_FillRect(sdl.screen, nullptr, 0);
  // match_mode compares the screen with this to notice a size that changed without a mode set
  // here.
  sdl.windowsize = XYPair{sdl.screen->w, sdl.screen->h};
  const bool fullscreen = (sdl.screen->flags & SDL_FULLSCREEN) != 0;
  // SDL may give a window for fullscreen or the reverse. The state follows what it gave, since
  // later modes, the cursor rule and the window state go by it.
  if (fullscreen != (sdl.windowed == 0)) {
    log_line("SDL_SetVideoMode failed to set windowedmode=" + num(sdl.windowed));
    sdl.windowed = fullscreen ? 0 : -1;
  }
  const SDL_PixelFormat* f = sdl.screen->format;
  // Pictures are written straight into a screen of exactly this layout.
  sdl.screen_is_rgb =
      f->BitsPerPixel == 32 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
  if (!quiet) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "gfx_sdl: created screensurface size=%d*%d depth=%d flags=%x R=%x G=%x B=%x A=%x is_RGBcolor=%d",
                  sdl.screen->w, sdl.screen->h, f->BitsPerPixel, sdl.screen->flags, f->Rmask, f->Gmask, f->Bmask,
                  f->Amask, sdl.screen_is_rgb ? 1 : 0);
    log_line(line);
  }
  if (!had_screen) SDL_WM_SetCaption(sdl.windowtitle.c_str(), sdl.windowtitle.c_str());
  sdl_apply_cursor_visibility();
  // The pointer and its confinement are kept in screen pixels, which a move
  // of the enlarging between SDL and the backend changes.
  if (const std::int32_t zoom = sdl_screen_zoom(); sdl.window_scale != old_window_scale && zoom != old_screen_zoom) {
    // Divides before it multiplies, so the pointer lands on the start of its frame pixel: when the
    // screen zoom goes from 2 to 1, x 301 becomes 150.
    sdl.mouse = XYPair{sdl.mouse.x / old_screen_zoom * zoom, sdl.mouse.y / old_screen_zoom * zoom};
    sdl.last_pointer = XYPair{sdl.last_pointer.x / old_screen_zoom * zoom, sdl.last_pointer.y / old_screen_zoom * zoom};
    if (sdl.requested_rect[0] != -1) sdl_apply_mouserect();
  }
  return 1;
}

void sdl_setwindowed(std::int32_t windowed) {
  sdl.windowed = windowed ? -1 : 0;
  // Before gfx_init (an -f option) the mode is only noted: setting one now
  // would start SDL's video behind the selector's back.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  gfx_sdl_setvideomode(0, false);
  // A screen means the switch worked, perhaps at a smaller zoom. From here on the old mode is
  // restored.
  if (sdl.screen) return;
  log_line("setwindowed: fallback to previous zoom");
  sdl.windowed = sdl.windowed ? 0 : -1;
  // The failed attempt may have lowered the zoom on its way, from 3 to 1 for example; going back
  // starts again from 3.
  if (sdl.zoom_before_fallback != -1) {
    sdl.zoom = sdl.zoom_before_fallback;
    sdl.zoom_before_fallback = -1;
  }
  // Taken now because the next mode set can replace SDL's error text before it is shown.
  const std::string err = sdl_error();
  gfx_sdl_setvideomode(0, false);
  if (sdl.screen)
    message_hooks().notification("Could not toggle fullscreen mode: " + err);
  else
    debug_at_errlvl(ErrorLevel::Die, "gfx_sdl: Could not recover after toggling fullscreen mode failed");
}

void sdl_resize_event(int w, int h) {
  if (gfx_options().input_debug) debug("SDL_VIDEORESIZE: w=" + num(w) + " h=" + num(h));
  if (!sdl.resizable) return;
  // Rounds up, so the frame covers the whole window: 645 pixels at zoom 2 ask for 323, not 322.
  const XYPair size{(w + sdl.zoom - 1) / sdl.zoom, (h + sdl.zoom - 1) / sdl.zoom};
  // Just notes the request. The mode changes later, when the engine has taken the size from
  // sdl_get_resize and presents a page that fits it.
  if (size.x != sdl.framesize.x || size.y != sdl.framesize.y) {
    sdl.resize_request = size;
    sdl.resize_requested = true;
  }
}

std::int32_t gfx_sdl_setprocptrs(BackendProcs& p) {
  p.gfx_getversion = sdl_getversion;
  p.gfx_init = sdl_init;
  p.gfx_close = sdl_close;
  p.gfx_setpal = sdl_setpal;
  p.gfx_screenshot = sdl_screenshot;
  p.gfx_setwindowed = sdl_setwindowed;
  p.gfx_windowtitle = sdl_windowtitle;
  p.gfx_getwindowstate = sdl_getwindowstate;
  p.gfx_get_screen_size = sdl_get_screen_size;
  p.gfx_supports_variable_resolution = sdl_supports_variable_resolution;
  p.gfx_get_resize = sdl_get_resize;
  p.gfx_set_resizable = sdl_set_resizable;
  p.gfx_recenter_window_hint = recenter_window_hint;
  p.gfx_setoption = sdl_setoption;
  p.gfx_describe_options = sdl_describe_options;
  p.gfx_get_safe_zone_margin = sdl_get_safe_zone_margin;
  p.gfx_set_safe_zone_margin = sdl_set_safe_zone_margin;
  p.gfx_supports_safe_zone_margin = sdl_supports_safe_zone_margin;
  p.gfx_present = sdl_present;
  p.gfx_keep_exact_tick = gfx_keep_exact_tick_false;
  // The input half of the table comes from the input code, so both halves work on the same sdl
  // state.
  sdl_fill_input_procs(p);
  return 1;
}

// ---- For tests ----

void gfx_sdl_reset_state() {
  // Closing comes first, because the assignment below forgets the surfaces and handles that
  // sdl_close has to release.
  if (SDL_WasInit(SDL_INIT_EVERYTHING)) sdl_close();
  sdl = SdlState{};
}

bool gfx_sdl_read_screen(std::vector<std::uint32_t>& pixels, XYPair& size) {
  if (!sdl.screen) return false;
  SDL_Surface* s = sdl.screen;
  const int scale = sdl.window_scale;
  size = sdl_window_size();
  pixels.assign(static_cast<std::size_t>(size.x) * size.y, 0);
  SDL_LockSurface(s);
  const int bytes = s->format->BytesPerPixel;
  for (int y = 0; y < s->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      Uint32 v = 0;
      const Uint8* p = row + x * bytes;
      switch (bytes) {
        case 1: v = *p; break;
        case 2: v = *reinterpret_cast<const Uint16*>(p); break;
        // Three-byte pixels have no integer type and are put together with the lowest byte first.
        case 3: v = p[0] | p[1] << 8 | p[2] << 16; break;
        default: v = *reinterpret_cast<const Uint32*>(p); break;
      }
      Uint8 r, g, b;
      // Looks the value up in the palette on an 8-bit screen and takes it apart by the masks on
      // others, so the result is the same kind of word for each depth.
      SDL_GetRGB(v, s->format, &r, &g, &b);
      const std::uint32_t rgb = std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
      // One screen pixel fills a square of window pixels: at scale 2 the pixel at 1,0 covers
      // columns 2 and 3 of rows 0 and 1.
      for (int wy = y * scale; wy < (y + 1) * scale; ++wy)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(wy) * size.x + x * scale, scale, rgb);
    }
  }
  SDL_UnlockSurface(s);
  return true;
}

unsigned long gfx_sdl_x11_window() {
  if (!sdl.screen) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1) return 0;
  return info.info.x11.window;
}

void* gfx_sdl_x11_display() {
  if (!sdl.screen) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1) return nullptr;
  return info.info.x11.display;
}

std::int32_t gfx_sdl_window_scale() { return sdl.window_scale; }
std::int32_t gfx_sdl_screen_bpp() { return sdl.screen ? sdl.screen->format->BitsPerPixel : 0; }
std::int64_t gfx_sdl_colour_sets() { return sdl.colour_sets; }

// SDL copies the event into its queue, where it waits for the next sdl_process_events. Alt goes in
// as the left Alt modifier, which is enough for the Alt combinations in key_down.
bool gfx_sdl_push_key(bool pressed, std::int32_t sym, std::int32_t unicode, bool alt) {
  SDL_Event ev{};
  ev.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.sym = static_cast<SDLKey>(sym);
  ev.key.keysym.unicode = static_cast<Uint16>(unicode);
  ev.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
  return SDL_PushEvent(&ev) == 0;
}

// A queued event does not alter what SDL_GetMouseState reports, so a pushed press shows up as a
// click and not as a button held on.
bool gfx_sdl_push_mouse_button(bool pressed, std::int32_t button) {
  SDL_Event ev{};
  ev.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  ev.button.button = static_cast<Uint8>(button);
  ev.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  return SDL_PushEvent(&ev) == 0;
}

// Takes the window's size in pixels, which sdl_resize_event divides by the zoom; it has no effect
// while the window is not resizable.
bool gfx_sdl_push_resize(std::int32_t w, std::int32_t h) {
  SDL_Event ev{};
  ev.type = SDL_VIDEORESIZE;
  ev.resize.w = w;
  ev.resize.h = h;
  return SDL_PushEvent(&ev) == 0;
}
