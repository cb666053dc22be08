#include "slices/slice_sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/paths.h"
#include "gamedata/datapaths.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/images/image_import.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spritetypes.h"
#include "slices/slice_draw.h"

namespace {

// Before the table is filled a sprite keeps what its constructor gave it:
// paletted, its set number unbounded.
bool table_paletted(std::int32_t type) {
  const SpriteTypeInfo* info = sprite_sizes(type);
  return !info || info->paletted;
}
std::int32_t table_highest_set(std::int32_t type) {
  const SpriteTypeInfo* info = sprite_sizes(type);
  return info ? gen_indexed_limit(*info) : std::numeric_limits<std::int32_t>::max();
}

std::string asset_in_folder(const std::string& asset, bool warn) {
  if (asset.empty() || is_absolute_path(asset)) return "";
  const std::string folder = asset_data_dir();
  if (folder.empty()) return "";
  const std::string inside = check_asset_path(folder + "/" + asset, warn);
  if (inside.empty()) return "";
  const std::string file = folder + "/" + inside;
  return real_isfile(file) ? file : "";
}

const SpriteSliceHooks kDefaultHooks{table_paletted, table_highest_set, asset_in_folder};
SpriteSliceHooks g_hooks = kDefaultHooks;

constexpr std::int32_t kFirstSpriteType = -1;
constexpr std::int32_t kLastSpriteType = 12;

bool in_table(std::int32_t type) { return type >= kFirstSpriteType && type <= kLastSpriteType; }

SpriteSliceData* sprite_data(Slice* sl) { return static_cast<SpriteSliceData*>(sl->SliceData); }

// The record of a sprite slice; another type's record is never taken for
// one (a script or an editor may hand any slice).
SpriteSliceData* sprite_record(Slice* sl) {
  if (!sl->SliceData) return nullptr;
  if (sl->SliceType != slSprite) {
    ReportSliceTypeError(sl, slSprite);
    return nullptr;
  }
  return sprite_data(sl);
}

// Sized from the image except along an axis the parent fills.
void size_from_image(Slice* sl, const Frame* img) {
  if (!sl->Fill) {
    sl->Size = {img->w, img->h};
  } else if (sl->FillMode == 2) {
    sl->Size.x = img->w;
  } else if (sl->FillMode == 1) {
    sl->Size.y = img->h;
  }
}

bool differs_from_slice(const Slice* sl, const Frame* img) { return img->w != sl->Size.x || img->h != sl->Size.y; }

void release_image(SpriteSliceData* dat) {
  unload_sprite_and_palette(dat->img);
  dat->loaded = 0;
}

// The stand-in for a missing asset: a Frame of the slice's size without
// pixels (none for an empty slice). Its cross is drawn when the slice is,
// only as much of it as can be seen.
Frame* missing_asset_cross(XYPair size) {
  if (size.x <= 0 || size.y <= 0) return nullptr;
  return frame_new(size.x, size.y, 1, false, false, false, true);
}
bool is_missing_asset_cross(const Frame* f) { return !f->image && !f->surf; }

// The part of the w by h cross in UI colour 3 whose top-left pixel is
// (left, top), as a Frame of the given size.
Frame* cross_part(std::int32_t w, std::int32_t h, std::int32_t left, std::int32_t top, XYPair size) {
  Frame* f = frame_new(size.x, size.y, 1, true);
  if (!f) return nullptr;
  // Drawing into the new Frame makes it the thread's clip Frame; the page
  // being drawn keeps its own clip.
  const ClipState saved = get_cliprect();
  const std::int32_t c = uilook_at(3);
  DRAWLINE(f, -left, -top, w - 1 - left, h - 1 - top, c);
  DRAWLINE(f, w - 1 - left, -top, -left, h - 1 - top, c);
  get_cliprect() = saved;
  return f;
}

// A cross of up to this many pixels is made whole when first drawn and
// kept; a larger one is made afresh each time, only the part on the page.
constexpr std::int64_t kKeptCrossPixels = std::int64_t{1} << 20;
// More than this many pixels of a cross are never made at once: turned,
// zoomed or dissolved, a cross is drawn whole, and a larger one not at all.
constexpr std::int64_t kWholeCrossPixels = std::int64_t{1} << 24;

// The cross of the missing asset as a plain draw shows it, flipped; false
// when the draw must see the whole picture.
bool draw_cross_part(const Frame* cross, const SpriteSliceData* dat, std::int32_t page, XYPair pos) {
  if (dat->rotate != 0 || dat->zoom != 1.0f || dat->drawopts.scale != 1) return false;
  VisiblePart seen;
  if (!visible_part(graphics_hooks().page_frame(page), pos.x, pos.y, cross->w, cross->h, seen)) return true;
  // A flipped picture's part comes from the mirrored part of the cross.
  const std::int32_t left = dat->flipx ? cross->w - seen.origin.x - seen.size.x : seen.origin.x;
  const std::int32_t top = dat->flipy ? cross->h - seen.origin.y - seen.size.y : seen.origin.y;
  FramePtr part(cross_part(cross->w, cross->h, left, top, seen.size));
  if (!part) return true;
  if (dat->flipx) FRAME_FLIP_HORIZ(part.get());
  if (dat->flipy) FRAME_FLIP_VERT(part.get());
  frame_draw_page(part.get(), dat->img.pal, seen.at.x, seen.at.y, dat->trans != 0, page, dat->drawopts);
  return true;
}

std::int32_t dissolve_length(const Slice* sl, const SpriteSliceData* dat) {
  if (dat->d_time != -1) return dat->d_time;
  return std::int32_t(std::nearbyint((double(sl->Size.x) + sl->Size.y) / 10.0));
}

}  // namespace

void set_sprite_slice_hooks(const SpriteSliceHooks& hooks) {
  SpriteSliceHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &SpriteSliceHooks::sprite_type_paletted,
                       &SpriteSliceHooks::sprite_type_highest_set, &SpriteSliceHooks::find_asset_file);
  g_hooks = h;
}
const SpriteSliceHooks& sprite_slice_hooks() { return g_hooks; }
void reset_sprite_slice_hooks() { g_hooks = kDefaultHooks; }

bool sprite_type_paletted(std::int32_t type) { return in_table(type) && g_hooks.sprite_type_paletted(type); }

std::int32_t sprite_type_highest_set(std::int32_t type) {
  if (type < 0 || type > kLastSpriteType) return -1;
  return g_hooks.sprite_type_highest_set(type);
}

void unload_sprite_and_palette(SpritePalettePair& img) {
  frame_unload(&img.sprite);
  palette16_unload(&img.pal);
}

void LoadSpriteSliceImage(Slice* sl, bool warn_if_missing) {
  if (!sl) return;
  SpriteSliceData* dat = sprite_record(sl);
  if (!dat) return;
  if (Frame* img = dat->img.sprite) {
    if (dat->scaled) {
      if (differs_from_slice(sl, img)) dat->loaded = 0;
    } else {
      size_from_image(sl, img);
    }
  }
  if (dat->loaded) return;
  if (dat->spritetype == -1) {
    LOADASSETSPRITE(sl, warn_if_missing);
  } else {
    load_sprite_and_pal(&dat->img.sprite, dat->spritetype, dat->record, &dat->img.pal, dat->pal);
  }
  dat->loaded = -1;
  Frame* img = dat->img.sprite;
  if (!img) return;
  if (!dat->scaled) {
    size_from_image(sl, img);
  } else if (differs_from_slice(sl, img)) {
    // The stretched copy carries its own colours.
    Frame* stretched = frame_scale(img, sl->Size.x, sl->Size.y, master(), dat->img.pal);
    frame_assign(&dat->img.sprite, stretched);
    palette16_unload(&dat->img.pal);
  }
}

void LOADASSETSPRITE(Slice* sl, bool warn_if_missing) {
  if (!sl) return debug_at_errlvl(ErrorLevel::BugScreen, "LOADASSETSPRITE: null ptr");
  SpriteSliceData* dat = sprite_record(sl);
  if (!dat) return;
  unload_sprite_and_palette(dat->img);
  dat->record = 0;
  dat->frame = 0;
  dat->pal = -1;
  dat->paletted = 0;
  dat->loaded = -1;
  const std::string file = g_hooks.find_asset_file(dat->assetfile, warn_if_missing);
  if (!file.empty()) {
    dat->img.sprite = dat->load_asset_as_32bit ? image_import_as_frame_32bit(file)
                                               : image_import_as_frame(file, master(), true, -1);
  }
  if (dat->img.sprite) {
    if (!dat->scaled) size_from_image(sl, dat->img.sprite);
    return;
  }
  if (warn_if_missing && !dat->assetfile.empty()) {
    debug_at_errlvl(ErrorLevel::LogAndPopup,
                    std::string("Data file ") + (file.empty() ? "missing" : "corrupt") + ":\ndata/" +
                        dat->assetfile +
                        "\nThe MAVERLIN apparently isn't installed properly. Try reinstalling, or report this error.");
  }
  dat->img.sprite = missing_asset_cross(sl->Size);
}

void SETSPRITETOASSET(Slice* sl, const std::string& path, bool warn_if_missing) {
  if (!sl) return debug_at_errlvl(ErrorLevel::BugScreen, "SETSPRITETOASSET: null ptr");
  SpriteSliceData* dat = sprite_record(sl);
  if (!dat) return;
  // path may be the slice's own assetfile.
  const std::string asset = path;
  release_image(dat);
  dat->spritetype = -1;
  dat->assetfile = asset;
  LoadSpriteSliceImage(sl, warn_if_missing);
}

void SetSpriteToFrame(Slice* sl, Frame* frames, Palette16* pal, std::int32_t palnum) {
  if (!sl) return debug("SetSpriteToFrame null ptr");
  SpriteSliceData* dat = sprite_record(sl);
  if (!dat) return;
  if (palnum == -1) {
    report_engine_bug("SetSpriteToFrame: a default palette can't be used");
    palnum = 0;
  }
  release_image(dat);
  dat->assetfile.clear();
  dat->spritetype = -1;
  dat->img.sprite = frames;
  dat->record = -1;
  dat->frame = 0;
  if (pal) {
    dat->paletted = -1;
    dat->img.pal = pal;
  } else if (palnum == -2) {
    dat->paletted = 0;
  } else {
    dat->paletted = -1;
    dat->img.pal = palette16_load(palnum, -2, 0, true);
  }
  dat->pal = palnum;
  if (frames) {
    sl->Size = {frames->w, frames->h};
    dat->loaded = -1;
  }
}

void SpriteSliceUpdate(Slice* sl) {
  if (!sl || !sl->SliceData || sl->SliceType != slSprite) return debug("SpriteSliceUpdate: invalid ptr");
  SpriteSliceData* dat = sprite_data(sl);
  // A type without an entry in the table keeps what it had.
  if (in_table(dat->spritetype)) dat->paletted = sprite_type_paletted(dat->spritetype) ? -1 : 0;
  if (dat->spritetype != -1) {
    const std::int32_t highest = sprite_type_highest_set(dat->spritetype);
    if (in_table(dat->spritetype)) dat->record = std::min(dat->record, highest);
    dat->loaded = 0;
    LoadSpriteSliceImage(sl, false);
    // Nothing to cap against without an image.
    const std::int32_t frames = SpriteSliceNumFrames(sl);
    if (frames > 0) dat->frame = std::min(dat->frame, frames - 1);
    return;
  }
  SETSPRITETOASSET(sl, dat->assetfile, false);
  if (dat->load_asset_as_32bit || dat->scaled) {
    dat->trans = 0;
    dat->dissolving = 0;
    dat->flipx = 0;
    dat->flipy = 0;
  }
}

std::int32_t SpriteSliceNumFrames(Slice* sl) {
  if (!sl || !sl->SliceData) {
    debug("SpriteSliceNumFrames: invalid ptr");
    return 0;
  }
  if (sl->SliceType != slSprite) {
    ReportSliceTypeError(sl, slSprite);
    return 0;
  }
  SpriteSliceData* dat = sprite_data(sl);
  if (!dat->loaded) LoadSpriteSliceImage(sl, false);
  return dat->img.sprite ? dat->img.sprite->arraylen : 0;
}

void DissolveSpriteSlice(Slice* sl, std::int32_t type, std::int32_t time, std::int32_t start_tick,
                         std::int32_t backwards, std::int32_t autoadvance) {
  if (!sl) return debug("DissolveSpriteSlice null ptr");
  if (sl->SliceType != slSprite || !sl->SliceData) return ReportSliceTypeError(sl, slSprite);
  SpriteSliceData* dat = sprite_data(sl);
  dat->dissolving = -1;
  dat->d_type = std::clamp(type, 0, 17);
  dat->d_time = time;
  const std::int64_t last = std::max<std::int64_t>(std::int64_t{time} + 1, 0);
  dat->d_tick = std::int32_t(std::clamp<std::int64_t>(start_tick, -1, last));
  dat->d_back = backwards ? -1 : 0;
  dat->d_auto = autoadvance ? -1 : 0;
}

void CancelSpriteSliceDissolve(Slice* sl) {
  if (!sl) return debug("CancelSpriteSliceDissolve null ptr");
  if (sl->SliceType != slSprite || !sl->SliceData) return ReportSliceTypeError(sl, slSprite);
  SpriteSliceData* dat = sprite_data(sl);
  dat->dissolving = 0;
  dat->d_auto = 0;
}

bool SpriteSliceIsDissolving(Slice* sl, bool only_auto) {
  if (!sl) {
    debug("SpriteSliceIsDissolving null ptr");
    return false;
  }
  if (sl->SliceType != slSprite || !sl->SliceData) return false;
  const SpriteSliceData* dat = sprite_data(sl);
  return dat->dissolving && (!only_auto || dat->d_auto);
}

void draw_sprite_slice_image(Slice* sl, std::int32_t page, XYPair pos) {
  if (!sl) return;
  SpriteSliceData* dat = sprite_record(sl);
  if (!dat || !dat->img.sprite) return;
  Frame* spr = &dat->img.sprite[std::clamp(dat->frame, 0, dat->img.sprite->arraylen - 1)];
  const bool trans = dat->trans != 0;
  const std::int32_t length = dat->dissolving ? dissolve_length(sl, dat) : 0;
  FramePtr whole, flipped, turned;
  if (is_missing_asset_cross(spr)) {
    const std::int64_t pixels = std::int64_t{spr->w} * spr->h;
    if (pixels <= kKeptCrossPixels) {
      // Small enough to keep: made whole once, then drawn like any image.
      Frame* made = cross_part(spr->w, spr->h, 0, 0, {spr->w, spr->h});
      if (!made) return;
      frame_assign(&dat->img.sprite, made);
      spr = made;
    } else {
      if (length < 1 && draw_cross_part(spr, dat, page, pos)) return;
      if (pixels > kWholeCrossPixels) return;
      whole.reset(cross_part(spr->w, spr->h, 0, 0, {spr->w, spr->h}));
      if (!whole) return;
      spr = whole.get();
    }
  }
  if (!spr->image) {
    dat->flipx = dat->flipy = dat->dissolving = 0;
  } else if (dat->flipx || dat->flipy) {
    flipped.reset(FRAME_DUPLICATE(spr));
    if (!flipped) return;
    if (dat->flipx) FRAME_FLIP_HORIZ(flipped.get());
    if (dat->flipy) FRAME_FLIP_VERT(flipped.get());
    spr = flipped.get();
  }
  if (dat->rotate != 0 || dat->zoom != 1.0f) {
    turned.reset(FRAME_ROTOZOOM(spr, dat->img.pal, -double(dat->rotate), dat->zoom, dat->zoom, dat->rz_smooth));
    if (!turned) return;
    spr = turned.get();
  }
  if (length < 1) {
    frame_draw_page(spr, dat->img.pal, pos.x, pos.y, trans, page, dat->drawopts);
    return;
  }
  // A document's time and tick may lie at the ends of the range.
  constexpr std::int64_t kMaxTick = std::numeric_limits<std::int32_t>::max();
  const auto tick =
      std::int32_t(std::min(dat->d_back ? std::int64_t{length} - dat->d_tick : std::int64_t{dat->d_tick}, kMaxTick));
  frame_draw_with_effects(spr, dat->img.pal, pos.x, pos.y, trans, graphics_hooks().page_frame(page), dat->drawopts,
                          length, tick, dat->d_type);
  if (dat->d_auto) {
    const std::int64_t next = std::int64_t{dat->d_tick} + 1;
    dat->d_tick = std::int32_t(std::min(next, kMaxTick));
    if (next > length) dat->dissolving = dat->d_auto = 0;
  }
}
