/*
 * Edits the type-specific data of existing slices and answers a few questions about them. The
 * Change routines, ChangeMapSliceTileset aside, take a reserved "keep" value for their arguments,
 * so a caller can alter one setting and leave the rest alone. Each gets its data through checked()
 * and does nothing when that yields null. Some edits have follow-up work: a rectangle style is
 * copied into colours and border, a map sets the slice's size, text is updated and a sprite is
 * reloaded.
 */
#include <algorithm>
#include <cctype>

#include "core/debuglog.h"
#include "core/messages.h"
#include "graphics/draw/uicolors.h"
#include "graphics/sprites/spritetypes.h"
#include "graphics/tiles/tilemap.h"
#include "slices/slice_types.h"

namespace {

// The static_cast verifies nothing itself, so Data must be the struct that belongs to the type
// passed beside it.
template <typename Data>
Data* checked(Slice* sl, std::int32_t type, const char* name) {
  return static_cast<Data*>(CheckedSliceData(sl, type, name));
}

// Flags are stored as 0 or -1, so 1 and 5 both become -1.
std::int32_t as_bool(std::int32_t v) { return v ? -1 : 0; }

// Detaches the rectangle from its numbered style but keeps the colours and border already copied.
// With style at -1, a later ChangeRectangleSlice won't load the style over values set by hand.
void drop_style(RectangleSliceData* dat) {
  dat->style = -1;
  dat->style_loaded = 0;
}

std::string lowercase(std::string s) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may be;
  // hence the cast to unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// An address to compare with, never to dereference. Null can't play this part, because to
// ChangeMapSlice it means a slice without a map.
TileMap* map_slice_tiles_unchanged() {
  static TileMap* const marker = reinterpret_cast<TileMap*>(std::uintptr_t{1});
  return marker;
}

void UpdateRectangleSliceStyle(RectangleSliceData* dat) {
  if (!dat) return;
  if (dat->style >= 0 && dat->style < kBoxStyleCount) {
    const BoxStyle& box = boxlook()[std::size_t(dat->style)];
    dat->fgcol = box.edgecol;
    dat->bgcol = box.bgcol;
    // The border takes the style's own number; only the two colours come from the box table.
    dat->border = dat->style;
    dat->use_raw_box_border = 0;
  } else {
    debug("bad rect style " + std::to_string(dat->style));
  }
  // Set for a bad style too, so ChangeRectangleSlice doesn't try it again and log it on each call.
  dat->style_loaded = -1;
}

// The style is applied first and single values after it. Style 3 with bgcol 20 copies style 3's
// colours and border, then replaces bgcol with 20 and leaves style at -1. A style below -1 keeps
// the present one.
void ChangeRectangleSlice(Slice* sl, std::int32_t style, std::int32_t bgcol, std::int32_t fgcol, std::int32_t border,
                          std::int32_t translucent, std::int32_t fuzzfactor, std::int32_t raw_box_border) {
  auto* dat = checked<RectangleSliceData>(sl, slRectangle, "ChangeRectangleSlice");
  if (!dat) return;
  if (style >= -1) {
    dat->use_raw_box_border = 0;
    dat->style = style;
    dat->style_loaded = 0;
    if (style != -1) UpdateRectangleSliceStyle(dat);
  } else if (dat->style >= 0 && !dat->style_loaded) {
    // A style set but not yet copied must be loaded before the overrides below; otherwise dropping
    // it would leave the other values stale.
    UpdateRectangleSliceStyle(dat);
  }
  if (bgcol != -999) {
    dat->bgcol = bgcol;
    drop_style(dat);
  }
  if (fgcol != -999) {
    dat->fgcol = fgcol;
    drop_style(dat);
  }
  if (raw_box_border >= 0) {
    dat->use_raw_box_border = -1;
    dat->raw_box_border = raw_box_border;
    drop_style(dat);
  } else if (raw_box_border >= -2 && border < -2) {
    // A raw border of -1 or -2 stands in for an ordinary border the caller didn't give: raw -1
    // with border -3 goes on as border -1.
    border = raw_box_border;
  }
  if (border >= -2) {
    // An ordinary border given together with a raw one wins, as it is handled last and switches
    // the raw one off.
    dat->use_raw_box_border = 0;
    drop_style(dat);
    dat->border = border;
  }
  if (translucent != -1) dat->translucent = translucent;
  if (fuzzfactor > 0) dat->fuzzfactor = fuzzfactor;
}

void ChangeEllipseSlice(Slice* sl, std::int32_t bordercol, std::int32_t fillcol) {
  auto* dat = checked<EllipseSliceData>(sl, slEllipse, "ChangeEllipseSlice");
  if (!dat) return;
  // Only -999 means keep; other negative values are stored as given.
  if (bordercol != -999) dat->bordercol = bordercol;
  if (fillcol != -999) dat->fillcol = fillcol;
}

void ChangeGridSlice(Slice* sl, std::int32_t rows, std::int32_t cols, std::int32_t show) {
  auto* dat = checked<GridSliceData>(sl, slGrid, "ChangeGridSlice");
  if (!dat) return;
  // Zero and negative counts are ignored, so this routine can't leave a grid without rows or
  // columns.
  if (rows > 0) dat->rows = rows;
  if (cols > 0) dat->cols = cols;
  if (show >= -1) dat->show = as_bool(show);
}

void ChangeScrollSlice(Slice* sl, std::int32_t style, std::int32_t check_depth) {
  auto* dat = checked<ScrollSliceData>(sl, slScroll, "ChangeScrollSlice");
  if (!dat) return;
  if (style >= 0) dat->style = style;
  if (check_depth >= 0) dat->check_depth = check_depth;
}

void ChangeSelectSlice(Slice* sl, std::int32_t index, std::int32_t override) {
  auto* dat = checked<SelectSliceData>(sl, slSelect, "ChangeSelectSlice");
  if (!dat) return;
  // -1 is a value that can be stored, so keeping takes -2 or less. The index isn't compared with
  // the number of children here.
  if (index >= -1) dat->index = index;
  if (override >= -1) dat->override = override;
}

void ChangePanelSlice(Slice* sl, std::int32_t vertical, std::int32_t primary, std::int32_t pixels, double percent,
                      std::int32_t padding) {
  auto* dat = checked<PanelSliceData>(sl, slPanel, "ChangePanelSlice");
  if (!dat) return;
  if (vertical != -2) dat->vertical = as_bool(vertical);
  // Stored as 0 or 1: a primary of 5 becomes 1, a negative one keeps the old value.
  if (primary >= 0) dat->primary = std::min(primary, 1);
  if (pixels >= 0) dat->pixels = pixels;
  if (percent != -1.0) dat->percent = percent;
  if (padding >= 0) dat->padding = padding;
}

void ChangeMapSlice(Slice* sl, TileMap* tiles, TileMap* pass, std::int32_t transparent, std::int32_t overlay) {
  auto* dat = checked<MapSliceData>(sl, slMap, "ChangeMapSlice");
  if (!dat) return;
  // pass is taken only along with tiles; with the marker it is ignored.
  if (tiles != map_slice_tiles_unchanged()) {
    dat->tiles = tiles;
    dat->pass = pass;
    // The size follows the map, in pixels: 10 by 8 tiles give 10 * kTileSize by 8 * kTileSize.
    sl->Size = tiles ? XYPair{tiles->width * kTileSize, tiles->height * kTileSize} : XYPair{0, 0};
  }
  if (transparent >= -1) dat->transparent = as_bool(transparent);
  if (overlay >= 0 && overlay <= 2) dat->overlay = overlay;
}

void ChangeMapSliceTileset(Slice* sl, TilesetData* tileset) {
  auto* dat = checked<MapSliceData>(sl, slMap, "ChangeMapSliceTileset");
  if (dat) dat->tileset = tileset;
}

void ChangeTextSlice(Slice* sl, const std::string& s, std::int32_t col, std::int32_t outline, std::int32_t wrap,
                     std::int32_t bgcol) {
  auto* dat = checked<TextSliceData>(sl, slText, "ChangeTextSlice");
  if (!dat) return;
  if (s != kTextSliceUnchanged) dat->s = s;
  if (col != -999) dat->col = col;
  if (outline >= -1) dat->outline = as_bool(outline);
  if (wrap >= -1) dat->wrap = as_bool(wrap);
  if (bgcol != -999) dat->bgcol = bgcol;
  // Runs last so that it sees all the new settings, and runs even when none changed.
  UpdateTextSlice(sl);
}

void ChangeSpriteSlice(Slice* sl, std::int32_t spritetype, std::int32_t record, std::int32_t palette,
                       std::int32_t frame, std::int32_t flipx, std::int32_t flipy, std::int32_t trans) {
  auto* dat = checked<SpriteSliceData>(sl, slSprite, "ChangeSpriteSlice");
  if (!dat) return;
  if (spritetype != -2) {
    if (spritetype < 0) {
      // Returns before any other argument is applied, so a bad type leaves the slice as it was.
      return debug_at_errlvl(ErrorLevel::BugScreen, "Invalid sprite type " + std::to_string(spritetype));
    }
    dat->spritetype = spritetype;
    dat->loaded = 0;
  }
  if (record >= 0) {
    dat->record = record;
    dat->loaded = 0;
  }
  if (palette >= -1) {
    // A refused palette is only reported; the arguments after it still take effect.
    if (dat->paletted) {
      dat->pal = palette;
      dat->loaded = 0;
    } else {
      const SpriteTypeInfo* info = sprite_sizes(dat->spritetype);
      debug_at_errlvl(ErrorLevel::ErrorLine, "Attempt to set a palette (" + std::to_string(palette) +
                                                 ") on an unpaletted " + (info ? info->name : std::string()) +
                                                 " sprite slice");
    }
  }
  if (frame >= 0) dat->frame = frame;
  if (flipx >= -1) dat->flipx = as_bool(flipx);
  if (flipy >= -1) dat->flipy = as_bool(flipy);
  if (trans >= -1) dat->trans = as_bool(trans);
  // Also true for a sprite that wasn't loaded before this call. Frame, flips and trans don't clear
  // the flag, so changing them alone causes no reload.
  if (!dat->loaded) {
    unload_sprite_and_palette(dat->img);
    SpriteSliceUpdate(sl);
  }
}

void ScaleSpriteSlice(Slice* sl, XYPair size) {
  auto* dat = checked<SpriteSliceData>(sl, slSprite, "ScaleSpriteSlice");
  if (!dat) return;
  dat->loaded = 0;
  unload_sprite_and_palette(dat->img);
  // Marks the sprite as scaled, which also makes SliceResizable accept it. The flag and the size
  // are set before the image is loaded again.
  dat->scaled = -1;
  sl->Size = size;
  LoadSpriteSliceImage(sl, false);
}

// Text counts only while it wraps and a sprite only while it is scaled. A map never does, since
// its size comes from its tiles.
bool SliceResizable(Slice* sl) {
  if (!sl) return false;
  switch (sl->SliceType) {
    case slSpecial:
    case slContainer:
    case slRectangle:
    case slGrid:
    case slEllipse:
    case slScroll:
    case slSelect:
    case slPanel:
    case slLayout:
    case slLine: return true;
    case slText: {
      const auto* dat = static_cast<TextSliceData*>(sl->SliceData);
      return dat && dat->wrap;
    }
    case slSprite: {
      const auto* dat = static_cast<SpriteSliceData*>(sl->SliceData);
      return dat && dat->scaled;
    }
    case slMap: return false;
    default:
      report_engine_bug("SliceResizable needs to be updated for type " + std::to_string(sl->SliceType));
      return false;
  }
}

// The result is a bit mask of the free axes, 3 being both. Filling takes an axis away: FillMode 1
// leaves 2, FillMode 2 leaves 1, FillMode 0 leaves none.
std::int32_t SliceResizableAxes(Slice* sl) {
  if (!SliceResizable(sl)) return 0;
  // These types pass SliceResizable but still offer no axis here.
  if (sl->SliceType == slGrid || sl->SliceType == slScroll || sl->SliceType == slPanel) return 0;
  if (!sl->Fill) return 3;
  if (sl->FillMode == 1) return 2;
  if (sl->FillMode == 2) return 1;
  if (sl->FillMode == 0) return 0;
  return 3;  // a fill mode that fills nothing leaves both axes free
}

Slice* FindTextSliceWithText(Slice* sl, const std::string& text) {
  // An empty text is turned away because find would match it in every text slice.
  if (!sl || text.empty()) return nullptr;
  const std::string want = lowercase(text);
  // The walk starts at sl itself and stays in its tree; the first match in that order is returned.
  for (Slice* s = sl; s; s = NextSliceInTree(s, sl)) {
    if (s->SliceType != slText) continue;
    const auto* dat = static_cast<TextSliceData*>(s->SliceData);
    if (dat && lowercase(dat->s).find(want) != std::string::npos) return s;
  }
  return nullptr;
}

void SelectSliceNext(Slice* sl, bool wrap) {
  auto* dat = checked<SelectSliceData>(sl, slSelect, "SelectSliceNext");
  if (!dat) return;
  // Taken wide: the index may have been set to anything.
  if (std::int64_t(dat->index) + 1 >= sl->NumChildren) {
    // With 3 children, index 2 goes to 0 when wrapping and stays at 2 otherwise; a stray index of
    // 9 is also brought back to 2 without wrap.
    dat->index = wrap ? 0 : sl->NumChildren - 1;
  } else {
    dat->index++;
  }
}
