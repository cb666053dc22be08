// The window size and zoom, and fitting the pages to the window.
#include "graphics/pages/window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/messages.h"
#include "core/numeric.h"
#include "graphics/draw/frame.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/pages_private.h"

namespace {

// The size here is what pages are fitted to; the window itself belongs to the backend, and
// apply_window_size brings the two together.
struct WindowSizeState {
  XYPair size{320, 200};
  std::int32_t bitdepth = 8;
  // A lower bound applied by set_resolution and unlock_resolution; a size reported by the backend
  // is taken as it comes.
  XYPair minimum{0, 0};
  bool resizable = false;
  bool resize_latch = false;
};
WindowSizeState g_win;

std::string xy_text(XYPair p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

}  // namespace

// Updates the record as it compares, so a given change is reported once. A null record or a
// missing page counts as unchanged.
bool page_size_changed(XYPair* record, std::int32_t page) {
  if (!record) return false;
  Frame* f = page_frame(page);
  if (!f) return false;
  XYPair now{f->w, f->h};
  bool changed = *record != now;
  *record = now;
  return changed;
}

bool check_screen_resized(bool clear_mask) {
  // Because the comparison reports a change just once, the latch holds it until a caller passes
  // clear_mask. apply_window_size looks without clearing, so the change is still there for whoever
  // handles it.
  if (page_size_changed(gfxlib_hooks().root_slice_size(), vpage)) g_win.resize_latch = true;
  if (clear_mask && g_win.resize_latch) {
    g_win.resize_latch = false;
    return true;
  }
  return g_win.resize_latch;
}

XYPair get_resolution() { return g_win.size; }

void set_window_size_state(XYPair size) { g_win.size = size; }

void set_resolution(std::int32_t w, std::int32_t h) {
  debug_at_errlvl(ErrorLevel::LogOnly, "set_resolution " + std::to_string(w) + "*" + std::to_string(h));
  g_win.size = larger_of(XYPair{w, h}, g_win.minimum);
  // The backend's answer goes into a throwaway copy, so that it doesn't replace the size just
  // requested.
  XYPair ignored = g_win.size;
  backend_get_resize(ignored);
  apply_window_size();
  setvispage(vpage, false);
}

void try_set_resolution(std::int32_t w, std::int32_t h) {
  if (backend_supports_variable_resolution()) set_resolution(w, h);
}

void lock_resolution() {
  debug_at_errlvl(ErrorLevel::LogOnly, "lock_resolution()");
  g_win.resizable = backend_set_resizable(false, 0, 0);
  g_win.minimum = XYPair{0, 0};
}

void unlock_resolution(std::int32_t min_w, std::int32_t min_h) {
  // Stored even when the backend has a fixed resolution; in that case nothing else changes.
  g_win.minimum = XYPair{min_w, min_h};
  if (!backend_supports_variable_resolution()) return;
  debug_at_errlvl(ErrorLevel::LogOnly, "unlock_resolution(" + xy_text(g_win.minimum) + ")");
  g_win.resizable = backend_set_resizable(true, min_w, min_h);
  g_win.size = larger_of(g_win.size, g_win.minimum);
  apply_window_size();
}

XYPair minimum_resolution() { return g_win.minimum; }
bool window_is_resizable() { return g_win.resizable; }
void set_window_is_resizable(bool resizable) { g_win.resizable = resizable; }

// With change_windowsize false, the window keeps its size where the backend allows it and the
// resolution follows from the zoom. Each fallback is tried only when the one before it isn't
// available or is refused, ending with the plain "zoom" option.
void set_scale_factor(std::int32_t zoom, bool change_windowsize) {
  zoom = std::clamp(zoom, 1, 16);
  debug_at_errlvl(ErrorLevel::LogOnly, "Setting graphics scaling to x" + std::to_string(zoom) +
                                             " change_windowsize=" + (change_windowsize ? "-1" : "0"));
  if (!change_windowsize) {
    WindowStateView ws = backend_getwindowstate();
    bool too_small = false;
    if (ws.version > 7) {
      debug_at_errlvl(ErrorLevel::LogOnly, " ...current window size " + xy_text(ws.windowsize));
      // A 1280x720 window at zoom 2 gives 640x360. At zoom 8 it gives 160x90, which is raised to
      // 320x200 and counts as too small. Both sides must fall short for that: zoom 4 gives
      // 320x180, which is raised but isn't too small.
      XYPair divided{ws.windowsize.x / zoom, ws.windowsize.y / zoom};
      XYPair res = larger_of(divided, XYPair{320, 200});
      too_small = divided.x < 320 && divided.y < 200;
      if (backend_has_set_window_size()) {
        backend_set_window_size(res, zoom);
        apply_window_size();
        return;
      }
      if (too_small) {
        debug_at_errlvl(ErrorLevel::LogOnly, " ...too small, increasing res");
        if (backend_supports_variable_resolution()) set_resolution(res.x, res.y);
      }
    }
    if (!too_small) {
      if (backend_setoption("zoomonly", std::to_string(zoom))) {
        apply_window_size();
        return;
      }
    }
  }
  // A backend that refuses "zoom" gets the window size in pixels instead: zoom 3 at 320x200 asks
  // for 960x600.
  if (!backend_setoption("zoom", std::to_string(zoom))) {
    backend_setoption("width", std::to_string(zoom * g_win.size.x));
    backend_setoption("height", std::to_string(zoom * g_win.size.y));
  }
  apply_window_size();
}

std::int32_t get_safe_zone_margin() {
  // In single precision, as the backend keeps it: 0.04f times 100 in double
  // is just below 4, and the margin set would read back one less.
  const float fraction = float(backend_get_safe_zone_margin());
  return std::clamp(std::int32_t(std::floor(fraction * 100.0f)), 0, 10);
}

void set_safe_zone_margin(std::int32_t percent) {
  percent = std::clamp(percent, 0, 10);
  backend_set_safe_zone_margin(float(percent) / 100.0f);
}

void get_desktop_size(std::int32_t& w, std::int32_t& h) {
  // A side below 1 means no answer yet. The sources are tried in turn: the backend if it is sdl2,
  // the operating system hook, then the backend whatever its name.
  w = h = 0;
  if (backend_name() == "sdl2") backend_get_screen_size(w, h);
  if (w < 1 || h < 1) gfxlib_hooks().os_desktop_size(w, h);
  if (w < 1 || h < 1) {
    debug_at_errlvl(ErrorLevel::LogOnly, "Falling back to gfx_get_screen_size");
    backend_get_screen_size(w, h);
  }
  debug_at_errlvl(ErrorLevel::LogOnly, "Desktop resolution: " + std::to_string(w) + "*" + std::to_string(h));
}

// Takes up a size reported by the backend and then refits the pages even if none was reported,
// since set_resolution changes g_win.size before calling this.
void apply_window_size() {
  XYPair newsize = g_win.size;
  if (backend_get_resize(newsize)) {
    g_win.size = newsize;
    gfxlib_hooks().show_overlay_message(std::to_string(newsize.x) + " x " + std::to_string(newsize.y), 0.7);
  }
  // The Frames before any page is resized, so that views of a replaced
  // page can be found afterwards.
  std::int32_t n = page_table_size();
  std::vector<Frame*> snapshot(std::size_t(n), nullptr);
  // The references keep replaced Frames alive until the end, so no new Frame can reuse an old
  // address and spoil the pointer comparisons below.
  for (std::int32_t i = 0; i < n; i++) snapshot[std::size_t(i)] = frame_reference(page_frame(i));
  for (std::int32_t i = 0; i < n; i++) {
    Frame* f = page_frame(i);
    // Views own no pixels to resize and fixed-size pages keep their dimensions, so both are passed
    // over.
    if (f && !(f->flags & (FRAME_ISVIEW | FRAME_FIXED_SIZE)) && (f->w != g_win.size.x || f->h != g_win.size.y))
      RESIZEPAGE(i, g_win.size.x, g_win.size.y);
  }
  for (std::int32_t i = 0; i < n; i++) {
    Frame* f = page_frame(i);
    if (!f || !(f->flags & FRAME_ISVIEW)) continue;
    for (std::int32_t j = 0; j < n; j++) {
      // True for a view whose base page was replaced in the pass above; it would go on showing the
      // old Frame, so its slot gets a new view.
      if (f->base && f->base == snapshot[std::size_t(j)] && page_frame(j) != snapshot[std::size_t(j)]) {
        set_page_frame(i, view_320x200());
        break;
      }
    }
  }
  check_screen_resized(false);
  for (Frame*& f : snapshot) frame_unload(&f);
}

void reset_window_state() { g_win = WindowSizeState{}; }

// Affects pages allocated from now on; existing ones keep their format, even through RESIZEPAGE.
void set_screen_bitdepth(std::int32_t depth) { g_win.bitdepth = depth; }
bool using_32bit_color() { return g_win.bitdepth == 32; }
std::int32_t screen_bitdepth() { return g_win.bitdepth; }
