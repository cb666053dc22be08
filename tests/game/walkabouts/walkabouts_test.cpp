// Walkabouts on the fb backend over the in-memory framebuffer: the
// container and its sprite, the contexts' descriptions, the layers for each
// layering word and what they draw on top, the party's and the NPCs'
// per-frame update (positions, frames, visibility, the reserve), the
// shadow under a raised vehicle, map_to_screen, and every message.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/fb_screen.h"
#include "core/numeric.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/walkabouts/walkabout_contexts.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/gfx_test_util.h"
#include "graphics/pages/pages.h"
#include "graphics/sprites/spritecache.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

using fbscreen::FbScreen;
using testkit::Message;

// The sprite type under which the fixture files its sets in the cache. The container test expects
// the same number in a new sprite's spritetype; if the two differed, walkabouts would look for
// their pictures elsewhere.
constexpr std::int32_t kWalkabout = 4;

// Bits 0-15 live in word 101 and later ones in words from 177 up, sixteen to a word: bit 1 is mask
// 2 of word 101, bit 20 is mask 16 of word 177. The other bits of the word are kept. The bit
// number must not be negative.
void set_general_bitset(std::int32_t bit, bool on) {
  const std::int32_t word = bit < 16 ? 101 : 177 + (bit - 16) / 16;
  const std::int32_t mask = 1 << (bit % 16);
  gen()[word] = on ? (gen()[word] | mask) : (gen()[word] & ~mask);
}

// The game's tree with a walkabout layer under the map root, as entering a
// map leaves it, on a 20x15 map; walkabout sets 0-3 in the cache, set n
// of colour 10 + n in each of its 8 frames, frame f marked by colour 40 + f
// in its top-left pixel.
class Walkabouts : public FbScreen {
 protected:
  // The order matters: the tree must exist before the walkabout layer can be hung under its map
  // root, and that layer before rebuild_walkabout_layers can arrange anything in it. The message
  // test calls this again for each row, so it has to work after a TearDown as well as at the
  // start.
  void SetUp() override {
    FbScreen::SetUp();
    dim_gmap(800);
    map_size() = {20, 15};
    game_slice_tree_setup();
    GameSliceTable& t = edit_game_slices();
    t.WalkaboutLayer = NewSliceByType(slContainer, t.MapRoot, lookup::walkabout_layer);
    t.WalkaboutLayer->Fill = -1;
    t.WalkaboutLayer->Protect = -1;
    gen()[30] = 3;
    for (std::int32_t set = 0; set < 4; set++) {
      Frame* frames = frame_new(20, 20, 8, true);
      for (std::int32_t f = 0; f < 8; f++) {
        // The fill comes first because it would wipe the marker pixel. Set 2, frame 4 ends up as
        // colour 12 with a 44 in its corner, so a pixel inside tells which walkabout is on top and
        // the corner tells its frame.
        frame_clear(&frames[f], 10 + set);
        frames[f].image[0] = std::uint8_t(40 + f);
      }
      sprite_cache_add(kWalkabout, set, frames);
      // The fixture gives up its own pointer once the set is filed; the drawing tests go on
      // reading the set from the cache.
      frame_unload(&frames);
    }
    // The layers are arranged by word 16 of the map as it stands now. A test that changes the word
    // and wants the tree to follow must call this again.
    rebuild_walkabout_layers();
    // Whatever setting up logged is dropped, so a test can assert an empty sink or compare the
    // whole message list.
    sink.clear();
  }
  // The walkabouts go before the base class tears down, which also clears the pointers to them in
  // the party, rank and NPC tables.
  void TearDown() override {
    delete_walkabout_slices();
    FbScreen::TearDown();
  }

  // Fills the slot first, since the walkabout is made from the id, name and picture found there.
  // The hero gets no position from this: one that should appear on the map also needs put_rank.
  // Slots 0-3 serve as the active party in these tests and higher ones as the reserve.
  static Slice* add_hero(std::int32_t slot, std::int32_t id, const std::string& name, std::int32_t picture) {
    HeroState& hero = party()[slot];
    hero.id = id;
    hero.name = name;
    hero.walkabout = {picture, -1};
    return create_hero_walkabout(slot);
  }
  // Call it after add_hero, because it copies the slice pointer the slot holds at that moment.
  // Ranks read the trail five points apart: rank 0 uses point 0, rank 1 point 5, rank 2 point 10.
  // The default direction 2 is south.
  static void put_rank(std::int32_t rank, std::int32_t slot, XYPair at, std::int32_t dir = 2) {
    hero_motion()[rank].slot = slot;
    hero_motion()[rank].walkabout = party()[slot].sl;
    TrailPoint& point = cats()[5 * rank];
    point.x = at.x, point.y = at.y, point.dir = dir;
  }
  // NPC definition d of pool 0 shows picture d.
  static Slice* add_npc(std::int32_t index, std::int32_t definition, XYPair at) {
    NPCDefinitionPool& pool = npc_pools()[0];
    // The pool only grows, so definitions added earlier survive whatever order a test adds them
    // in.
    if (pool.size() <= std::size_t(definition)) pool.resize(std::size_t(definition) + 1);
    pool[std::size_t(definition)].fields[npcdPicture] = definition;
    NPCInstance& npc = npc_instances()[std::size_t(index)];
    // Instances store the definition number plus one: definition 4 is stored as 5, and the context
    // turns it back into ID 4.
    npc.id = definition + 1;
    npc.pool = 0;
    npc.x = at.x, npc.y = at.y;
    return create_npc_walkabout(index);
  }
  // Found by lookup code and not as the first child, because a shadow, when there is one, comes
  // before the sprite.
  static Slice* sprite_of(Slice* cont) { return LookupSlice(lookup::walkabout_sprite, cont); }
  static SpriteSliceData& sprite_data(Slice* cont) { return *GetSpriteSliceData(sprite_of(cont)); }
  static std::vector<Slice*> children(Slice* parent) {
    std::vector<Slice*> out;
    for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling) out.push_back(ch);
    return out;
  }
  static std::int32_t pixel(std::int32_t x, std::int32_t y) { return gfxtest::pix(page_frame(game_draw_page()), x, y); }
  // The hooks go in first so that drawing the screen also updates the walkabouts. Tests that use
  // this can change positions and draw, with no update call of their own.
  static void draw() {
    install_walkabouts_hooks();
    draw_game_screen();
  }
};

// In the alignment numbers 1 is the centre and 2 the bottom edge. Anchoring the sprite's bottom to
// the container's bottom keeps the feet on the tile: a picture larger than 20x20 would stick out
// upwards and evenly to both sides.
TEST_F(Walkabouts, AContainerHoldsItsSpriteCentredOnTheBottomEdge) {
  Slice* cont = create_walkabout_container(game_slices().MapRoot);
  ASSERT_NE(cont, nullptr);
  EXPECT_EQ(cont->Parent, game_slices().MapRoot);
  EXPECT_EQ(cont->SliceType, slContainer);
  EXPECT_EQ(cont->Lookup, 0);
  EXPECT_EQ(cont->Size, (XYPair{20, 20}));
  EXPECT_NE(cont->Protect, 0);
  EXPECT_EQ(cont->Context, nullptr);
  ASSERT_EQ(cont->NumChildren, 1);
  Slice* sprite = cont->FirstChild;
  EXPECT_EQ(sprite->SliceType, slSprite);
  EXPECT_EQ(sprite->Lookup, lookup::walkabout_sprite);
  EXPECT_NE(sprite->Protect, 0);
  EXPECT_EQ((std::vector<std::int32_t>{sprite->AnchorHoriz, sprite->AlignHoriz, sprite->AnchorVert, sprite->AlignVert}),
            (std::vector<std::int32_t>{1, 1, 2, 2}));
  EXPECT_EQ(GetSpriteSliceData(sprite)->spritetype, kWalkabout);
  DeleteSlice(cont);
}

// A rank counts only the filled slots before it, so it can differ from the slot, and a reserve
// hero has rank -1. An NPC's reference is minus its index minus one, so index 2 gives -3.
TEST_F(Walkabouts, ContextsNameTheHeroAndTheNPC) {
  Slice* tester = add_hero(0, 0, "Tester", 0);
  add_hero(2, 3, "Bob", 1);
  Slice* bob = party()[2].sl;
  Slice* reserve = add_hero(7, 2, "Rosa", 2);
  ASSERT_NE(tester, nullptr);
  ASSERT_NE(bob, nullptr);
  ASSERT_NE(reserve, nullptr);
  EXPECT_EQ(tester->Context->description(), "Hero rank 0/slot 0: ID 0 Tester");
  // Slot 1 is empty: slot 2 is the second rank.
  EXPECT_EQ(bob->Context->description(), "Hero rank 1/slot 2: ID 3 Bob");
  EXPECT_EQ(reserve->Context->description(), "Hero rank -1/slot 7: ID 2 Rosa");
  EXPECT_EQ(dynamic_cast<HEROSLICECONTEXT*>(bob->Context)->slot, 2);
  EXPECT_EQ(party()[7].sl, reserve);

  Slice* npc = add_npc(2, 4, {0, 0});
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc_walkabouts()[2], npc);
  EXPECT_EQ(npc->Context->description(), "NPC ID 4 ref -3");
  EXPECT_EQ(dynamic_cast<NPCSLICECONTEXT*>(npc->Context)->npc, 2);
  EXPECT_EQ(sprite_data(npc).record, 4);  // definition 4's picture
  // The streamed text is evaluated only when the check fails, that is when the sink holds at least
  // one message, so front() is not reached on an empty list.
  EXPECT_TRUE(sink.empty()) << sink.texts().front();
}

// Word 2 puts everyone in one layer, word 1 puts NPCs above heroes and word 0 heroes above NPCs; 7
// stands for an unknown value and must act like 0. AutoSort 2 orders children by their y and 1 by
// their Sort value.
TEST_F(Walkabouts, TheLayeringWordArrangesTheLayers) {
  struct Row {
    std::int32_t word16;
    bool separate;
    std::int32_t hero_sort, npc_sort;
    std::int32_t walkabout_autosort;
  };
  for (const Row& row : {Row{2, false, 0, 0, 2}, Row{1, true, 0, 1, 0}, Row{0, true, 1, 0, 0}, Row{7, true, 1, 0, 0}}) {
    gmap()[16] = row.word16;
    // The same hero and NPC are carried through all the rows, so each rebuild has to move existing
    // walkabouts out of the previous arrangement and not just file new ones.
    Slice* hero = party()[0].sl ? party()[0].sl : add_hero(0, 0, "A", 0);
    Slice* npc = npc_walkabouts()[1] ? npc_walkabouts()[1] : add_npc(1, 0, {0, 0});
    rebuild_walkabout_layers();
    const GameSliceTable& t = game_slices();
    EXPECT_EQ(t.WalkaboutLayer->AutoSort, row.walkabout_autosort) << row.word16;
    if (!row.separate) {
      EXPECT_EQ(t.HeroLayer, nullptr);
      EXPECT_EQ(t.NPCLayer, nullptr);
      // Searching from the root shows that the old layer has left the tree, not merely that the
      // table forgot it.
      EXPECT_EQ(LookupSlice(lookup::hero_layer, t.Root), nullptr);
      EXPECT_EQ(hero->Parent, t.WalkaboutLayer);
      EXPECT_EQ(npc->Parent, t.WalkaboutLayer);
      continue;
    }
    ASSERT_NE(t.HeroLayer, nullptr);
    ASSERT_NE(t.NPCLayer, nullptr);
    EXPECT_EQ(t.HeroLayer->Lookup, lookup::hero_layer);
    EXPECT_EQ(t.NPCLayer->Lookup, lookup::npc_layer);
    for (Slice* layer : {t.HeroLayer, t.NPCLayer}) {
      EXPECT_NE(layer->Fill, 0);
      EXPECT_NE(layer->Protect, 0);
    }
    EXPECT_EQ(t.HeroLayer->AutoSort, 2);
    EXPECT_EQ(t.NPCLayer->AutoSort, 1);
    EXPECT_EQ(t.HeroLayer->Sort, row.hero_sort) << row.word16;
    EXPECT_EQ(t.NPCLayer->Sort, row.npc_sort) << row.word16;
    // Sorted by sort value: the one drawn on top is the last child.
    const std::vector<Slice*> want =
        row.hero_sort < row.npc_sort ? std::vector<Slice*>{t.HeroLayer, t.NPCLayer} : std::vector<Slice*>{t.NPCLayer, t.HeroLayer};
    EXPECT_EQ(children(t.WalkaboutLayer), want) << row.word16;
    EXPECT_EQ(hero->Parent, t.HeroLayer);
    EXPECT_EQ(npc->Parent, t.NPCLayer);
  }
  EXPECT_TRUE(sink.empty()) << sink.texts().front();
}

// Heroes and NPCs drawn over each other, read off the page: the colour at
// a point both cover is the set of the one on top.
TEST_F(Walkabouts, MixedLayersDrawTheSouthernWalkaboutOverTheNorthern) {
  gmap()[16] = 2;
  rebuild_walkabout_layers();
  add_hero(0, 0, "Tester", 1);
  put_rank(0, 0, {100, 60});
  add_npc(0, 2, {100, 50});  // picture 2, ten pixels north
  draw();
  const GameSliceTable& t = game_slices();
  // Child order is drawing order, so the last child is the one on top.
  EXPECT_EQ(children(t.WalkaboutLayer), (std::vector<Slice*>{npc_walkabouts()[0], party()[0].sl}));
  // Both cover (100..119, 60..69) on screen: the hero is the southern one.
  EXPECT_EQ(pixel(110, 65), 11);
  EXPECT_EQ(pixel(110, 55), 12);  // only the NPC
  EXPECT_EQ(pixel(100, 60), 40 + 2 * 2);  // facing south, first step: frame 4

  // The NPC walks two tiles south of the hero: now it is on top.
  npc_instances()[0].y = 70;
  draw();
  EXPECT_EQ(children(t.WalkaboutLayer), (std::vector<Slice*>{party()[0].sl, npc_walkabouts()[0]}));
  EXPECT_EQ(pixel(110, 75), 12);
}

// Heroes on one tile (a new game, a door): the leader is drawn over the
// followers, whatever order their walkabouts were made in.
TEST_F(Walkabouts, OnOneTileTheLeaderIsDrawnOverTheFollowers) {
  gmap()[16] = 0;
  rebuild_walkabout_layers();
  add_hero(0, 0, "Tester", 0);
  add_hero(1, 1, "Second", 1);
  add_hero(2, 2, "Third", 2);
  // With every y equal, sorting by y alone cannot decide, so the rank has to break the tie. The
  // expected child order is third, second, leader.
  for (std::int32_t r = 0; r < 3; r++) put_rank(r, r, {100, 60});
  draw();
  EXPECT_EQ(children(game_slices().HeroLayer), (std::vector<Slice*>{party()[2].sl, party()[1].sl, party()[0].sl}));
  EXPECT_EQ(pixel(110, 65), 10);
}

TEST_F(Walkabouts, WordOneDrawsEveryNPCOverTheHeroesInIndexOrder) {
  gmap()[16] = 1;
  rebuild_walkabout_layers();
  add_hero(0, 0, "Tester", 0);
  put_rank(0, 0, {100, 70});  // south of both NPCs, still beneath them
  // NPC 3 is made before NPC 1 on purpose: if creation order decided, NPC 1 would end up on top.
  add_npc(3, 3, {100, 60});
  add_npc(1, 1, {100, 60});
  draw();
  EXPECT_EQ(children(game_slices().NPCLayer), (std::vector<Slice*>{npc_walkabouts()[1], npc_walkabouts()[3]}));
  EXPECT_EQ(npc_walkabouts()[3]->Sort, 3);
  // The NPCs cover rows 60 to 79 and the hero 70 to 89, so y 75 lies in all three and y 85 in the
  // hero alone.
  EXPECT_EQ(pixel(110, 75), 13);  // NPC 3 over NPC 1 over the hero
  EXPECT_EQ(pixel(110, 85), 10);  // the hero's feet, below both
}

TEST_F(Walkabouts, FollowersShowOnlyWithTheCaterpillarBitset) {
  add_hero(0, 0, "A", 0);
  add_hero(1, 1, "B", 1);
  put_rank(0, 0, {100, 60});
  put_rank(1, 1, {80, 60});
  // The bitset is off first and on last. It stays on for the vehicle checks below, so a follower
  // hidden there is hidden by the vehicle and not by the bitset.
  for (bool caterpillar : {false, true}) {
    set_general_bitset(1, caterpillar);
    update_walkabout_slices();
    EXPECT_NE(party()[0].sl->Visible, 0) << caterpillar;
    EXPECT_EQ(party()[1].sl->Visible != 0, caterpillar);
  }
  // Inside a vehicle that hides the party: all hidden, the leader kept
  // when the vehicle shows it.
  VehicleState& v = vehicle_state();
  v.active = true;
  update_walkabout_slices();
  EXPECT_EQ(party()[0].sl->Visible, 0);
  EXPECT_EQ(party()[1].sl->Visible, 0);
  // Bit 4 of the vehicle's word 9 brings back the leader alone; the follower stays hidden.
  v.definition[9] = 1 << 4;
  update_walkabout_slices();
  EXPECT_NE(party()[0].sl->Visible, 0);
  EXPECT_EQ(party()[1].sl->Visible, 0);
  v.mounting = true;  // boarding: the party is still seen
  update_walkabout_slices();
  EXPECT_NE(party()[1].sl->Visible, 0);
}

TEST_F(Walkabouts, AReserveHeroIsParkedHiddenUnderTheReserve) {
  add_hero(0, 0, "A", 0);
  put_rank(0, 0, {100, 60});
  // A hero moved into slot 9 with its walkabout still on the map.
  Slice* moved = add_hero(9, 1, "B", 1);
  // Puts the slice into the state a swap would leave behind, on the hero layer at a real position,
  // so that the update has to move, park and hide it by itself.
  SetSliceParent(moved, game_slices().HeroLayer);
  moved->Pos = {40, 40};
  update_walkabout_slices();
  EXPECT_EQ(moved->Parent, game_slices().Reserve);
  EXPECT_EQ(moved->Pos, (XYPair{-999, -999}));
  EXPECT_EQ(moved->Visible, 0);
  EXPECT_EQ(party()[0].sl->Parent, game_slices().HeroLayer);
  EXPECT_TRUE(sink.empty()) << sink.texts().front();
}

// The container stays at the trail position, and only the sprite inside it is shifted, down by the
// map's word 11 and up by the height: 7 - 4 = 3. Height therefore leaves the container's y, by
// which layers sort, untouched.
TEST_F(Walkabouts, TheTrailGivesPositionHeightAndFrame) {
  add_hero(0, 0, "A", 0);
  put_rank(0, 0, {100, 60}, 3);
  cats()[0].z = 4;
  gmap()[11] = 7;
  play_state().camera_pos = {30, 10};
  // Each direction has two frames, and the counter picks the second once it reaches one period:
  // direction 3 gives frame 6 at counter 0 and frame 7 here.
  hero_motion()[0].walk_counter = gen_period_or_default();  // the second step
  update_walkabout_slices();
  Slice* sl = party()[0].sl;
  // Map pixels: the map root itself is moved by the camera.
  EXPECT_EQ(sl->Pos, (XYPair{100, 60}));
  EXPECT_EQ(sprite_of(sl)->Pos.y, 7 - 4);
  EXPECT_EQ(sprite_data(sl).frame, 3 * 2 + 1);
  hero_motion()[0].walk_counter = 0;
  update_walkabout_slices();
  EXPECT_EQ(sprite_data(sl).frame, 3 * 2);

  // NPCs alike, from their own fields.
  Slice* npc = add_npc(4, 2, {40, 20});
  npc_instances()[4].d = 1;
  // One tick short of two periods is the last tick of the second step, so direction 1 must still
  // give frame 3.
  npc_instances()[4].fr = gen_period_or_default() * 2 - 1;
  npc_instances()[4].z = 2;
  update_walkabout_slices();
  EXPECT_EQ(npc->Pos, (XYPair{40, 20}));
  EXPECT_EQ(sprite_of(npc)->Pos.y, 5);
  EXPECT_EQ(sprite_data(npc).frame, 3);
  EXPECT_EQ(npc->Sort, 4);
}

// The first five fields are the position, map size, wrap, margin and camera for one map_to_screen
// call; out and on_screen are the position and return value expected from it.
struct ScreenRow {
  XYPair p, size;
  std::int32_t wrap, margin;
  XYPair camera;
  XYPair out;
  bool on_screen;
};

// The draw page is 320x200.
TEST_F(Walkabouts, MapToScreenPicksTheCopyNearestTheView) {
  // The expected values in the rows hold only for this page size, so the test stops at once if it
  // differs.
  ASSERT_EQ(page_frame(game_draw_page())->w, 320);
  ASSERT_EQ(page_frame(game_draw_page())->h, 200);
  // Two rows need working out. For x 350 the copies are 350, which is 31 past the last on-screen x
  // of 319, and -50, which is 30 short of the first at -20, so -50 is nearer. In the final row the
  // full difference is 4294967295, whose remainder by 400 is 95; clamping it to INT_MAX before
  // wrapping would give 47.
  const ScreenRow rows[] = {
      // Crop maps: the camera's offset.
      {{100, 60}, {400, 300}, 0, 0, {30, 10}, {70, 50}, true},
      {{100, 60}, {400, 300}, 0, 0, {200, 10}, {-100, 50}, false},
      {{100, 60}, {400, 300}, 0, 0, {119, 79}, {-19, -19}, true},
      {{100, 60}, {400, 300}, 0, 0, {120, 80}, {-20, -20}, true},
      {{100, 60}, {400, 300}, 0, 0, {121, 60}, {-21, 0}, false},
      {{100, 60}, {400, 300}, 0, 0, {-220, 0}, {320, 60}, false},
      {{100, 60}, {400, 300}, 0, 0, {-219, 0}, {319, 60}, true},
      // A margin widens the page; -1 counts everything as on screen.
      {{100, 60}, {400, 300}, 0, 5, {-222, 0}, {322, 60}, true},
      {{100, 60}, {400, 300}, 0, -1, {5000, 0}, {-4900, 60}, true},
      // Wrapping: a walkabout just left of the seam shows left of the view.
      {{390, 60}, {400, 300}, 1, 0, {0, 0}, {-10, 60}, true},
      {{100, 60}, {400, 300}, 1, 0, {0, 0}, {100, 60}, true},
      // The view across the seam: map x 10 is 20 pixels into it.
      {{10, 60}, {400, 300}, 1, 0, {390, 0}, {20, 60}, true},
      {{10, 290}, {400, 300}, 1, 0, {0, 280}, {10, 10}, true},
      // Off the view either way: the nearer side.
      {{300, 60}, {400, 300}, 1, 0, {0, 0}, {300, 60}, true},
      {{350, 60}, {400, 300}, 1, 0, {0, 0}, {-50, 60}, false},
      // No map loaded: no copies to choose from.
      {{100, 60}, {0, 0}, 1, 0, {30, 10}, {70, 50}, true},
      // Script-sized numbers saturate, never wrap.
      {{INT_MAX, INT_MIN}, {400, 300}, 0, 0, {-10, 10}, {INT_MAX, INT_MIN}, false},
      {{INT_MAX, 0}, {400, 300}, 1, 0, {INT_MIN, 0}, {95, 0}, true},
  };
  for (const ScreenRow& row : rows) {
    play_state().camera_pos = row.camera;
    // No row expects (7, 7), so a call that left out unwritten would fail, even in the rows that
    // are off screen.
    XYPair out{7, 7};
    const bool on = map_to_screen(row.p, row.size, row.wrap, row.margin, out);
    EXPECT_EQ(out, row.out) << xypair_str(row.p) << " camera " << xypair_str(row.camera);
    EXPECT_EQ(on, row.on_screen) << xypair_str(row.p) << " camera " << xypair_str(row.camera);
  }
}

// The map is 20 tiles, or 400 pixels, wide and the camera sits ten pixels before the seam. Walking
// 380, 390, 399, 0, 5 must show at -10, 0, 9, 10, 15. Past the seam the container's x therefore
// runs beyond the map's width: map x 5 is placed at 405.
TEST_F(Walkabouts, AWalkaboutOnAWrappingMapNeverJumpsAcrossTheScreen) {
  gmap()[5] = 1;
  add_hero(0, 0, "A", 0);
  play_state().camera_pos = {390, 0};
  for (std::int32_t x : {380, 390, 399, 0, 5}) {
    put_rank(0, 0, {x, 60});
    update_walkabout_slices();
    const std::int32_t screen_x = party()[0].sl->Pos.x - 390;
    const std::int32_t want = x >= 380 ? x - 390 : x + 10;
    EXPECT_EQ(screen_x, want) << x;
  }
}

TEST_F(Walkabouts, TheShadowShowsOnlyWhileTheVehicleIsAboveTheGround) {
  gmap()[11] = 3;
  Slice* boat = add_npc(5, 0, {60, 60});
  create_walkabout_shadow(boat);
  Slice* shadow = LookupSlice(lookup::walkabout_shadow, boat);
  ASSERT_NE(shadow, nullptr);
  // The shadow must be the first child so that the sprite is drawn over it.
  EXPECT_EQ(children(boat), (std::vector<Slice*>{shadow, sprite_of(boat)}));
  EXPECT_EQ(shadow->SliceType, slEllipse);
  EXPECT_EQ(shadow->Size, (XYPair{12, 6}));
  // The shadow takes the map's word 11 as its offset but no height, so it stays on the ground
  // while the sprite rises.
  EXPECT_EQ(shadow->Pos.y, 3);
  EXPECT_EQ(shadow->Visible, 0);
  EXPECT_EQ((std::vector<std::int32_t>{shadow->AnchorHoriz, shadow->AlignHoriz, shadow->AnchorVert, shadow->AlignVert}),
            (std::vector<std::int32_t>{1, 1, 2, 2}));
  // Interface colours are stored as minus the number minus one, which turns 17 into -18 and keeps
  // them apart from palette colours.
  EXPECT_EQ(GetEllipseSliceData(shadow)->bordercol, -18);  // UI colour 17
  EXPECT_EQ(GetEllipseSliceData(shadow)->fillcol, -18);

  VehicleState& v = vehicle_state();
  v.active = true;
  v.npc = 5;
  struct Row {
    std::int32_t z;
    bool no_shadow, shown;
  };
  // The shadow shows only for a height above zero with bit 8 of the vehicle's word 9 clear. Zero,
  // a negative height and the set bit each hide it.
  for (const Row& row : {Row{0, false, false}, Row{1, false, true}, Row{12, false, true}, Row{-3, false, false},
                         Row{5, true, false}}) {
    npc_instances()[5].z = row.z;
    v.definition[9] = row.no_shadow ? 1 << 8 : 0;
    update_walkabout_slices();
    EXPECT_EQ(shadow->Visible != 0, row.shown) << row.z << " " << row.no_shadow;
  }
  // Another NPC's shadow is not the vehicle's business.
  v.npc = 6;
  npc_instances()[5].z = 0;
  shadow->Visible = -1;
  update_walkabout_slices();
  EXPECT_NE(shadow->Visible, 0);

  delete_walkabout_shadow(boat);
  EXPECT_EQ(LookupSlice(lookup::walkabout_shadow, boat), nullptr);
  EXPECT_EQ(children(boat), (std::vector<Slice*>{sprite_of(boat)}));
  EXPECT_TRUE(sink.empty()) << sink.texts().front();
}

// One mistake to provoke in call, with the level and exact text of the single message it must
// produce.
struct MessageRow {
  const char* what;
  std::function<void(Slice* bare, Slice* plain)> call;
  ErrorLevel level;
  std::string text;
};

// bare: a container without a sprite; plain: a walkabout without a shadow.
TEST_F(Walkabouts, EveryMissingSliceIsReportedOnceWithItsText) {
  const ErrorLevel E = ErrorLevel::ErrorLine, B = ErrorLevel::BugScreen;
  const std::vector<MessageRow> rows = {
      {"sprite", [](Slice*, Slice*) { set_walkabout_sprite(nullptr, 1, 1); }, E,
       "null container slice in set_walkabout_sprite"},
      {"frame", [](Slice*, Slice*) { set_walkabout_frame(nullptr, 1, 1); }, E,
       "null container slice in set_walkabout_frame"},
      {"vis", [](Slice*, Slice*) { set_walkabout_vis(nullptr, true); }, E, "null container slice in set_walkabout_vis"},
      {"sprite component", [](Slice* bare, Slice*) { set_walkabout_sprite(bare, 1, 1); }, B,
       "SET_WALKABOUT_SPRITE: missing sprite component"},
      {"frame component", [](Slice* bare, Slice*) { set_walkabout_frame(bare, 1, 1); }, B,
       "SET_WALKABOUT_FRAME: missing sprite component"},
      {"pos component", [](Slice* bare, Slice*) { UPDATE_WALKABOUT_POS(bare, 1, 1, 0); }, B,
       "UPDATE_WALKABOUT_POS: missing sprite component"},
      {"shadow container", [](Slice*, Slice*) { create_walkabout_shadow(nullptr); }, E,
       "create_walkabout_shadow: null walkabout container"},
      {"shadow sprite", [](Slice* bare, Slice*) { create_walkabout_shadow(bare); }, E,
       "create_walkabout_shadow: null walkabout sprite"},
      {"delete container", [](Slice*, Slice*) { delete_walkabout_shadow(nullptr); }, E,
       "delete_walkabout_shadow: null walkabout container"},
      {"delete none", [](Slice*, Slice* plain) { delete_walkabout_shadow(plain); }, E,
       "delete_walkabout_shadow: no shadow to delete"},
      {"hero layer",
       [](Slice*, Slice*) {
         gmap()[16] = 0;
         // HERO_LAYER must then find a null pointer in the table and not a stale one, so this
         // relies on DeleteSlice clearing the pointer it is given.
         DeleteSlice(edit_game_slices().HeroLayer);
         EXPECT_EQ(HERO_LAYER(2), nullptr);
       },
       B, "HERO_LAYER: NULL layer; gmap(16)=0"},
      {"npc layer",
       [](Slice*, Slice*) {
         gmap()[16] = 2;
         GameSliceTable& t = edit_game_slices();
         DeleteSlice(t.WalkaboutLayer);
         // Separate layers hang under the walkabout layer and go with it, so their table pointers
         // are cleared by hand; otherwise they would point at freed slices.
         t.HeroLayer = t.NPCLayer = nullptr;
         EXPECT_EQ(NPC_LAYER(), nullptr);
       },
       B, "NPC_LAYER: NULL layer; gmap(16)=2"},
      {"reserve",
       [](Slice*, Slice*) {
         GameSliceTable& t = edit_game_slices();
         DeleteSlice(t.Reserve);
         // Slot 4 is already in the reserve, so the missing layer here is the reserve one, though
         // the message reads the same as for an active slot.
         EXPECT_EQ(HERO_LAYER(4), nullptr);
       },
       B, "HERO_LAYER: NULL layer; gmap(16)=0"},
      {"rank without walkabout",
       [](Slice*, Slice*) {
         // Id 0 is a real hero, so the slot counts as filled while it has no walkabout.
         party()[0].id = 0;
         place_party_walkabouts();
       },
       E, "null container slice in set_walkabout_vis"},
      {"sloppy",
       [](Slice*, Slice*) {
         // Instance 17 is not in use, so its walkabout is an orphan. The update must delete it and
         // clear the entry as well as report it.
         npc_walkabouts()[17] = create_walkabout_container(game_slices().NPCLayer);
         update_walkabout_npc_slices();
         EXPECT_EQ(npc_walkabouts()[17], nullptr);
       },
       E, "Sloppy housekeeping: delete npc sl 17 [update_walkabout_npc_slices]"},
      {"npc def",
       [](Slice*, Slice*) {
         // Three definitions make 2 the highest valid number. Instance id 7 means definition 6, so
         // the instance is skipped with a message and not looked up.
         npc_pools()[1].resize(3);
         npc_instances()[8].id = 7;
         npc_instances()[8].pool = 1;
         npc_walkabouts()[8] = create_walkabout_container(game_slices().NPCLayer);
         reset_npc_graphics();
       },
       E, "reset_npc_graphics: ignore npc 8 because npc def 6 is out of range (>2) for pool 1"},
  };
  for (const MessageRow& row : rows) {
    // Several rows delete layers, so each one starts from a freshly built fixture. The framework's
    // own TearDown then cleans up after the last row.
    TearDown();
    SetUp();
    Slice* bare = NewSliceByType(slContainer, game_slices().MapRoot, 0);
    Slice* plain = create_walkabout_container(game_slices().MapRoot);
    sink.clear();
    row.call(bare, plain);
    // The whole list is compared, so a second message fails the row just as a missing or different
    // one does.
    EXPECT_EQ(sink.messages(), (std::vector<Message>{{row.level, row.text}})) << row.what;
  }
  // Nothing to place: nothing said.
  sink.clear();
  // Unlike the setters above, placing a null walkabout is accepted in silence.
  UPDATE_WALKABOUT_POS(nullptr, 1, 2, 3);
  EXPECT_TRUE(sink.empty());
}

TEST_F(Walkabouts, PicturesAndPalettesFollowTheRecords) {
  add_hero(0, 0, "A", 1);
  add_hero(5, 1, "B", 2);
  // Only the records change here. The slices keep their old pictures until the refresh, which must
  // reach the reserve hero in slot 5 too.
  party()[0].walkabout = {3, 4};
  party()[5].walkabout = {0, -1};
  refresh_party_walkabouts();
  EXPECT_EQ(sprite_data(party()[0].sl).record, 3);
  EXPECT_EQ(sprite_data(party()[0].sl).pal, 4);
  EXPECT_EQ(sprite_data(party()[5].sl).record, 0);

  // Definition 1 of pool 0 and of pool 1, and definition 2 of pool 0.
  Slice* a = add_npc(0, 1, {0, 0});
  Slice* b = add_npc(1, 1, {0, 0});
  Slice* c = add_npc(2, 2, {0, 0});
  // Pool 1 becomes a copy of pool 0 before b moves there, so a and b share a definition number but
  // not a pool, while a and c share a pool but not a definition. Each setter must change just the
  // one instance matching both.
  npc_pools()[1] = npc_pools()[0];
  npc_instances()[1].pool = 1;
  set_npc_definition_picture(1, 3, 0);
  EXPECT_EQ(sprite_data(a).record, 3);
  EXPECT_EQ(sprite_data(b).record, 1);
  EXPECT_EQ(sprite_data(c).record, 2);
  // A palette set by hand, different from the 5 used next, shows that the change to pool 1 leaves
  // this instance alone.
  sprite_data(a).pal = 6;
  set_npc_definition_palette(1, 5, 1);
  EXPECT_EQ(sprite_data(b).pal, 5);
  EXPECT_EQ(sprite_data(b).record, 1);
  EXPECT_EQ(sprite_data(a).pal, 6);

  // The definitions reloaded: each enabled instance shows its own again.
  a->Visible = 0;
  npc_pools()[0][1].fields[npcdPalette] = 9;
  reset_npc_graphics();
  // The picture goes back from 3 to 1 because the earlier call changed what the slice showed and
  // not the definition's own record.
  EXPECT_EQ(sprite_data(a).record, 1);
  EXPECT_EQ(sprite_data(a).pal, 9);
  EXPECT_NE(a->Visible, 0);
  // The sprite loader may say the palettes are missing; nothing else.
  for (const Message& m : sink.messages()) EXPECT_EQ(m.level, ErrorLevel::DebugLine) << m.text;
}

TEST_F(Walkabouts, DetachedWalkaboutsAreFiledAgainAndTheEndDeletesThemAll) {
  add_hero(0, 0, "A", 0);
  add_hero(6, 1, "B", 1);
  put_rank(0, 0, {0, 0});
  add_npc(3, 0, {0, 0});
  // A slice that is no walkabout: detaching must take out only the hero and NPC slices and leave
  // this one where it is.
  Slice* script_child = NewSliceByType(slContainer, game_slices().HeroLayer, 0);
  detach_walkabouts();
  EXPECT_EQ(party()[0].sl->Parent, nullptr);
  EXPECT_EQ(party()[6].sl->Parent, nullptr);
  EXPECT_EQ(npc_walkabouts()[3]->Parent, nullptr);
  EXPECT_EQ(script_child->Parent, game_slices().HeroLayer);

  // The walkabouts have no parent at this point, so the rebuild must find them through the party
  // and NPC tables. Changing the word as well shows that they are filed by the new arrangement.
  gmap()[16] = 2;
  rebuild_walkabout_layers();
  const GameSliceTable& t = game_slices();
  EXPECT_EQ(party()[0].sl->Parent, t.WalkaboutLayer);
  EXPECT_EQ(party()[6].sl->Parent, t.Reserve);
  EXPECT_EQ(npc_walkabouts()[3]->Parent, t.WalkaboutLayer);

  delete_walkabout_slices();
  EXPECT_EQ(party()[0].sl, nullptr);
  EXPECT_EQ(party()[6].sl, nullptr);
  // The rank keeps its own copy of the slice pointer, which must be cleared too or later placing
  // would use a deleted slice.
  EXPECT_EQ(hero_motion()[0].walkabout, nullptr);
  EXPECT_EQ(npc_walkabouts()[3], nullptr);
  EXPECT_EQ(t.WalkaboutLayer->NumChildren, 0);
  EXPECT_EQ(t.Reserve->NumChildren, 0);
}

TEST_F(Walkabouts, TheFloorFillsTheScreenAndLoopSlots) {
  install_game_hooks();
  EXPECT_EQ(game_screen_hooks().update_walkabout_slices, &update_walkabout_slices);
  EXPECT_EQ(game_loop_hooks().place_party_walkabouts, &place_party_walkabouts);
  add_hero(0, 0, "A", 0);
  put_rank(0, 0, {40, 20});
  // Called through the slot and not by name, so the check covers the installed pointer as well as
  // the function.
  game_loop_hooks().place_party_walkabouts();
  EXPECT_EQ(party()[0].sl->Pos, (XYPair{40, 20}));
  // TearDown deletes the walkabouts a second time after this, so the call must cope with tables
  // that are already empty.
  delete_walkabout_slices();
  reset_game_floor_state();
  EXPECT_NE(game_screen_hooks().update_walkabout_slices, &update_walkabout_slices);
  EXPECT_NE(game_loop_hooks().place_party_walkabouts, &place_party_walkabouts);
}

}  // namespace
