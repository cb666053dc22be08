// The sprite-set loaders on arbitrary bytes. As a graphics document: every
// "frameset" node (the root and its children) is read; a set read has one
// Frame per "frame" child, of the size the node gives, and written out and
// read back it gives the same pixels. As a 4-bit file: every pixel is a
// colour 0-15. As an mxs file: always a 320x200 page.
#include <cstdint>
#include <cstring>

#include "fuzz_files.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/surface.h"
#include "graphics/sprites/frameset.h"
#include "graphics/sprites/spritefiles.h"
#include "storage/reload.h"

namespace {

using fuzzfiles::check;

bool same_pixels(const Frame* a, const Frame* b) {
  if (a->w != b->w || a->h != b->h || bool(a->surf) != bool(b->surf)) return false;
  for (std::int32_t y = 0; y < a->h; y++) {
    const void* pa = a->surf ? static_cast<const void*>(a->surf->pixels32() + y * a->surf->pitch)
                             : a->image + y * a->pitch;
    const void* pb = b->surf ? static_cast<const void*>(b->surf->pixels32() + y * b->surf->pitch)
                             : b->image + y * b->pitch;
    if (std::memcmp(pa, pb, std::size_t(a->w) * (a->surf ? 4 : 1)) != 0) return false;
  }
  return true;
}

void check_set(RELOAD::ReloadNode* node) {
  FramePtr set(frameset_from_node(node));
  if (!set) return;
  std::int32_t count = 0;
  for (RELOAD::ReloadNode* ch = RELOAD::FirstChildNode(node, "frame"); ch; ch = RELOAD::NextSiblingNode(ch, "frame"))
    count++;
  check(set->arraylen == count);
  check(set->w == RELOAD::ChildInteger(node, "w") && set->h == RELOAD::ChildInteger(node, "h"));
  RELOAD::DocPtr doc(RELOAD::CreateDocument());
  RELOAD::ReloadNode* root = RELOAD::CREATENODE(doc.get(), "root");
  RELOAD::SETROOTNODE(doc.get(), root);
  RELOAD::ReloadNode* written = frameset_to_node(set.get(), root);
  check(written != nullptr);
  // Ids that were out of order come back in order only where they rose.
  FramePtr back(frameset_from_node(written));
  check(back && back->arraylen == count);
  for (std::int32_t i = 0; i < count; i++)
    if (set.get()[i].frameid > (i ? set.get()[i - 1].frameid : -1)) check(same_pixels(&set.get()[i], &back.get()[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzfiles::Folder& folder = fuzzfiles::folder();
  std::string path = folder.file("sets.rgfx");
  folder.write(path, data, size);
  if (RELOAD::DocPtr doc{RELOAD::LOADDOCUMENT(path, RELOAD::LOAD_WHOLE_TREE | RELOAD::LOAD_MISSING_OK)}) {
    RELOAD::ReloadNode* root = RELOAD::DocumentRoot(doc.get());
    if (RELOAD::NodeName(root) == "frameset") check_set(root);
    for (RELOAD::ReloadNode* ch = RELOAD::FirstChildNode(root, "frameset"); ch;
         ch = RELOAD::NextSiblingNode(ch, "frameset"))
      check_set(ch);
  }
  std::int32_t w = size ? 1 + data[0] % 16 : 1;
  FramePtr sprites(frame_load_4bit(path, 0, 2, w, 2 * w));
  check(sprites != nullptr);
  for (std::int32_t i = 0; i < 2; i++)
    for (std::int32_t p = 0; p < w * 2 * w; p++) check(sprites.get()[i].image[p] < 16);
  FramePtr page(frame_load_mxs(path, size ? data[size - 1] % 2 : 0));
  check(page && page->w == 320 && page->h == 200);
  return 0;
}
