// The sprite keys of the slice node form. Sprite type -1 names an image file
// of the engine's data folder by a path that comes from the document, so
// that path is held to the asset folder before anything is loaded from it.
#include <algorithm>

#include "core/debuglog.h"
#include "core/hooks.h"
#include "core/messages.h"
#include "core/paths.h"
#include "gamedata/datapaths.h"
#include "slices/slice_persist.h"
#include "slices/slice_types.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

std::int32_t not_paletted(std::int32_t) { return 0; }
const SlicePersistHooks kDefaultHooks{not_paletted};
SlicePersistHooks g_hooks = kDefaultHooks;

// The last sprite type loading knows; the type table goes two further.
constexpr std::int32_t kLastLoadableSpriteType = 10;
constexpr std::int32_t kLastTableSpriteType = 12;
constexpr std::int32_t kLastDissolveType = 17;

SpriteSliceData* sprite_record(Slice* sl, ReloadNode* node, const char* name) {
  auto* d = sl && node ? static_cast<SpriteSliceData*>(sl->SliceData) : nullptr;
  if (!d) debug(std::string(name) + " null ptr");
  return d;
}

void save_if_set(ReloadNode* node, const char* key, std::int32_t value) {
  if (value != 0) SaveProp(node, key, value);
}

// A document's asset path is relative to the asset folder and stays in it:
// no absolute path, no "..", no link that leads out.
bool asset_path_allowed(const std::string& path) {
  std::string p = normalize_slashes(path);
  if (p.empty() || is_absolute_path(p) || !path_root_part(p).empty()) return false;
  for (std::size_t start = 0; start <= p.size();) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    if (p.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  std::string folder = asset_data_dir();
  if (folder.empty()) return false;
  std::string base = canonical_path(folder);
  return path_is_inside(canonical_path(add_trailing_slash(folder) + p), base);
}

// The image of a type -1 slice comes from its asset, as setting the asset
// does; a missing file shows the placeholder without a notification. A
// refused path is kept as text, so the slice saves as it was read, but no
// file is looked for under it.
void show_asset(Slice* sl, SpriteSliceData* d, const std::string& path, bool allowed) {
  unload_sprite_and_palette(d->img);
  d->spritetype = -1;
  d->assetfile = path;
  d->loaded = allowed ? 0 : -1;
  if (allowed) LoadSpriteSliceImage(sl, false);
}

}  // namespace

void set_slice_persist_hooks(const SlicePersistHooks& hooks) {
  SlicePersistHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &SlicePersistHooks::sprite_type_paletted);
  g_hooks = h;
}
void reset_slice_persist_state() { g_hooks = kDefaultHooks; }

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
  d->spritetype = LoadProp(node, "sprtype", 0);
  if (d->spritetype < -1 || d->spritetype > kLastLoadableSpriteType) {
    report_at_errlvl("LoadSpriteSlice: Unknown type " + std::to_string(d->spritetype), ErrorLevel::ErrorScreen);
  }
  d->record = LoadProp(node, "rec", 0);
  // A type the table does not have is taken as unpaletted.
  bool in_table = d->spritetype >= -1 && d->spritetype <= kLastTableSpriteType;
  d->paletted = in_table && g_hooks.sprite_type_paletted(d->spritetype) ? -1 : 0;
  d->pal = LoadProp(node, "pal", -1);
  d->frame = LoadProp(node, "frame", 0);
  d->flipx = LoadProp(node, "fliph", 0);
  d->flipy = LoadProp(node, "flipv", 0);
  d->trans = LoadPropBool(node, "trans", -1);
  d->scaled = LoadPropBool(node, "scaled", 0);
  d->dissolving = LoadPropBool(node, "dissolving", 0);
  d->d_type = std::clamp(LoadProp(node, "d_type", 0), 0, kLastDissolveType);
  d->d_time = LoadProp(node, "d_time", 0);
  std::int64_t tick_limit = std::max<std::int64_t>(std::int64_t{d->d_time} + 1, 0);
  d->d_tick = static_cast<std::int32_t>(std::clamp<std::int64_t>(LoadProp(node, "d_tick", 0), -1, tick_limit));
  d->d_back = LoadPropBool(node, "d_back", 0);
  d->d_auto = LoadPropBool(node, "d_auto", 0);
  d->drawopts.with_blending = LoadProp(node, "blend", 0) != 0;
  d->drawopts.blend_mode = std::clamp(LoadProp(node, "blend_mode", 0), 0, 2);
  // NaN fails both bounds; it is taken as fully opaque.
  double opacity = LoadPropFloat(node, "opacity", 1.0);
  d->drawopts.opacity = opacity >= 0.0 ? static_cast<float>(std::min(opacity, 1.0)) : opacity < 0.0 ? 0.0f : 1.0f;
  if (d->spritetype != -1) {
    d->loaded = 0;
    LoadSpriteSliceImage(sl, false);
    return;
  }
  d->load_asset_as_32bit = LoadPropBool(node, "32bit_asset", 0);
  std::string asset = LoadPropStr(node, "asset", "");
  bool allowed = asset.empty() || asset_path_allowed(asset);
  if (!allowed) debug_at_errlvl(ErrorLevel::ErrorLine, "LoadSpriteSlice: asset path refused: " + asset);
  show_asset(sl, d, asset, allowed);
}
