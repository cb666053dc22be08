// The page table, the screen palette and the backend gate.
#include "graphics/pages/pages.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/surface.h"
#include "graphics/pages/pages_private.h"
#include "graphics/pages/window.h"

std::int32_t vpage = 0;

namespace {

std::vector<Frame*> g_pages;

// Only the main thread sets the flag; atomic so the polling thread's view
// of it is never a data race. Release and acquire are all a reader needs: the
// flag tells about the gate and guards nothing, and a full fence at each of
// the main thread's sets would cost more than the rest of the gate.
std::atomic<bool> g_inside_backend{false};
std::mutex g_gfx_mutex;
// Holds the mutex from gfx_enter to gfx_leave, so that no routine locks and
// unlocks it by hand across calls.
std::unique_lock<std::mutex> g_gate_lock;

bool valid_page(std::int32_t page) {
  return page >= 0 && page < std::int32_t(g_pages.size()) && g_pages[std::size_t(page)];
}

std::uint32_t ui_colour(std::int32_t index) { return std::uint32_t(graphics_hooks().uilook(index)); }

}  // namespace

std::int32_t allocatepage(std::int32_t w, std::int32_t h, std::int32_t bitdepth) {
  XYPair res = get_resolution();
  if (w < 0) w = res.x;
  if (h < 0) h = res.y;
  if (bitdepth < 0) bitdepth = screen_bitdepth();
  if (bitdepth != 8 && bitdepth != 32) {
    report_engine_bug("allocatepage: Bad bitdepth " + std::to_string(bitdepth));
    bitdepth = 8;
  }
  Frame* f = frame_new(w, h, 1, true, false, bitdepth == 32);
  if (!f) return -1;
  std::int32_t page = register_page(f);
  frame_unload(&f);
  return page;
}

std::int32_t register_page(Frame* f) {
  frame_reference(f);
  for (std::size_t i = 0; i < g_pages.size(); i++) {
    if (!g_pages[i]) {
      g_pages[i] = f;
      return std::int32_t(i);
    }
  }
  g_pages.push_back(f);
  return std::int32_t(g_pages.size()) - 1;
}

std::int32_t duplicate_page(std::int32_t page) {
  Frame* src = page_frame(page);
  if (!src) {
    debug_at_errlvl(ErrorLevel::BugScreen, "duplicate_page: NULL page " + std::to_string(page));
    return -1;
  }
  Frame* copy = frame_new(src->w, src->h, 1, false, false, src->surf && src->surf->format != SF_8bit);
  if (!copy) return -1;
  draw_whole_frame(src, copy, def_drawoptions);
  copy->flags |= FRAME_PAGE_COPY;
  std::int32_t n = register_page(copy);
  frame_unload(&copy);
  return n;
}

void freepage(std::int32_t page) {
  if (!valid_page(page)) {
    report_engine_bug("Tried to free unallocated/invalid page " + std::to_string(page));
    return;
  }
  frame_unload(&g_pages[std::size_t(page)]);
}

void clear_page(std::int32_t page, std::int32_t colour) {
  if (colour == -1) colour = std::int32_t(ui_colour(0));
  frame_clear(page_frame(page), colour);
}

void copy_page(std::int32_t src, std::int32_t dest) {
  Frame* d = page_frame(dest);
  if (!d) return;
  draw_whole_frame(page_frame(src), d, def_drawoptions);
}

void RESIZEPAGE(std::int32_t page, std::int32_t w, std::int32_t h) {
  if (!valid_page(page)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "RESIZEPAGE: NULL page");
    return;
  }
  Frame*& slot = g_pages[std::size_t(page)];
  Frame* old = slot;
  Frame* fresh = frame_new(w, h, 1, false, false, old->surf && old->surf->format != SF_8bit);
  if (!fresh) return;
  frame_clear(fresh, std::int32_t(ui_colour(0)));
  draw_whole_frame(old, fresh, def_drawoptions);
  fresh->flags |= old->flags & (FRAME_FIXED_SIZE | FRAME_PAGE_COPY);
  slot = fresh;
  frame_unload(&old);
}

void set_page_frame(std::int32_t page, Frame* f) {
  if (page < 0 || page >= std::int32_t(g_pages.size())) return;
  Frame* old = g_pages[std::size_t(page)];
  g_pages[std::size_t(page)] = f;
  frame_unload(&old);
}

void draw_whole_frame(Frame* src, Frame* dest, const DrawOptions& opts) {
  FRAME_DRAW(src, library_master_palette(), nullptr, 0, 0, false, dest, opts);
}

Frame* page_frame(std::int32_t page) { return valid_page(page) ? g_pages[std::size_t(page)] : nullptr; }
std::int32_t page_table_size() { return std::int32_t(g_pages.size()); }

void unload_all_pages() {
  for (Frame*& f : g_pages) frame_unload(&f);
  g_pages.clear();
}

bool gfx_enter() {
  if (g_inside_backend.load(std::memory_order_acquire)) {
    debug_at_errlvl(ErrorLevel::BugLine, "GFX_ENTER reentered!");
    return false;
  }
  g_inside_backend.store(true, std::memory_order_release);
  g_gate_lock = std::unique_lock<std::mutex>(g_gfx_mutex);
  return true;
}

void gfx_leave() {
  // A leave without its enter has nothing to release.
  if (g_gate_lock.owns_lock()) g_gate_lock.unlock();
  g_inside_backend.store(false, std::memory_order_release);
}

bool GFX_ENTER(const std::function<void()>& call) {
  if (!gfx_enter()) return false;
  call();
  gfx_leave();
  return true;
}

bool inside_backend() { return g_inside_backend.load(std::memory_order_acquire); }
std::mutex& gfx_mutex() { return g_gfx_mutex; }

void reset_pages() {
  unload_all_pages();
  vpage = 0;
  gfx_leave();
  reset_present_state();
  reset_overlay_state();
}
