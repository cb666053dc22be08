// Graphics (rgfx) documents on arbitrary bytes. A document that passes the
// opening checks is counted for every sprite type, and each of its first
// sets of the hero, enemy and walkabout types is read: every animation
// operation read is one of the six, and the set stored into a new document
// and read back has the same frames, default palette and animations. The
// document's default animations are read as well.
#include <cstdint>

#include "fuzz_files.h"
#include "gamedata/spritesets.h"
#include "graphics/draw/frame.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spriteset.h"
#include "graphics/sprites/spritetypes.h"
#include "storage/reload.h"

namespace {

using fuzzfiles::check;

bool same_animations(const SPRITESET* a, const SPRITESET* b) {
  if (a->animations.size() != b->animations.size()) return false;
  for (std::size_t i = 0; i < a->animations.size(); i++) {
    const Animation& x = a->animations[i];
    const Animation& y = b->animations[i];
    if (x.name != y.name || x.variant != y.variant || x.ops.size() != y.ops.size()) return false;
    for (std::size_t k = 0; k < x.ops.size(); k++)
      if (x.ops[k].type != y.ops[k].type || x.ops[k].arg1 != y.ops[k].arg1 || x.ops[k].arg2 != y.ops[k].arg2)
        return false;
  }
  return true;
}

void check_ops(const SPRITESET* set) {
  for (const Animation& a : set->animations)
    for (const AnimationOp& op : a.ops) check(op.type >= 0 && op.type <= animOpLAST);
}

void check_set(RELOAD::ReloadDocument* doc, std::int32_t type, std::int32_t number) {
  FramePtr frames(load_spriteset_from_rgfx(doc, type, number, false));
  if (!frames) return;
  SPRITESET* set = frames->sprset;
  check(set != nullptr && set->frames == frames.get());
  check_ops(set);
  if (set->global) check_ops(set->global);
  RELOAD::DocPtr copy(create_rgfx_document());
  store_spriteset_in_rgfx(copy.get(), frames.get(), 4, 0, -1);
  FramePtr back(load_spriteset_from_rgfx(copy.get(), 4, 0, false));
  check(back && back->arraylen == frames->arraylen && back->w == frames->w && back->h == frames->h);
  // A negative palette other than -1 is not stored: it means none.
  check(back->defpal == (frames->defpal >= 0 ? frames->defpal : -1));
  check(same_animations(set, back->sprset));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    init_sprite_type_table();
    install_sprite_cache_hooks();
    return true;
  }();
  check(ready);
  const fuzzfiles::Folder& folder = fuzzfiles::folder();
  std::string path = folder.file("enemies.rgfx");
  folder.write(path, data, size);
  RELOAD::DocPtr doc(load_rgfx_document(path, true, size % 2 ? 1 : 0));
  if (!doc) return 0;
  for (std::int32_t type = 0; type <= kSpriteTypeLast; type++) check(rgfx_spriteset_count(doc.get(), type) >= 0);
  for (std::int32_t type : {0, 1, 2, 3, 4, 10})
    for (std::int32_t number = 0; number < 4; number++) check_set(doc.get(), type, number);
  if (SPRITESET* global = load_rgfx_global_animations(doc.get())) {
    check_ops(global);
    spriteset_unload(&global);
  }
  return 0;
}
