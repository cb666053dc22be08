// libFuzzer target for slice documents: every input is read as a RELD
// document and its root loaded as a slice tree (with handles, as a save
// game does), then saved, loaded and saved again, which must give the same
// node tree. Loaded from the file, where the keys are matched through the
// document's name codes, it must give the same tree as loaded from the
// node. A handle slot outside the range the handle table takes must never
// reach it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/messages.h"
#include "fuzz_files.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritetypes.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_persist.h"
#include "slices/slice_sprite.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

void discard(void*, ErrorLevel, const std::string&) {}

void take_handle(Slice* sl, std::int32_t slot) {
  if (slot < 1 || slot > kMaxLoadedSliceHandle) std::abort();
  // No table holds it: the slots are cleared again before the delete.
  sl->TableSlot = slot;
}

bool paletted(std::int32_t type) {
  if (type < -1 || type > 12) std::abort();
  return type != 9 && type < 11;
}

// Box-border sprites of 16 pieces of 16 by 16, piece n in colour n + 1.
void load_border(Frame** sprite, std::int32_t, std::int32_t, Palette16** pal, std::int32_t) {
  *sprite = frame_new(16, 16, 16, true);
  for (int n = 0; n < 16; n++) frame_clear(&(*sprite)[n], n + 1);
  *pal = nullptr;
}
std::int32_t one_border() { return 1; }

struct Setup {
  int fd = -1;
  std::string input;
  FramePtr page_frame{frame_new(64, 48, 1, true)};
  std::int32_t page = -1;
  Setup() {
    set_message_sink(discard, nullptr);
    init_sprite_type_table();
    install_sprite_cache_hooks();
    SliceHooks h;
    h.set_plotslice_handle = take_handle;
    set_slice_hooks(h);
    SpriteSliceHooks p;
    p.sprite_type_paletted = paletted;
    set_sprite_slice_hooks(p);
    GraphicsHooks g = graphics_hooks();
    g.load_sprite_and_pal = load_border;
    g.highest_box_border = one_border;
    set_graphics_hooks(g);
    std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
    get_default_font(font.data());
    rebuild_fonts(font.data());
    init_slices();
    page = register_page(page_frame.get());
    fd = memfd_create("slice_doc_fuzz", 0);
    if (fd < 0) std::abort();
    input = "/proc/self/fd/" + std::to_string(fd);
  }
  ~Setup() { freepage(page); }
};

Setup& setup() {
  static Setup s;
  return s;
}

// The tree of sl saved into a new document.
DocPtr saved(Slice* sl) {
  DocPtr doc(CreateDocument());
  ReloadNode* root = CREATENODE(doc.get(), "");
  SETROOTNODE(doc.get(), root);
  SliceSaveToNode(sl, root, true);
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup& s = setup();
  // An asset path makes the asset folder "data" in the current folder.
  const fuzzfiles::InCurrentFolder inside;
  if (ftruncate(s.fd, 0) != 0 || pwrite(s.fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  DocPtr doc(LOADDOCUMENT(s.input, LOAD_WHOLE_TREE));
  if (!doc) return 0;
  Slice* first = NewSlice(nullptr);
  // The context a file's load gives, so that both save the same keys.
  first->Context = new SLICECOLLECTIONCONTEXT();
  SliceLoadFromNode(first, DocumentRoot(doc.get()), true);
  DocPtr once = saved(first);
  Slice* from_file = NewSlice(nullptr);
  SliceLoadFromFile(from_file, s.input, true);
  if (!EXT::CompareNodes(DocumentRoot(once.get()), DocumentRoot(saved(from_file).get()), true, false)) std::abort();
  Slice* second = NewSlice(nullptr);
  SliceLoadFromNode(second, DocumentRoot(once.get()), true);
  DocPtr twice = saved(second);
  if (!EXT::CompareNodes(DocumentRoot(once.get()), DocumentRoot(twice.get()), true, false)) std::abort();
  for (int n = 0; n < 2; n++) {
    RefreshSliceTree(first);
    draw_slice_tree(first, s.page);
  }
  for (Slice* sl : {first, from_file, second}) {
    for (Slice* w = sl; w; w = NextSliceInTree(w, sl)) w->TableSlot = 0;
    DeleteSlice(sl);
  }
  return 0;
}
