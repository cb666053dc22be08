/*
 * Implements the framebuffer table on top of one shared state object, which callers script and
 * inspect through a reference while the table's functions read and write it. Drawing goes into the
 * open screen's buffer; a flip copies that buffer together with its depth and palette, and the RGB
 * dump reads only this copy. Events and key codes are queues used up from the front, whereas key,
 * mouse and joystick values stay as they are until someone changes them.
 */
#include "platform/fb/fbmem.h"

namespace {

FbMemoryState state;

bool mem_screen_open(std::int32_t w, std::int32_t h, std::int32_t depth, std::int32_t, bool fullscreen) {
  if (!state.available || w <= 0 || h <= 0 || (depth != 8 && depth != 32)) return false;
  state.open = true;
  state.w = w;
  state.h = h;
  state.depth = depth;
  state.fullscreen = fullscreen;
  // Zero-fills the buffer, so a re-open also drops the old picture. At 640 by 400, depth 32 gives
  // 640 * 400 * 4 = 1,024,000 bytes and depth 8 gives 256,000. The cast comes first so the product
  // is computed in size_t.
  state.pixels.assign(static_cast<std::size_t>(w) * h * (depth / 8), 0);
  ++state.opens;
  return true;
}

void mem_screen_close() {
  // The flipped copy is left alone, so the last shown picture can still be read after closing.
  state.open = false;
  state.pixels.clear();
}

void mem_screen_info(std::int32_t* w, std::int32_t* h, std::int32_t* depth, std::int32_t* refresh,
                     std::string* driver) {
  if (!state.available) {
    *w = *h = *depth = *refresh = 0;
    *driver = "";
  } else if (state.open) {
    *w = state.w;
    *h = state.h;
    *depth = state.depth;
    *refresh = state.refresh;
    *driver = "memory";
  } else {
    *w = state.native_w;
    *h = state.native_h;
    *depth = state.native_depth;
    *refresh = state.refresh;
    *driver = "memory";
  }
}

void mem_desktop_size(std::int32_t* w, std::int32_t* h) {
  *w = state.available ? state.native_w : 0;
  *h = state.available ? state.native_h : 0;
}

// A screen in memory has no window a clipboard could be reached through.
bool mem_window_handle(void**, unsigned long*) { return false; }

void mem_lock() { ++state.locks; }
// The count is not clamped: 0 means the calls balance, and a surplus unlock takes it below zero.
void mem_unlock() { --state.locks; }
std::uint8_t* mem_pixels() { return state.open ? state.pixels.data() : nullptr; }

void mem_flip() {
  // Without an open screen nothing is copied or counted, so the earlier picture survives. The
  // palette is copied with the pixels because later palette changes must not recolour a picture
  // already shown.
  if (!state.open) return;
  state.shown = state.pixels;
  state.shown_depth = state.depth;
  for (int i = 0; i < 256; ++i) state.shown_palette[i] = state.palette[i];
  ++state.flips;
}

void mem_set_palette_entry(std::int32_t i, std::int32_t r, std::int32_t g, std::int32_t b) {
  // Counted before the range check, so calls with a rejected index are included.
  ++state.palette_entry_sets;
  if (i < 0 || i > 255) return;
  // The initialiser runs blue, green, red, then 255. Each cast keeps the low 8 bits, so 256 would
  // be stored as 0.
  state.palette[i] =
      RGBcolor{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r), 255};
}

void mem_set_title(const std::string& title) { state.title = title; }

bool mem_next_event(FbEvent* ev) {
  if (state.events.empty()) return false;
  *ev = state.events.front();
  state.events.pop_front();
  return true;
}

bool mem_key_down(std::int32_t sc) { return sc >= 0 && sc < 128 && state.keys[sc]; }

std::int32_t mem_next_key_code() {
  // Zero doubles as "empty", so a scripted code of 0 would end a caller's draining loop with later
  // codes still queued.
  if (state.key_codes.empty()) return 0;
  std::int32_t k = state.key_codes.front();
  state.key_codes.pop_front();
  return k;
}

bool mem_get_mouse(std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons) {
  // On failure the outputs are not written; the caller must keep its own earlier values.
  if (!state.open || !state.mouse_inside) return false;
  *x = state.mouse_x;
  *y = state.mouse_y;
  *wheel = state.wheel;
  *buttons = state.buttons;
  return true;
}

void mem_set_mouse(std::int32_t x, std::int32_t y) {
  // Each warp is recorded, even with no screen open, and the position is taken unclamped for the
  // next mouse query to report.
  state.warps.emplace_back(x, y);
  state.mouse_x = x;
  state.mouse_y = y;
}

void mem_show_cursor(bool shown) { state.cursor_shown = shown; }
void mem_confine_cursor(bool confined) { state.confined = confined; }

bool mem_read_joystick(std::int32_t n, std::int32_t* buttons, float axes[8]) {
  if (n < 0 || n >= 16 || !state.joysticks[n].present) return false;
  *buttons = state.joysticks[n].buttons;
  for (int i = 0; i < 8; ++i) axes[i] = state.joysticks[n].axes[i];
  return true;
}

std::uint32_t mem_joysticks_present() {
  std::uint32_t mask = 0;
  // Joysticks 0 and 2 present give binary 101, which is 5.
  for (std::uint32_t n = 0; n < 16; ++n) mask |= std::uint32_t(state.joysticks[n].present) << n;
  return mask;
}

bool mem_lock_key_on(std::int32_t sc) { return sc >= 0 && sc < 128 && state.lock_on[sc]; }
bool mem_os_key_held(std::int32_t sc) { return sc >= 0 && sc < 128 && state.os_held[sc]; }

// The entries are matched to FbLibrary by position. Neighbours with the same signature, such as
// lock and unlock, would still compile if swapped, so keep the order of the struct.
const FbLibrary memory_library = {
    "memory",          mem_screen_open,   mem_screen_close, mem_screen_info,  mem_desktop_size,
    mem_window_handle, mem_lock,          mem_unlock,       mem_pixels,       mem_flip,
    mem_set_palette_entry, mem_set_title, mem_next_event,   mem_key_down,     mem_next_key_code,
    mem_get_mouse,     mem_set_mouse,     mem_show_cursor,  mem_confine_cursor, mem_read_joystick,
    mem_lock_key_on,   mem_os_key_held,   mem_joysticks_present,
};

}  // namespace

const FbLibrary& fb_memory_library() { return memory_library; }
FbMemoryState& fbmem() { return state; }
// Assigns in place, so references from fbmem() stay valid, but pixel pointers handed out earlier
// do not.
void fbmem_reset() { state = FbMemoryState{}; }

std::vector<std::uint32_t> fbmem_shown_rgb() {
  std::vector<std::uint32_t> out;
  // Before the first flip the depth is 0, neither branch runs and the result is empty.
  if (state.shown_depth == 8) {
    out.reserve(state.shown.size());
    for (std::uint8_t p : state.shown) out.push_back(rgb_value(state.shown_palette[p]) & 0xFFFFFF);
  } else if (state.shown_depth == 32) {
    out.resize(state.shown.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::uint8_t* p = &state.shown[i * 4];
      // Bytes lie as blue, green, red and a fourth that is dropped: 0x10, 0x20, 0x30 become
      // 0x302010.
      out[i] = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
  }
  return out;
}
