/*
 * Makes, shares and frees Surfaces and backend palettes in main memory, and fills the backend
 * table with these routines. A Surface is either the owner of its pixels or a view into memory
 * held elsewhere; a view of a Surface or Frame keeps one reference on it, which the last destroy
 * of the view gives back. The create routines for Surfaces store the result only on success, after
 * the record is filled in and entered in a registry. That registry, behind its own mutex, serves
 * the listing of live Surfaces and holds no references.
 */
#include "graphics/draw/surface.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/pages/backendprocs.h"

void install_software_surface_procs(BackendProcs& procs) {
  procs.gfx_surfaceCreate = surfaceCreate_SW;
  procs.gfx_surfaceDestroy = surfaceDestroy_SW;
  procs.gfx_surfaceReference = surfaceReference_SW;
  procs.gfx_surfaceCreateView = surfaceCreateView_SW;
  procs.gfx_surfaceCreateFrameView = surfaceCreateFrameView_SW;
  procs.gfx_surfaceCreatePixelsView = surfaceCreatePixelsView;
  procs.gfx_surfaceFill = surfaceFill_SW;
  procs.gfx_surfaceFillAlpha = surfaceFillAlpha_SW;
  procs.gfx_surfaceCopy = surfaceCopy_SW;
  procs.gfx_paletteCreate = paletteCreate_SW;
  procs.gfx_paletteFromRGB = paletteFromRGB_SW;
  procs.gfx_paletteDestroy = paletteDestroy_SW;
}

namespace {

// Gives -1 so that a failing routine can report and return in one statement.
int out_of_memory(const char* routine) {
  debug_at_errlvl(ErrorLevel::ErrorScreen, std::string(routine) + ": out of memory");
  return -1;
}

// Guards the list alone; reference counts are changed without it.
std::mutex g_registry_mutex;
std::vector<Surface*> g_registry;

void register_surface(Surface* s) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  g_registry.push_back(s);
}

void unregister_surface(Surface* s) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  auto it = std::find(g_registry.begin(), g_registry.end(), s);
  if (it != g_registry.end()) g_registry.erase(it);
}

// A zeroed record; null, reported for the routine, when memory is out.
Surface* new_record(const char* routine) {
  auto* s = static_cast<Surface*>(std::calloc(1, sizeof(Surface)));
  if (!s) out_of_memory(routine);
  return s;
}

// Any format other than SF_8bit counts as 32-bit.
std::size_t pixel_bytes(const Surface& s) { return s.format == SF_8bit ? 1 : 4; }

}  // namespace

int surfaceCreate_SW(std::int32_t width, std::int32_t height, std::int32_t format, std::int32_t usage, Surface** out) {
  if (!out) {
    debug_at_errlvl(ErrorLevel::BugScreen, "surfaceCreate_SW: NULL out ptr");
    return -1;
  }
  // Zero sizes are allowed, but a negative one would turn into a huge number in the conversion to
  // size_t below.
  if (width < 0 || height < 0) return -1;
  Surface* s = new_record("surfaceCreate_SW");
  if (!s) return -1;
  s->width = width;
  s->height = height;
  s->pitch = width;
  s->refcount = 1;
  s->format = format;
  s->usage = usage;
  std::size_t bytes = std::size_t(width) * std::size_t(height) * pixel_bytes(*s);
  // calloc of 0 bytes may give null; an empty Surface still gets a buffer.
  s->pixels = static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
  // The record isn't registered yet, so freeing it is all the undoing needed.
  if (!s->pixels) {
    std::free(s);
    return out_of_memory("surfaceCreate_SW");
  }
  register_surface(s);
  *out = s;
  return 0;
}

int surfaceDestroy_SW(Surface** var) {
  if (!var) {
    debug_at_errlvl(ErrorLevel::BugScreen, "surfaceDestroy_SW: NULL in ptr");
    return -1;
  }
  Surface* s = *var;
  *var = nullptr;
  if (!s) return 0;
  // With a count of 2 the caller's variable is nulled but the Surface lives on; with 1 it goes on
  // to be freed.
  if (--s->refcount >= 1) return 0;
  // Only an owner frees pixels and mask. A view gives back whichever base it holds; a view of the
  // caller's memory has neither, so just its record goes.
  if (!s->isview) {
    std::free(s->pixels);
    std::free(s->mask);
  } else if (s->base_frame) {
    frame_unload(&s->base_frame);
  } else if (s->base_surf) {
    // May free the base too, and so on up a chain of views. The registry lock must not be held
    // here, as the nested destroy takes it itself.
    gfx_surfaceDestroy(&s->base_surf);
  }
  // Must come before the free: surface_describe_all reads every listed record under the lock, so a
  // freed one may not be in the list.
  unregister_surface(s);
  std::free(s);
  return 0;
}

// Each reference taken here needs a destroy of its own. Null passes through.
Surface* surfaceReference_SW(Surface* surf) {
  if (surf) surf->refcount++;
  return surf;
}

int surfaceCreateView_SW(Surface* base, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                         Surface** out) {
  if (!out) {
    debug_at_errlvl(ErrorLevel::BugScreen, "surfaceCreateView_SW: NULL out ptr");
    return -1;
  }
  if (!base) return -1;
  // After this x and y lie within the base or on its far edge, which the offset below relies on.
  clip_view_rect(base->width, base->height, x, y, w, h);
  Surface* s = new_record("surfaceCreateView_SW");
  if (!s) return -1;
  s->width = w;
  s->height = h;
  s->pitch = base->pitch;
  s->refcount = 1;
  s->isview = true;
  s->format = base->format;
  s->usage = base->usage;
  // In pixels, so it serves the mask as it is and the pixels after scaling. With pitch 320, x 5
  // and y 2 it is 645, or 2580 bytes in a 32-bit Surface.
  std::size_t offset = std::size_t(y) * base->pitch + x;
  s->pixels = base->pixels + offset * pixel_bytes(*base);
  if (base->format == SF_8bit && base->mask) s->mask = base->mask + offset;
  s->base_surf = gfx_surfaceReference(base);
  register_surface(s);
  *out = s;
  return 0;
}

void clip_view_rect(std::int32_t width, std::int32_t height, std::int32_t& x, std::int32_t& y, std::int32_t& w,
                    std::int32_t& h) {
  // The part left of the base comes off the width before x moves: x -10 with w 30 becomes x 0 with
  // w 20.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  // In a base 100 wide, x 95 with w 10 keeps w 5, and x 120 becomes x 100 with w 0. A width or
  // height made negative above ends as 0.
  x = std::min(x, width);
  y = std::min(y, height);
  w = std::max(0, std::min(w, width - x));
  h = std::max(0, std::min(h, height - y));
}

int surfaceCreateFrameView_SW(Frame* frame, Surface** out) {
  if (!out) {
    debug_at_errlvl(ErrorLevel::BugScreen, "surfaceCreateView_SW: NULL out ptr");
    return -1;
  }
  if (!frame) return -1;
  Surface* s = new_record("surfaceCreateFrameView_SW");
  if (!s) return -1;
  s->refcount = 1;
  s->isview = true;
  // When the Frame has a Surface, the view holds that Surface and not the Frame, and takes the
  // smaller of the two sizes so that it stays inside the Surface's pixels.
  if (Surface* base = frame->surf) {
    s->width = std::max(0, std::min(base->width, frame->w));
    s->height = std::max(0, std::min(base->height, frame->h));
    s->pitch = base->pitch;
    s->format = base->format;
    s->usage = base->usage;
    s->pixels = base->pixels;
    if (base->format == SF_8bit) s->mask = base->mask;
    s->base_surf = gfx_surfaceReference(base);
  } else {
    // Otherwise the pixels are the Frame's own 8-bit ones, and the Frame reference keeps them for
    // as long as the view lives.
    s->width = frame->w;
    s->height = frame->h;
    s->pitch = frame->pitch;
    s->format = SF_8bit;
    s->usage = 0;
    s->pixels = frame->image;
    s->mask = frame->mask;
    s->base_frame = frame_reference(frame);
  }
  register_surface(s);
  *out = s;
  return 0;
}

int surfaceCreatePixelsView(void* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                            std::int32_t format, Surface** out) {
  if (!out) {
    debug_at_errlvl(ErrorLevel::BugScreen, "surfaceCreatePixelsView: NULL out ptr");
    return -1;
  }
  // Both bases and the mask stay null from the zeroed record. Size, pitch and format are taken as
  // given.
  Surface* s = new_record("surfaceCreatePixelsView");
  if (!s) return -1;
  s->width = width;
  s->height = height;
  s->pitch = pitch;
  s->refcount = 1;
  s->isview = true;
  s->format = format;
  s->usage = 2;
  s->pixels = static_cast<std::uint8_t*>(pixels);
  register_surface(s);
  *out = s;
  return 0;
}

// Unlike the Surface routines, this writes out on failure too, leaving null there.
int paletteCreate_SW(BackendPalette** out) {
  if (!out) return -1;
  *out = static_cast<BackendPalette*>(std::calloc(1, sizeof(BackendPalette)));
  return *out ? 0 : out_of_memory("paletteCreate_SW");
}

int paletteFromRGB_SW(const RGBcolor* colours, BackendPalette** out) {
  if (!out || !colours) return -1;
  if (paletteCreate_SW(out) != 0) return -1;
  for (int i = 0; i < 256; i++) {
    (*out)->col[i] = colours[i];
    (*out)->col[i].a = 255;
  }
  return 0;
}

// Palettes have no reference count: this frees at once. A variable that is already null is fine.
int paletteDestroy_SW(BackendPalette** var) {
  if (!var) return -1;
  std::free(*var);
  *var = nullptr;
  return 0;
}

Surface* surface_duplicate(Surface* s) {
  if (!s) return nullptr;
  Surface* copy = nullptr;
  if (gfx_surfaceCreate(s->width, s->height, s->format, s->usage, &copy) != 0) return nullptr;
  // Null rectangles copy the whole picture, and with transparency off pixels of value 0 are copied
  // like the rest. No palette is needed as both have the same format. A mask is not carried over.
  gfx_surfaceCopy(nullptr, s, nullptr, nullptr, false, nullptr, copy, &def_drawoptions);
  return copy;
}

std::int32_t surface_describe_all() {
  // Lines are made under the lock and logged after it, so that the log
  // never runs while the registry is held.
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    char line[256];
    std::snprintf(line, sizeof line, "%d Surfaces:", int(g_registry.size()));
    lines.push_back(line);
    for (Surface* s : g_registry) {
      std::snprintf(line, sizeof line, "%p %d*%d refc=%d view=%d 32bit=%d base_surf=%p base_frame=%p",
                    static_cast<void*>(s), s->width, s->height, s->refcount, s->isview ? 1 : 0,
                    s->format != SF_8bit ? 1 : 0, static_cast<void*>(s->base_surf),
                    static_cast<void*>(s->base_frame));
      lines.push_back(line);
    }
  }
  for (const std::string& line : lines) debug_at_errlvl(ErrorLevel::LogOnly, line);
  // The heading line is not a Surface: three Surfaces make four lines and give 3.
  return std::int32_t(lines.size() - 1);
}
