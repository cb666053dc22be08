// Software surfaces: plain 8- or 32-bit pixel buffers with a reference
// count, views of other Surfaces or of a Frame's pixels, and the copy with
// palettes, transparency and blending that every 32-bit drawing goes
// through. The library reaches Surfaces only through the gfx_ procedure
// slots of the backend table, whose reset value holds the software
// implementations.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/draw/drawoptions.h"
#include "graphics/draw/palette.h"

struct BackendProcs;
struct Frame;

constexpr std::int32_t SF_8bit = 0;
constexpr std::int32_t SF_32bit = 1;

struct Surface {
  std::int32_t width;
  std::int32_t height;
  std::int32_t pitch;  // in pixels, not bytes
  std::int32_t refcount;
  bool isview;  // the pixels belong to a base Surface, a base Frame or the caller
  std::int32_t format;  // SF_8bit, or anything else for 32-bit
  std::int32_t usage;   // passed through for the backend: 2 made by the library, 0 views of Frames
  Frame* base_frame;    // holds one Frame reference
  Surface* base_surf;   // holds one Surface reference
  std::intptr_t reserved;  // not used here; always 0, the backends see this layout
  std::uint8_t* pixels;    // 8-bit: a byte a pixel; 32-bit: RGBcolor words
  std::uint8_t* mask;      // 8-bit only, optional; 0 = transparent

  RGBcolor* pixels32() const { return reinterpret_cast<RGBcolor*>(pixels); }
};

// Inclusive on all four sides.
struct SurfaceRect {
  std::int32_t left, top, right, bottom;
};

// The palette object handed to the backend with 8-bit pages.
struct BackendPalette {
  std::intptr_t header;
  RGBcolor col[256];
};

// The Surface slots of the backend table in force (graphics/pages/backend_calls.h
// holds it), called by their names. All return 0 on success and -1 on
// failure unless stated; a null rect means the whole Surface.
int gfx_surfaceCreate(std::int32_t width, std::int32_t height, std::int32_t format, std::int32_t usage,
                      Surface** out);
int gfx_surfaceDestroy(Surface** var);
Surface* gfx_surfaceReference(Surface* surf);
int gfx_surfaceCreateView(Surface* base, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                          Surface** out);
int gfx_surfaceCreateFrameView(Frame* frame, Surface** out);
int gfx_surfaceCreatePixelsView(void* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                                std::int32_t format, Surface** out);
int gfx_surfaceFill(std::uint32_t colour, const SurfaceRect* rect, Surface* surf);
int gfx_surfaceFillAlpha(std::uint32_t rgb, double opacity, const SurfaceRect* rect, Surface* surf);
int gfx_surfaceCopy(const SurfaceRect* srect, Surface* src, const RGBcolor* masterpal, const Palette16* pal,
                    bool trans, const SurfaceRect* drect, Surface* dest, const DrawOptions* opts);
int gfx_paletteCreate(BackendPalette** out);
int gfx_paletteFromRGB(const RGBcolor* colours, BackendPalette** out);
int gfx_paletteDestroy(BackendPalette** var);

// An owner of one Surface reference, dropped once through the slot however
// its scope is left.
struct SurfaceDestroy {
  void operator()(Surface* s) const { gfx_surfaceDestroy(&s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDestroy>;

// Stores the software implementations into the Surface slots of a table.
void install_software_surface_procs(BackendProcs& procs);

int surfaceCreate_SW(std::int32_t width, std::int32_t height, std::int32_t format, std::int32_t usage, Surface** out);
// Drops one reference and nulls the variable; below 1 the Surface is freed
// and a view releases its base.
int surfaceDestroy_SW(Surface** var);
Surface* surfaceReference_SW(Surface* surf);
int surfaceCreateView_SW(Surface* base, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                         Surface** out);
int surfaceCreateFrameView_SW(Frame* frame, Surface** out);
// A view's rectangle cut to a base of width by height: what lies left of or
// above the base is cut off, and an empty view past the edge is moved to the
// edge, so that it never points beyond the base's buffer.
void clip_view_rect(std::int32_t width, std::int32_t height, std::int32_t& x, std::int32_t& y, std::int32_t& w,
                    std::int32_t& h);
// A view of the caller's memory, which the caller keeps alive.
int surfaceCreatePixelsView(void* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                            std::int32_t format, Surface** out);
// 8-bit: the low byte of colour; 32-bit: the whole word.
int surfaceFill_SW(std::uint32_t colour, const SurfaceRect* rect, Surface* surf);
// 32-bit only: blends rgb (0xRRGGBB) in by opacity; alpha becomes 255.
int surfaceFillAlpha_SW(std::uint32_t rgb, double opacity, const SurfaceRect* rect, Surface* surf);
int surfaceCopy_SW(const SurfaceRect* srect, Surface* src, const RGBcolor* masterpal, const Palette16* pal,
                   bool trans, const SurfaceRect* drect, Surface* dest, const DrawOptions* opts);
int paletteCreate_SW(BackendPalette** out);
// Every alpha byte becomes 255.
int paletteFromRGB_SW(const RGBcolor* colours, BackendPalette** out);
int paletteDestroy_SW(BackendPalette** var);

// A new Surface with a copy of the picture, or null.
Surface* surface_duplicate(Surface* s);
// Area-averaging resize of a 32-bit Surface into a new one of w by h.
Surface* surface_scale(Surface* src, std::int32_t w, std::int32_t h);
// Logs the number of live Surfaces and one line for each; returns the count.
std::int32_t surface_describe_all();
