// The backdrop slice: the text box's or script's picture (general word 58)
// over the map's (word 50), its transparency asked of the text boxes' seam.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/fb_screen.h"
#include "game/game_screen.h"
#include "game/state/backdrop.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "slices/slice.h"
#include "slices/slice_types.h"

namespace {

using fbscreen::FbScreen;

bool g_box_asks_trans = false;

class Backdrop : public FbScreen {
 protected:
  void SetUp() override {
    FbScreen::SetUp();
    game_slice_tree_setup();
    WorldSeams seams = world_seams();
    // The lambda reads the flag on every call, so each row can change the answer without setting
    // the seams again.
    seams.textbox_backdrop_trans = [] { return g_box_asks_trans; };
    set_world_seams(seams);
  }
  void TearDown() override {
    reset_world_seams();
    FbScreen::TearDown();
  }
};

TEST_F(Backdrop, TheScriptsPictureWinsAndOnlyItTakesTheTextBoxesTransparency) {
  Slice* sl = game_slices().Backdrop;
  ASSERT_NE(sl, nullptr);
  // A positive word 58 wins over word 50, and records are one below the word: 3 shows record 2, 6
  // shows record 5. Zero or a negative number means no picture, so -4 falls back to the map's and
  // -2 hides the slice.
  const struct {
    std::int32_t word58, word50;
    bool box_trans;
    bool shown;
    std::int32_t record;
    bool trans;
  } cases[] = {
      {0, 0, true, false, 0, false}, {3, 0, false, true, 2, false}, {3, 0, true, true, 2, true},
      {3, 6, true, true, 2, true},   {0, 6, true, true, 5, false},  {0, 6, false, true, 5, false},
      {-4, 6, true, true, 5, false}, {0, -2, true, false, 0, false},
  };
  for (const auto& c : cases) {
    gen()[58] = c.word58;
    gen()[50] = c.word50;
    g_box_asks_trans = c.box_trans;
    // Starts as the opposite of the expected state, so an update that leaves visibility alone
    // fails.
    sl->Visible = c.shown ? 0 : -1;
    sink.clear();
    update_backdrop_slice();
    const SpriteSliceData* dat = GetSpriteSliceData(sl);
    EXPECT_EQ(sl->Visible != 0, c.shown) << c.word58 << " " << c.word50;
    // A hidden slice's picture data isn't part of what is checked.
    if (!c.shown) continue;
    EXPECT_EQ(dat->spritetype, 9);
    EXPECT_EQ(dat->record, c.record) << c.word58 << " " << c.word50;
    EXPECT_EQ(dat->trans != 0, c.trans) << c.word58 << " " << c.word50 << " " << c.box_trans;
    // A backdrop has no palette of its own to ask for.
    EXPECT_EQ(dat->pal, -1);
    // The sink was cleared just before the update, so any message here comes from this row.
    EXPECT_TRUE(sink.empty()) << sink.texts().front();
  }
}

}  // namespace
