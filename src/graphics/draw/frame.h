// Frames: the picture type of the whole program. A Frame is an 8-bit image
// (one palette index a byte) with an optional mask, or the holder of a
// Surface; Frames are reference-counted, may be allocated as arrays (the
// frames of a sprite set) and may be views sharing another Frame's pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/xypair.h"
#include "graphics/draw/drawoptions.h"
#include "graphics/draw/palette.h"

struct Surface;
struct SPRITESET;
struct SpriteCacheEntry;

// A record in its owner's own storage: never counted, never freed.
constexpr std::int32_t NOREFC = -1234;
// Written by frame_freemem into records whose pixels are released.
constexpr std::int32_t FREEDREFC = -4321;

enum FrameFlags : std::uint32_t {
  FRAME_CACHED = 1,      // held by the sprite cache
  FRAME_ARRAYELEM = 2,   // element 1 or later of an array
  FRAME_ISVIEW = 4,      // a view of another Frame
  FRAME_FIXED_SIZE = 8,  // a video page with a size of its own
  FRAME_PAGE_COPY = 16,  // a video page made as a copy of another
};

struct Frame {
  std::int32_t w;
  std::int32_t h;
  XYPair offset;  // added to the position whenever the Frame is drawn
  std::int32_t pitch;  // bytes from one row of image/mask to the next
  std::uint8_t* image;
  std::uint8_t* mask;  // 0 = transparent; without one, colour 0 is
  std::int32_t refcount;
  std::int32_t arraylen;  // the same in every element of an array
  std::int32_t frameid;
  Frame* base;  // of a view: the Frame whose pixels it shows (one reference)
  SpriteCacheEntry* cacheentry;
  std::uint32_t flags;  // FrameFlags
  Surface* surf;  // one reference
  SPRITESET* sprset;  // only on element 0
  std::int32_t defpal;
};

// An array of `frames` Frames of w by h (the head), or null.
Frame* frame_new(std::int32_t w, std::int32_t h, std::int32_t frames = 1, bool clr = false, bool wantmask = false,
                 bool with_surface32 = false, bool no_alloc = false);
// A view of a rectangle of base, cut to base; null on failure.
Frame* frame_new_view(Frame* base, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
Frame* frame_reference(Frame* f);
// Nulls the variable and drops the reference it held.
void frame_unload(Frame** var);
// Unloads what var holds, then takes over the caller's reference to f.
void frame_assign(Frame** var, Frame* f);
// An owner of one Frame reference, dropped once however its scope is left.
struct FrameUnload {
  void operator()(Frame* f) const { frame_unload(&f); }
};
using FramePtr = std::unique_ptr<Frame, FrameUnload>;
// Releases the pixels of every element of an array and its sprite set; the
// caller frees the block.
void frame_freemem(Frame* f);
std::string frame_describe(const Frame* f);
// Gives an image Frame a mask: all transparent with clr, else a copy of the
// image. An existing mask is kept.
void FRAME_ADD_MASK(Frame* f, bool clr = false);
// A new Frame holding a new reference to surf.
Frame* frame_with_surface(Surface* surf);
// A new 32-bit Surface with the Frame's picture, or null.
Surface* frame_to_surface32(Frame* f, const RGBcolor* masterpal, const Palette16* pal);
// Makes an image Frame a 32-bit Frame in place.
void FRAME_CONVERT_TO_32BIT(Frame* f, const RGBcolor* masterpal, const Palette16* pal);
// Makes a Surface-backed Frame an image Frame in place.
void frame_image_from_surface(Frame* f);
// A view of the central 320 by 200 pixels of the current video page.
Frame* view_320x200();
// Fills the Frame with a palette index (a 32-bit one with that master
// colour) and clears its mask to 0.
void frame_clear(Frame* f, std::int32_t colour = 0);
