// Random slice trees of every type saved, loaded and saved again: the two
// saves must be the same node tree and the same RELD bytes, which is what
// the slice editor's change detection relies on.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/paths.h"
#include "graphics/gfx_test_util.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritetypes.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "slices/persist_test_util.h"
#include "slices/slice.h"
#include "slices/slice_persist.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

using RandomTrees = persisttest::PersistTest;

// Builds a random tree from a seed. Every draw comes from the one generator, so adding or removing
// a draw changes all that follows it for that seed.
class Maker {
 public:
  explicit Maker(std::uint32_t seed) : rng_(seed) {}

  // Each slice above the lowest level gets 0 to 3 children, so tree(3) makes between 1 and 1 + 3 +
  // 9 + 27 = 40 slices. The caller owns the root, and deleting it is the test's job.
  Slice* tree(int depth) {
    Slice* sl = random_slice();
    if (depth > 0) {
      for (int n = below(4); n > 0; --n) SetSliceParent(tree(depth - 1), sl);
    }
    return sl;
  }

 private:
  // Gives 0 to n - 1; n must be positive, as it is the divisor. Some calls below pass several
  // draws as arguments of one function, and C++ leaves their order open, so a seed need not give
  // the same tree under another compiler.
  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  // Mostly small values and zero, sometimes the edges of the 32-bit range.
  std::int32_t value() {
    switch (below(6)) {
      case 0: return 0;
      case 1: return below(2) ? INT32_MIN : INT32_MAX;
      case 2: return -1;
      default: return below(200) - 100;
    }
  }
  std::int32_t flag() { return below(2) ? -1 : 0; }

  void common(Slice* sl) {
    std::int32_t* fields[] = {&sl->Lookup,     &sl->Pos.x,      &sl->Pos.y,       &sl->Size.x,        &sl->Size.y,
                              &sl->VelX,       &sl->VelY,       &sl->VelTicksX,   &sl->VelTicksY,     &sl->TargX,
                              &sl->TargY,      &sl->TargTicks,  &sl->AlignHoriz,  &sl->AlignVert,     &sl->AnchorHoriz,
                              &sl->AnchorVert, &sl->ClampHoriz, &sl->ClampVert,   &sl->PaddingTop,    &sl->PaddingLeft,
                              &sl->PaddingRight, &sl->PaddingBottom, &sl->CoverChildren, &sl->FillMode, &sl->Sort,
                              &sl->AutoSort,   &sl->Extra[0],   &sl->Extra[1],    &sl->Extra[2]};
    // About a third of these fields are changed and the others keep what NewSliceByType gave them,
    // so default and changed values mix within a slice.
    for (std::int32_t* f : fields) {
      if (below(3) == 0) *f = value();
    }
    for (std::int32_t* f : {&sl->Visible, &sl->EditorHideChildren, &sl->Paused, &sl->Clip, &sl->Fill}) *f = flag();
  }

  Slice* random_slice() {
    std::int32_t type = slSpecial + below(slLine);
    Slice* sl = NewSliceByType(type, nullptr, 0);
    // This has to come before the part for the type: a sprite takes its size from its image at the
    // end of sprite(), and a random size written after that would not be the one a loaded sprite
    // gets.
    common(sl);
    switch (type) {
      case slRectangle:
        ChangeRectangleSlice(sl, below(3) ? -2 : below(15), value(), value(), below(5) - 2, below(4), below(100) + 1,
                             below(3) ? -3 : below(10));
        if (below(2)) GetRectangleSliceData(sl)->fz_zoom = below(4);
        GetRectangleSliceData(sl)->fz_stationary = flag();
        break;
      case slLine: GetLineSliceData(sl)->col = value(); break;
      case slEllipse: ChangeEllipseSlice(sl, value(), value()); break;
      case slGrid: ChangeGridSlice(sl, below(9) + 1, below(9) + 1, flag()); break;
      case slScroll: ChangeScrollSlice(sl, below(15), below(3)); break;
      case slSelect: ChangeSelectSlice(sl, below(5), below(5)); break;
      case slPanel: ChangePanelSlice(sl, flag(), below(2), below(50), below(101) / 100.0, below(9)); break;
      case slLayout: {
        LayoutSliceData& d = *GetLayoutSliceData(sl);
        d.dir0 = below(4);
        // Gives dir1 the opposite parity to dir0, so the two never coincide: a dir0 of 3 gives 0
        // or 2, and a dir0 of 2 gives 1 or 3.
        d.dir1 = (d.dir0 & 1) ^ 1 ^ (below(2) ? 2 : 0);
        for (std::int32_t* f : {&d.padding0, &d.padding1, &d.min_breadth, &d.row_align, &d.cell_align}) {
          *f = below(2) ? below(9) : 0;
        }
        for (std::int32_t* f : {&d.skip_hidden, &d.justified, &d.last_row_justified}) *f = flag();
        break;
      }
      case slText: {
        // These cover the empty string, a line break, markup characters and bytes above 127, all
        // of which must survive both saves.
        static const char* const texts[] = {"", "Hello", "two\nlines", "${ITEM} x ${NUM}", "\xe9t\xe9"};
        ChangeTextSlice(sl, texts[below(5)], value(), flag(), flag(), value());
        break;
      }
      case slSprite: sprite(sl); break;
      default: break;
    }
    return sl;
  }

  void sprite(Slice* sl) {
    SpriteSliceData& d = *GetSpriteSliceData(sl);
    if (below(4) == 0) {
      d.spritetype = -1;
      d.assetfile = below(2) ? "faces/hero.png" : "missing.bmp";
      d.load_asset_as_32bit = flag();
    } else {
      d.spritetype = below(11);
      d.record = below(30);
      d.frame = below(4);
    }
    // Taken from the table and not drawn at random, so that the flag agrees with the type when the
    // sprite is loaded again.
    d.paletted = persisttest::table_paletted(d.spritetype) ? -1 : 0;
    d.pal = below(20) - 1;
    for (std::int32_t* f : {&d.flipx, &d.flipy, &d.scaled, &d.trans, &d.dissolving, &d.d_back, &d.d_auto}) {
      *f = flag();
    }
    d.d_type = below(18);
    d.d_time = below(20) - 1;
    // Keeps the tick between -1 and d_time + 1, the range DissolveSpriteSlice clamps to. With a
    // d_time of 5 this is below(8) - 1, so -1 to 6; with -1 it is below(2) - 1, so -1 or 0.
    d.d_tick = below(std::max(d.d_time + 2, 1) + 1) - 1;
    d.drawopts.with_blending = below(2) != 0;
    d.drawopts.blend_mode = below(3);
    d.drawopts.opacity = below(2) ? 1.0f : static_cast<float>(below(100)) / 100.0f;
    // Sized from its image, as a draw leaves a sprite and as loading does.
    LoadSpriteSliceImage(sl, false);
  }

  std::mt19937 rng_;
};

TEST_F(RandomTrees, SaveLoadSaveGivesTheSameNodesAndTheSameBytes) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    Maker maker(seed);
    Slice* original = maker.tree(3);
    persisttest::Doc first;
    SliceSaveToNode(original, first.root, true);
    const std::string file1 = program_.file("first.reld");
    const std::string file2 = program_.file("second.reld");
    SliceSaveToFile(original, file1);

    Slice* loaded = NewSlice(nullptr);
    SliceLoadFromNode(loaded, first.root);
    persisttest::Doc second;
    SliceSaveToNode(loaded, second.root, true);
    // The nodes are compared before the bytes, so a difference in content stops the test here,
    // with the seed and the messages, before the files are looked at.
    ASSERT_TRUE(EXT::CompareNodes(first.root, second.root, true, true))
        << "seed " << seed << testing::PrintToString(persisttest::own_messages(sink_));
    SliceSaveToFile(loaded, file2);
    ASSERT_EQ(testkit::read_file(file1), testkit::read_file(file2)) << "seed " << seed;

    // The file form loads to the same tree as the node form.
    Slice* from_file = NewSlice(nullptr);
    SliceLoadFromFile(from_file, file1);
    persisttest::Doc third;
    SliceSaveToNode(from_file, third.root, true);
    ASSERT_TRUE(EXT::CompareNodes(first.root, third.root, true, true)) << "seed " << seed;
    DeleteSlice(original);
    DeleteSlice(loaded);
    DeleteSlice(from_file);
  }
  // Every state made is one the node form can hold: the node form reports
  // nothing (the sprite loader says what it makes of odd sizes).
  for (const std::string& text : persisttest::own_messages(sink_)) {
    // The search text leaves out the first letter so that it matches both "Slice" and "slice".
    EXPECT_EQ(text.find("lice"), std::string::npos) << text;
  }
}

}  // namespace
