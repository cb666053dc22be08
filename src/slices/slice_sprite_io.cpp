// The sprite keys of the slice node form. Sprite type -1 names an image file
// of the engine's asset folder; the sprite slices' asset lookup never leaves
// that folder, so a path from a document reaches no other file.
#include <algorithm>

#include "core/debuglog.h"
#include "core/messages.h"
#include "slices/slice_persist.h"
#include "slices/slice_persist_private.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// The last sprite type loading knows; the type table goes two further.
constexpr std::int32_t kLastLoadableSpriteType = 10;
constexpr std::int32_t kLastDissolveType = 17;

SpriteSliceData* sprite_record(Slice* sl, ReloadNode* node, const char* name) {
  auto* d = sl && node ? static_cast<SpriteSliceData*>(sl->SliceData) : nullptr;
  if (!d) debug(std::string(name) + " null ptr");
  return d;
}

void save_if_set(ReloadNode* node, const char* key, std::int32_t value) {
  if (value != 0) SaveProp(node, key, value);
}

}  // namespace

void SaveSpriteSlice(Slice* sl, ReloadNode* node) {
  auto* d = sprite_record(sl, node, "SaveSpriteSlice");
  if (!d) return;
  SaveProp(node, "sprtype", d->spritetype);
  if (d->spritetype == -1) {
    if (d->assetfile.empty()) {
      debug_at_errlvl(ErrorLevel::BugScreen, "SaveSpriteSlice: tried to save Frame sprite");
      return;
    }
    SaveProp(node, "asset", d->assetfile);
    save_if_set(node, "32bit_asset", d->load_asset_as_32bit);
  } else {
    SaveProp(node, "rec", d->record);
    if (d->paletted) SaveProp(node, "pal", d->pal);
    save_if_set(node, "frame", d->frame);
  }
  save_if_set(node, "fliph", d->flipx);
  save_if_set(node, "flipv", d->flipy);
  save_if_set(node, "scaled", d->scaled);
  SaveProp(node, "trans", d->trans);
  save_if_set(node, "dissolving", d->dissolving);
  save_if_set(node, "d_type", d->d_type);
  save_if_set(node, "d_time", d->d_time);
  save_if_set(node, "d_tick", d->d_tick);
  save_if_set(node, "d_back", d->d_back);
  save_if_set(node, "d_auto", d->d_auto);
  save_if_set(node, "blend", d->drawopts.with_blending ? -1 : 0);
  save_if_set(node, "blend_mode", d->drawopts.blend_mode);
  if (d->drawopts.opacity < 1.0f) SetChildFloat(node, "opacity", d->drawopts.opacity);
}

void LoadSpriteSlice(Slice* sl, ReloadNode* node) {
  auto* d = sprite_record(sl, node, "LoadSpriteSlice");
  if (!d) return;
  d->spritetype = LoadKey(node, "sprtype", 0);
  if (d->spritetype < -1 || d->spritetype > kLastLoadableSpriteType) {
    report_at_errlvl("LoadSpriteSlice: Unknown type " + std::to_string(d->spritetype), ErrorLevel::ErrorScreen);
  }
  d->record = LoadKey(node, "rec", 0);
  // A type the table does not have is taken as unpaletted.
  d->paletted = sprite_type_paletted(d->spritetype) ? -1 : 0;
  d->pal = LoadKey(node, "pal", -1);
  d->frame = LoadKey(node, "frame", 0);
  d->flipx = LoadKey(node, "fliph", 0);
  d->flipy = LoadKey(node, "flipv", 0);
  d->trans = LoadKeyBool(node, "trans", -1);
  d->scaled = LoadKeyBool(node, "scaled", 0);
  d->dissolving = LoadKeyBool(node, "dissolving", 0);
  d->d_type = std::clamp(LoadKey(node, "d_type", 0), 0, kLastDissolveType);
  d->d_time = LoadKey(node, "d_time", 0);
  std::int64_t tick_limit = std::max<std::int64_t>(std::int64_t{d->d_time} + 1, 0);
  d->d_tick = static_cast<std::int32_t>(std::clamp<std::int64_t>(LoadKey(node, "d_tick", 0), -1, tick_limit));
  d->d_back = LoadKeyBool(node, "d_back", 0);
  d->d_auto = LoadKeyBool(node, "d_auto", 0);
  d->drawopts.with_blending = LoadKey(node, "blend", 0) != 0;
  d->drawopts.blend_mode = std::clamp(LoadKey(node, "blend_mode", 0), 0, 2);
  // NaN fails both bounds; it is taken as fully opaque.
  double opacity = LoadKeyFloat(node, "opacity", 1.0);
  d->drawopts.opacity = opacity >= 0.0 ? static_cast<float>(std::min(opacity, 1.0)) : opacity < 0.0 ? 0.0f : 1.0f;
  if (d->spritetype != -1) {
    d->loaded = 0;
    LoadSpriteSliceImage(sl, false);
    return;
  }
  d->load_asset_as_32bit = LoadKeyBool(node, "32bit_asset", 0);
  // A missing file shows the placeholder, without a notification.
  SETSPRITETOASSET(sl, LoadKeyStr(node, "asset"), false);
}
