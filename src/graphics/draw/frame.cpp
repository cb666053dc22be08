/*
 * Makes, shares and destroys Frames by counting references. frame_new hands out one block in which
 * every element starts with a single reference, while frame_new_view makes a Frame that borrows
 * pixels and holds a reference on the Frame owning them. frame_unload is the way back: it drops a
 * reference and, at the last one, frees a view, hands a cached block to the sprite cache hook, or
 * has frame_freemem release the pixels before it frees the block. An array lives and dies through
 * its element 0, so only that head may be destroyed.
 */
#include "graphics/draw/frame.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/messages.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"

namespace {

// The size is multiplied as size_t, so large dimensions don't overflow 32 bits. Without clr the
// bytes are indeterminate and the caller must write them before reading.
std::uint8_t* alloc_pixels(std::int32_t w, std::int32_t h, bool clr) {
  std::size_t bytes = std::size_t(w) * std::size_t(h);
  return static_cast<std::uint8_t*>(clr ? std::calloc(bytes, 1) : std::malloc(bytes));
}

std::string hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRIXPTR, reinterpret_cast<std::uintptr_t>(p));
  return buf;
}

}  // namespace

Frame* frame_new(std::int32_t w, std::int32_t h, std::int32_t frames, bool clr, bool wantmask, bool with_surface32,
                 bool no_alloc) {
  if (w < 1 || h < 1 || frames < 1) {
    report_engine_bug("frame_new: bad size " + std::to_string(w) + "*" + std::to_string(h) + "*" +
                      std::to_string(frames));
    return nullptr;
  }
  // The request goes on with the Surface alone; the mask is what gets dropped.
  if (wantmask && with_surface32) {
    report_engine_bug("frame_new: mask and backing surface mututally exclusive");
    wantmask = false;
  }
  // Until it is returned the block is dropped, with whatever pixels it got,
  // on every way out.
  FramePtr block(static_cast<Frame*>(std::calloc(std::size_t(frames), sizeof(Frame))));
  if (!block) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "Could not create sprite frames, no memory");
    return nullptr;
  }
  bool failed = false, out_of_memory = false;
  for (std::int32_t i = 0; i < frames; i++) {
    Frame& f = block.get()[i];
    f.refcount = 1;
    f.arraylen = frames;
    f.frameid = i;
    if (i > 0) f.flags |= FRAME_ARRAYELEM;
    f.defpal = -1;
    f.w = w;
    f.h = h;
    f.pitch = w;
    // After a failure the loop still fills in the remaining records, because dropping the block
    // runs frame_unload, which checks the refcount of each element and walks arraylen of them.
    if (no_alloc || failed) continue;
    if (with_surface32) {
      if (gfx_surfaceCreate(w, h, SF_32bit, 2, &f.surf) != 0) {
        failed = true;
        continue;
      }
      if (clr) gfx_surfaceFill(master_colour(0), nullptr, f.surf);
    } else {
      f.image = alloc_pixels(w, h, clr);
      if (wantmask && f.image) f.mask = alloc_pixels(w, h, clr);
      if (!f.image || (wantmask && !f.mask)) failed = out_of_memory = true;
    }
  }
  if (out_of_memory) debug_at_errlvl(ErrorLevel::ErrorScreen, "Could not allocate sprite frames/surfaces");
  if (failed) return nullptr;
  return block.release();
}

Frame* frame_new_view(Frame* base, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  if (!base) return nullptr;
  auto* v = static_cast<Frame*>(std::calloc(1, sizeof(Frame)));
  if (!v) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "Could not create sprite view, no memory");
    return nullptr;
  }
  clip_view_rect(base->w, base->h, x, y, w, h);
  if (w == 0 || h == 0) {
    // An empty view points at its base's first pixel, never past the end.
    w = h = x = y = 0;
  }
  v->w = w;
  v->h = h;
  // A view keeps its base's pitch, so stepping one row down in the view also steps one row down in
  // the base, whatever the view's width.
  v->pitch = base->pitch;
  if (!base->surf) {
    // With a pitch of 320, a view at x 10, y 2 starts 2 * 320 + 10 = 650 bytes into the base.
    std::size_t at = std::size_t(y) * base->pitch + x;
    if (base->image) v->image = base->image + at;
    if (base->mask) v->mask = base->mask + at;
  } else if (gfx_surfaceCreateView(base->surf, x, y, w, h, &v->surf) != 0) {
    // A plain free is enough here, since no reference on the base has been taken yet.
    std::free(v);
    return nullptr;
  }
  v->flags = FRAME_ISVIEW;
  v->refcount = 1;
  v->arraylen = 1;
  v->defpal = -1;
  // Views never chain: a view of a view holds the underlying Frame.
  v->base = (base->flags & FRAME_ISVIEW) && base->base ? base->base : base;
  // This reference keeps the pixels alive for as long as the view exists; frame_unload gives it
  // back.
  if (v->base->refcount != NOREFC) v->base->refcount++;
  return v;
}

Frame* frame_reference(Frame* f) {
  if (f && f->refcount != NOREFC) f->refcount++;
  return f;
}

void frame_unload(Frame** var) {
  if (!var || !*var) return;
  Frame* f = *var;
  *var = nullptr;
  ClipState& clip = get_cliprect();
  // The clip state holds an uncounted pointer, so it is cleared even if other holders keep the
  // Frame alive.
  if (clip.frame == f) clip.frame = nullptr;
  if (f->refcount == FREEDREFC) {
    debug_at_errlvl(ErrorLevel::DebugLine, frame_describe(f) + " already freed!");
    return;
  }
  // A sprite set's link to its type's global set is released only when the
  // set itself is destroyed (frame_freemem), not whenever one of the set's
  // holders lets go: the other holders and later cache hits still need it.
  if (f->refcount == NOREFC) return;
  f->refcount--;
  if (f->refcount < 0)
    debug_at_errlvl(ErrorLevel::BugLine, frame_describe(f) + " has refcount " + std::to_string(f->refcount));
  // A cached Frame is finished at 1, because the cache's own reference stays, and any other at 0.
  // A cached Frame going from 3 to 2 therefore returns here, and one going from 2 to 1 carries on.
  if (f->refcount != ((f->flags & FRAME_CACHED) ? 1 : 0)) return;
  if (f->flags & FRAME_ARRAYELEM) {
    debug_at_errlvl(ErrorLevel::DebugLine, "arrayelem with refcount = " + std::to_string(f->refcount));
    return;
  }
  // A view's image and mask point into its base, so they are not freed. Its Surface goes first,
  // then its reference on the base, which may destroy the base in turn.
  if (f->flags & FRAME_ISVIEW) {
    if (f->surf) gfx_surfaceDestroy(&f->surf);
    frame_unload(&f->base);
    std::free(f);
    return;
  }
  // Elements stay at the 1 that frame_new gave them. Another value is only logged, and the array
  // is destroyed all the same.
  for (std::int32_t i = 1; i < f->arraylen; i++)
    if (f[i].refcount != 1) debug_at_errlvl(ErrorLevel::DebugLine, frame_describe(&f[i]) + " array elem freed with bad refcount");
  if (f->flags & FRAME_CACHED) {
    graphics_hooks().sprite_cache_release(f);
  } else {
    frame_freemem(f);
    std::free(f);
  }
}

void frame_assign(Frame** var, Frame* f) {
  frame_unload(var);
  *var = f;
}

// Must not be given a view, whose image belongs to another Frame. The pointers are nulled and the
// counts set to FREEDREFC because the records outlive their pixels until the caller frees the
// block.
void frame_freemem(Frame* f) {
  if (!f) return;
  if (f->flags & FRAME_ARRAYELEM) {
    debug_at_errlvl(ErrorLevel::DebugLine, "can't free arrayelem!");
    return;
  }
  for (std::int32_t i = 0; i < f->arraylen; i++) {
    std::free(f[i].image);
    std::free(f[i].mask);
    f[i].image = f[i].mask = nullptr;
    if (f[i].surf) gfx_surfaceDestroy(&f[i].surf);
    f[i].refcount = FREEDREFC;
  }
  if (f->sprset) {
    graphics_hooks().spriteset_destroy(f->sprset);
    f->sprset = nullptr;
  }
}

std::string frame_describe(const Frame* f) {
  if (!f) return "'(null)'";
  std::string s = "'(0x" + hex(f) + ") " + std::to_string(f->arraylen) + "*" + std::to_string(f->w) + "*" +
                  std::to_string(f->h) + " offset=" + std::to_string(f->offset.x) + "," +
                  std::to_string(f->offset.y) + " img=0x" + hex(f->image) + " msk=0x" + hex(f->mask) +
                  " pitch=" + std::to_string(f->pitch) + " cached=" + ((f->flags & FRAME_CACHED) ? "1" : "0") +
                  " aelem=" + ((f->flags & FRAME_ARRAYELEM) ? "1" : "0") +
                  " view=" + ((f->flags & FRAME_ISVIEW) ? "1" : "0") + " base=0x" + hex(f->base) +
                  " refc=" + std::to_string(f->refcount) + "' ";
  if (f->sprset) s += graphics_hooks().spriteset_describe(f->sprset);
  return s;
}

void FRAME_ADD_MASK(Frame* f, bool clr) {
  if (!f || !f->image) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "FRAME_ADD_MASK:  NULL Frame.image");
    return;
  }
  if (f->mask) return;
  // Sized by pitch, not width, so that one offset finds the same pixel in image and mask. It is
  // zeroed even when a copy follows, which leaves the bytes between the width and the pitch at 0.
  f->mask = alloc_pixels(f->pitch, f->h, true);
  if (!f->mask) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "Could not allocate sprite frames/surfaces");
    return;
  }
  // Row by row: the rows of a view are pitch apart inside its base, and its
  // last row ends before pitch * h bytes from its start.
  if (!clr)
    for (std::int32_t y = 0; y < f->h; y++)
      std::memcpy(f->mask + std::size_t(y) * f->pitch, f->image + std::size_t(y) * f->pitch, std::size_t(f->w));
}
