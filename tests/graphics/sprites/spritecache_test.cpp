/*
 * Exercises the sprite cache from adding a set to its eviction, then reloading under held
 * pointers, links to a type's global set, and animation playback. A set is keyed by type and
 * record and counts its references; when the last holder lets go it moves to the unused list,
 * whose total cost is bounded, and a later load takes it back. The reload tests write a small game
 * file, load it, rewrite or reuse it, and check that frames, links and playing states stay valid.
 * The animation tests need no file: they build frames and op lists by hand and advance a state
 * tick by tick.
 */
#include "graphics/sprites/spritecache.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/draw/frame.h"
#include "graphics/gfx_test_util.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/sprite_fixture.h"
#include "graphics/sprites/spritedata.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spriteset.h"
#include "graphics/sprites/spritetypes.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "storage/reload.h"

namespace {

class SpriteCache : public spritetest::SpriteGame {};

// A set of n frames of w by h put into the cache under (type, record) and
// released at once, so that it waits on the unused list.
Frame* cache_released(std::int32_t type, std::int32_t record, std::int32_t w, std::int32_t h, std::int32_t n = 1) {
  // The returned pointer carries no reference, so it is valid only while the cache keeps the set.
  // The unload goes through a copy, which leaves f itself untouched for the return.
  Frame* f = frame_new(w, h, n, true);
  sprite_cache_add(type, record, f);
  Frame* held = f;
  frame_unload(&held);
  return f;
}

std::vector<std::int32_t> unused_keys_front_to_back() {
  std::vector<std::int32_t> keys;
  // The front of the list is its last entry, so the walk starts there and follows prev. A key is
  // type * 1000000 + record: type 9, record 3 gives 9000003.
  for (void* at = sprite_cache_unused_list().last; at; at = static_cast<SpriteCacheEntry*>(at)->link.prev)
    keys.push_back(static_cast<SpriteCacheEntry*>(at)->key);
  return keys;
}

TEST_F(SpriteCache, CostsAreUnitsOfAbout4096Pixels) {
  // The cost is the pixels of all frames divided by 4096, rounded down, plus one. So 20x20x8 is
  // 3200 pixels and costs 0 + 1, 320x200 is 64000 and costs 15 + 1, and 64x64 is exactly 4096 and
  // costs 1 + 1.
  struct Case {
    std::int32_t w, h, n, cost;
  } cases[] = {{20, 20, 8, 1}, {320, 200, 1, 16}, {64, 64, 1, 2}, {4096, 4096, 2, 8193}};
  for (const Case& c : cases) {
    FramePtr f(frame_new(c.w, c.h, c.n, false, false, false, true));
    EXPECT_EQ(sprite_set_cost(f.get()), c.cost) << c.w << "x" << c.h << "x" << c.n;
  }
}

TEST_F(SpriteCache, ReleasedSetWaitsAndComesBack) {
  Frame* f = frame_new(20, 20, 8, true);
  sprite_cache_add(4, 3, f);
  // One reference belongs to the creator and one to the cache, so the set outlives the unload
  // below.
  EXPECT_EQ(f->refcount, 2);
  EXPECT_TRUE(f->flags & FRAME_CACHED);
  Frame* held = f;
  frame_unload(&held);
  EXPECT_EQ(sprite_cache_used_units(), 1);
  EXPECT_TRUE(f->cacheentry->unused);
  Frame* again = frame_load(4, 3);
  EXPECT_EQ(again, f);
  // Only sets that nobody holds count towards the used units, so taking the set back brings the
  // total to 0 although it is still cached.
  EXPECT_EQ(sprite_cache_used_units(), 0);
  EXPECT_FALSE(f->cacheentry->unused);
  frame_unload(&again);
  EXPECT_EQ(sprite_cache_items(), 1);
}

TEST_F(SpriteCache, ASetLargerThanTheBudgetIsFreedAtOnce) {
  cache_released(3, 0, 320, 200);  // 16 units
  // 4096 * 8999 pixels: 9000 units, with no pixels behind them.
  Frame* big = frame_new(4096, 8999, 1, false, false, false, true);
  sprite_cache_add(9, 1, big);
  ASSERT_EQ(big->cacheentry->cost, 9000);
  frame_unload(&big);
  // The budget is 8192 units. Making room for 9000 first evicts the waiting 16-unit set, and as
  // the big one still does not fit, it goes too and the cache ends up empty.
  EXPECT_EQ(sprite_cache_items(), 0);
  EXPECT_EQ(sprite_cache_used_units(), 0);
}

TEST_F(SpriteCache, AReleasedSetGoesAsManyUnitsBehindTheFrontAsItCosts) {
  // Costs 5, 5, 5: 4096 * 4 pixels + 1 unit each (a 128x128 frame).
  cache_released(9, 1, 128, 128);
  cache_released(9, 2, 128, 128);
  cache_released(9, 3, 128, 128);
  // Among equal costs the newest stands in front: a set moves past another only while the units
  // passed stay below its own cost, and 5 is not below 5.
  ASSERT_EQ(unused_keys_front_to_back(), (std::vector<std::int32_t>{9000003, 9000002, 9000001}));
  // Cost 7: 6 * 4096 pixels.
  cache_released(8, 7, 128, 192);
  // The new set costs 7, so it passes the first set (5 units) but not the second, which would make
  // 10.
  EXPECT_EQ(unused_keys_front_to_back(), (std::vector<std::int32_t>{9000003, 8000007, 9000002, 9000001}));
  EXPECT_EQ(sprite_cache_used_units(), 22);
}

TEST_F(SpriteCache, TrimmingEvictsFromTheBackUntilTheNewSetFits) {
  // Three sets of 2730 units (4096 * 2729 pixels + 1): 8190 in all.
  for (int r = 0; r < 3; r++) {
    Frame* f = frame_new(4096, 2729, 1, false, false, false, true);
    sprite_cache_add(9, r, f);
    frame_unload(&f);
  }
  ASSERT_EQ(sprite_cache_used_units(), 8190);
  // The order is noted before the small sets arrive, because the entry at its back is the one that
  // must be evicted. The three costs are equal, so that is the set released first, record 0.
  std::vector<std::int32_t> order = unused_keys_front_to_back();
  cache_released(8, 0, 64, 64);  // 2 units: 8192 fits without trimming
  EXPECT_EQ(sprite_cache_items(), 4);
  // 8192 + 2 would exceed the budget, so one set of 2730 units leaves and four items remain: two
  // large and two small.
  cache_released(8, 1, 64, 64);  // 2 more: the back one goes
  EXPECT_EQ(sprite_cache_items(), 4);
  EXPECT_EQ(sprite_cache_used_units(), 8190 - 2730 + 4);
  // The remainder by 1000000 takes the record back out of the key.
  EXPECT_EQ(sprite_fetch_from_cache(9, order.back() % 1000000), nullptr);
}

TEST_F(SpriteCache, EmptyingReportsCorruptionOnlyWhenCountsStayBehind) {
  testkit::MessageSinkScope sink;
  // Emptying a cache that holds nothing must be silent, and so must emptying one whose only set is
  // unused.
  sprite_empty_cache(-2);
  EXPECT_TRUE(sink.empty());
  cache_released(4, 1, 20, 20, 8);
  sprite_empty_cache(-2);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(sprite_cache_items(), 0);
}

TEST_F(SpriteCache, RemovingAHeldSetReportsTheLeakAndLeavesItToItsHolder) {
  testkit::MessageSinkScope sink;
  FramePtr held(frame_new(20, 20, 1, true));
  sprite_cache_add(4, 2, held.get());
  // A record of -1 empties the whole type. The set still has its holder's reference, so it can't
  // be freed: the cache reports it, drops its own reference and clears the cached flag.
  sprite_empty_cache(4, -1);
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::BugLine);
  // A result of 0 from rfind with position 0 means the text starts with this prefix; what follows
  // the quote is left unchecked.
  EXPECT_EQ(sink.messages()[0].text.rfind("sprite cache leak/invalid sprite_remove_cache(): 4000002 '", 0), 0u);
  EXPECT_EQ(sprite_cache_items(), 0);
  EXPECT_EQ(held->refcount, 1);  // the holder's: its unload frees the set
  EXPECT_FALSE(held->flags & FRAME_CACHED);
}

TEST_F(SpriteCache, EmptyingATypeLeavesTheOthers) {
  cache_released(4, 1, 20, 20);
  // Record 999999 gives key 4999999, the last one before type 5 begins at 5000000, so this tests
  // the upper edge of the type's range.
  cache_released(4, 999999, 20, 20);
  cache_released(5, 1, 20, 20);
  sprite_empty_cache(4, 1);
  EXPECT_EQ(sprite_cache_items(), 2);
  sprite_empty_cache(4, -1);
  EXPECT_EQ(sprite_cache_items(), 1);
  EXPECT_NE(sprite_cache_unused_list().first, nullptr);
}

class SpriteUpdate : public SpriteCache {
 protected:
  // The game's 4-bit walkabout file: `records` sets in one colour.
  void write_walkabouts(std::uint8_t nibble, int records) {
    // Each record is 8 frames of 200 bytes, and 200 bytes hold the 400 4-bit pixels of a 20x20
    // frame. The nibble fills both halves of a byte, so 3 becomes 0x33 and every pixel has the
    // same colour.
    testkit::Bytes bytes(std::size_t(records) * 8 * 200, std::uint8_t(nibble << 4 | nibble));
    ASSERT_TRUE(testkit::write_file(dir.file("game.pt4"), bytes));
  }
};

TEST_F(SpriteUpdate, ReplacesPixelsUnderAHeldPointer) {
  write_walkabouts(3, 2);
  FramePtr held(frame_load(4, 1));
  ASSERT_TRUE(held);
  Frame* address = held.get();
  SpriteCacheEntry* entry = held->cacheentry;
  EXPECT_EQ(gfxtest::pix(&held.get()[7], 5, 5), 3);
  write_walkabouts(9, 2);
  sprite_update_cache_type(4);
  // A held set is refilled in place: its address, cache entry and sprite set must stay the same,
  // since holders keep raw pointers to them, while the pixels change from 3 to 9.
  EXPECT_EQ(held.get(), address);
  EXPECT_EQ(gfxtest::pix(&held.get()[7], 5, 5), 9);
  EXPECT_EQ(held->refcount, 2);
  EXPECT_TRUE(held->flags & FRAME_CACHED);
  EXPECT_EQ(held->cacheentry, entry);
  EXPECT_EQ(held->sprset->frames, held.get());
  EXPECT_EQ(held.get()[1].frameid, 1);
  EXPECT_EQ(held.get()[2].frameid, 100);
}

TEST_F(SpriteUpdate, AnUnusedSetIsDroppedAndAFewerFramesLoadIsReported) {
  write_walkabouts(3, 1);
  Frame* dropped = frame_load(4, 0);
  frame_unload(&dropped);
  // A held set of 9 frames under the key of record 0 of type 4.
  sprite_empty_cache(-2);
  FramePtr held(frame_new(20, 20, 9, true));
  sprite_cache_add(4, 0, held.get());
  testkit::MessageSinkScope sink;
  sprite_update_cache_type(4);
  ASSERT_FALSE(sink.empty());
  EXPECT_EQ(sink.messages()[0].text, "sprite_update_cache: number of frames changed for sprite 4000000");
  // The file's record has 8 frames, so the held array shrinks from 9 to 8 and its last valid index
  // is now 7.
  EXPECT_EQ(held->arraylen, 8);
  EXPECT_EQ(gfxtest::pix(&held.get()[7], 0, 0), 3);
}

TEST_F(SpriteUpdate, TilesetsAlsoRefreshTheirTilestrips) {
  cache_released(12, 0, 20, 20);
  cache_released(11, 0, 20, 20);
  cache_released(10, 0, 20, 20);
  // Nobody holds the three sets, so the update drops those it covers instead of reloading them:
  // types 11 and 12 go and type 10 stays.
  sprite_update_cache_type(11);
  EXPECT_EQ(sprite_fetch_from_cache(12, 0), nullptr);
  EXPECT_EQ(sprite_fetch_from_cache(11, 0), nullptr);
  // Fetching takes a reference, which is why the set is unloaded at the end.
  Frame* kept = sprite_fetch_from_cache(10, 0);
  EXPECT_NE(kept, nullptr);
  frame_unload(&kept);
}

TEST(SpriteCacheStartUp, TheLibraryStartUpInstallsTheCacheAndItsClosingEmptiesIt) {
  // This test does not use the SpriteGame fixture, so the cache hooks can come only from
  // prepare_graphics_library.
  gfxtest::StateScope scope;
  prepare_graphics_library();
  Frame* f = frame_new(20, 20, 8, true);
  sprite_cache_add(4, 0, f);
  SPRITESET* set = spriteset_for_frame(f);
  EXPECT_NE(frame_describe(f).find(spriteset_describe(set)), std::string::npos);
  frame_unload(&f);
  EXPECT_EQ(sprite_cache_used_units(), 1);
  gfxlib_hooks().sprite_cache_free();
  EXPECT_EQ(sprite_cache_items(), 0);
  EXPECT_EQ(sprite_cache_used_units(), 0);
}

// ---- The global set link (two holders of one cached set) ----

// Game data's global set: the cached record 999999, taken from the cache as
// any holder takes a set.
SPRITESET* g_global = nullptr;
SPRITESET* held_global(std::int32_t type, RELOAD::ReloadDocument*) {
  // The fetch adds a reference that passes to the set being loaded, whose link then keeps the
  // global set alive.
  Frame* f = sprite_fetch_from_cache(type, kGlobalSpriteRecord);
  return f ? f->sprset : nullptr;
}

TEST_F(SpriteUpdate, BothHoldersAndALaterHitKeepTheGlobalAnimations) {
  FramePtr global_frames(frame_new(1, 1, 1, true));
  g_global = spriteset_for_frame(global_frames.get());
  g_global->animations.push_back(Animation{"walk", "", {{animOpFrame, 100, 0}}});
  sprite_cache_add(4, kGlobalSpriteRecord, global_frames.get());
  SpriteDataHooks data{};
  data.load_global_spriteset = held_global;
  set_sprite_data_hooks(data);
  write_walkabouts(1, 1);
  Frame* first = frame_load(4, 0);
  Frame* second = frame_load(4, 0);
  // Both pointers are the same cached set, so the first unload must leave its global link in place
  // for the second holder.
  frame_unload(&first);
  ASSERT_EQ(second->sprset->global, g_global);
  EXPECT_NE(second->sprset->find_animation("walk"), nullptr);
  // With no holder left the set waits on the unused list, link included, and the next load finds
  // it there.
  frame_unload(&second);
  FramePtr later(frame_load(4, 0));
  AnimationState state;
  state.sprset = later->sprset;
  animation_start(state, "walk", 1);
  EXPECT_TRUE(animation_advance(state));
  // The animation comes from the global set, but its frame id is looked up in the playing state's
  // own set, where id 100 is at index 2.
  EXPECT_EQ(state.frame_num, 2);  // walkabout frame id 100
  EXPECT_EQ(global_frames->refcount, 3);  // test, cache, the set's link
  later.reset();
  // Only record 0 is removed; freeing that set gives up its link, which leaves the test's and the
  // cache's references.
  sprite_empty_cache(4, 0);
  EXPECT_EQ(global_frames->refcount, 2);
}

TEST_F(SpriteUpdate, EmptyingFreesTheGlobalSetAfterTheSetsThatLinkToIt) {
  Frame* global_frames = frame_new(1, 1, 1, true);
  g_global = spriteset_for_frame(global_frames);
  sprite_cache_add(4, kGlobalSpriteRecord, global_frames);
  frame_unload(&global_frames);
  SpriteDataHooks data{};
  data.load_global_spriteset = held_global;
  set_sprite_data_hooks(data);
  write_walkabouts(1, 3);
  for (int r = 0; r < 3; r++) {
    Frame* f = frame_load(4, r);
    frame_unload(&f);
  }
  testkit::MessageSinkScope sink;
  // Each of the three sets holds a reference to the global one. Were it removed before them, it
  // would still count as held and be reported as a leak, so an empty sink shows that the order is
  // right.
  sprite_empty_cache(-2);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{});
  EXPECT_EQ(sprite_cache_items(), 0);
}

// ---- Animations playing through a reload ----

RELOAD::ReloadDocument* empty_document(const std::string&, std::int32_t, std::int32_t) {
  RELOAD::ReloadDocument* doc = RELOAD::CreateDocument();
  // The document has a root and nothing below it, so the animations after a reload come from the
  // load_animations_node hook alone.
  RELOAD::SETROOTNODE(doc, RELOAD::CREATENODE(doc, "rgfx"));
  return doc;
}
// The type's global animations as the reloaded file has them: "walk" now
// shows frame id 1.
void reloaded_animations(RELOAD::ReloadNode*, SPRITESET* set) {
  // This appends, so the reload has to clear the old list first; otherwise the old "walk" would
  // still be the first entry.
  set->animations.push_back(Animation{"walk", "", {{animOpFrame, 1, 0}, {animOpWaitMS, 1000, 0}}});
}

// A reload replaces the animation list a playing state points into: the
// state starts its animation again from the new list, or ends it when the
// new one has none of that name. (Run under AddressSanitizer: before, the
// state read the freed list and set.)
TEST_F(SpriteUpdate, AnAnimationOfTheSetItselfEndsWhenTheReloadHasNone) {
  write_walkabouts(1, 1);
  FramePtr held(frame_load(4, 0));
  held->sprset->animations.push_back(Animation{"walk", "", {{animOpFrame, 100, 0}, {animOpWaitMS, 1000, 0}}});
  AnimationState state;
  state.sprset = held->sprset;
  animation_start(state, "walk", -1);
  // The first tick sets the frame and then enters the one-second wait, so the animation is still
  // running when the reload comes.
  EXPECT_TRUE(animation_advance(state));
  EXPECT_EQ(state.frame_num, 2);
  sprite_update_cache_type(4);
  EXPECT_EQ(state.sprset, held->sprset);
  // The walkabout file carries no animations, so the reloaded set has no "walk" and the state
  // ends. Its frame number stays at 2 and is still a valid index into the reloaded frames.
  EXPECT_FALSE(animation_advance(state));
  EXPECT_EQ(state.anim, nullptr);
  EXPECT_EQ(animation_frame(state), &held.get()[2]);
}

TEST_F(SpriteUpdate, AGlobalAnimationStartsAgainFromTheReloadedList) {
  FramePtr global_frames(frame_new(1, 1, 1, true));
  g_global = spriteset_for_frame(global_frames.get());
  g_global->animations.push_back(Animation{"walk", "", {{animOpFrame, 100, 0}, {animOpWaitMS, 1000, 0}}});
  sprite_cache_add(4, kGlobalSpriteRecord, global_frames.get());
  SpriteDataHooks data{};
  data.load_global_spriteset = held_global;
  data.load_rgfx_document = empty_document;
  data.load_animations_node = reloaded_animations;
  set_sprite_data_hooks(data);
  write_walkabouts(1, 1);
  FramePtr held(frame_load(4, 0));
  AnimationState state;
  state.sprset = held->sprset;
  animation_start(state, "walk", -1);
  EXPECT_TRUE(animation_advance(state));
  EXPECT_EQ(state.frame_num, 2);  // frame id 100
  sprite_update_cache_type(4);
  // The global set is also refilled in place, so the link and the test's pointer still match after
  // the reload.
  ASSERT_EQ(state.sprset->global, g_global);
  EXPECT_TRUE(animation_advance(state));
  EXPECT_EQ(state.frame_num, 1);  // frame id 1, from the reloaded list
  EXPECT_EQ(state.anim, &g_global->animations[0]);
}

// ---- Animations ----

class Animations : public SpriteCache {
 protected:
  void SetUp() override {
    SpriteCache::SetUp();
    frames.reset(frame_new(4, 4, 4, true));
    // The ids hold a duplicate (5) and a gap between 5 and 9 so that the lookup of frames by id
    // can be tested on both.
    std::int32_t ids[] = {0, 5, 5, 9};
    for (int i = 0; i < 4; i++) frames.get()[i].frameid = ids[i];
    state.sprset = spriteset_for_frame(frames.get());
    SpriteDataHooks data{};
    data.game_tick_ms = [] { return 55; };
    set_sprite_data_hooks(data);
  }
  void add(const std::string& name, const std::string& variant, std::vector<AnimationOp> ops) {
    // Adding may move the whole list in memory, so pointers to its animations must be taken after
    // the last add.
    state.sprset->animations.push_back(Animation{name, variant, std::move(ops)});
  }
  FramePtr frames;
  AnimationState state;
};

TEST_F(Animations, MillisecondsBecomeWholeTicksOfTheGame) {
  struct Case {
    std::int32_t ms, frames;
  } cases[] = {{0, 1}, {54, 1}, {110, 2}, {164, 2}, {165, 3}, {-20, 1}};
  // Ticks are the milliseconds divided by 55, rounded down, but at least 1: 164 gives 2, 165 gives
  // 3, and 0 or a negative time still waits one tick.
  for (const Case& c : cases) EXPECT_EQ(ms_to_frames(c.ms), c.frames) << c.ms;
}

TEST_F(Animations, BothWaitCodesWaitMilliseconds) {
  for (std::int32_t code : {animOpWait, animOpWaitMS}) {
    state.sprset->animations.clear();
    add("a", "", {{code, 110, 0}, {animOpFrame, 9, 0}});
    animation_start(state, "a", 1);
    // The pass before left the frame number at 3, which would hide a wait that ends too early.
    state.frame_num = 0;
    // 110 ms are two ticks, so the first two calls stay in the wait and the third goes on to the
    // frame op, where id 9 is index 3.
    EXPECT_TRUE(animation_advance(state));
    EXPECT_TRUE(animation_advance(state));
    EXPECT_EQ(state.frame_num, 0) << code;
    EXPECT_TRUE(animation_advance(state));  // the third tick ends the wait
    EXPECT_EQ(state.frame_num, 3) << code;
    EXPECT_EQ(state.anim, nullptr);
  }
}

TEST_F(Animations, SetFrameFindsTheFrameById) {
  struct Case {
    // An id that occurs twice gives its first frame, 5 at index 1. A missing id gives the last
    // frame with a smaller id, so 7 falls back to index 2 and 100 to index 3; below the smallest
    // id it is index 0.
    std::int32_t id, index;
  } cases[] = {{5, 1}, {9, 3}, {7, 2}, {100, 3}, {-1, 0}, {0, 0}};
  for (const Case& c : cases) {
    state.sprset->animations.clear();
    add("f", "", {{animOpFrame, c.id, 0}});
    animation_start(state, "f", 1);
    animation_advance(state);
    EXPECT_EQ(state.frame_num, c.index) << c.id;
    EXPECT_EQ(animation_frame(state), &frames.get()[c.index]);
  }
}

TEST_F(Animations, ALoopWithoutAWaitIsStoppedAfterTenPasses) {
  add("spin", "", {{animOpRelOffset, 1, 0}});
  testkit::MessageSinkScope sink;
  animation_start(state, "spin", -1);
  EXPECT_FALSE(animation_advance(state));
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "animation 'spin' got stuck in an infinite loop"));
  EXPECT_EQ(state.anim, nullptr);
  // The op has run eleven times when the loop is stopped: the first pass and ten repeats.
  EXPECT_EQ(state.offset.x, 11);
}

TEST_F(Animations, RepeatCountsLoopsAndOffsetsMove) {
  add("r", "", {{animOpRelOffset, 2, 1}, {animOpWaitMS, 55, 0}, {animOpRepeat, 0, 0}});
  animation_start(state, "r", 3);
  int ticks = 0;
  // The tick limit keeps the test from hanging if the animation never ends.
  while (state.anim && ticks < 20) {
    animation_advance(state);
    ticks++;
  }
  // Three passes each move the offset by (2, 1), which makes (6, 3).
  EXPECT_EQ(state.offset.x, 6);
  EXPECT_EQ(state.offset.y, 3);
  state.sprset->animations.clear();
  add("s", "", {{animOpSetOffset, -4, 7}});
  animation_start(state, "s", 1);
  EXPECT_TRUE(animation_advance(state));
  EXPECT_EQ(state.offset.x, -4);
  EXPECT_EQ(state.offset.y, 7);
}

TEST_F(Animations, VariantsFallBack) {
  add("walk", "", {});
  add("walk", "up", {});
  add("walk", "down", {});
  add("walk", "left", {});
  add("run", "", {});
  Animation* all = state.sprset->animations.data();
  SPRITESET& set = *state.sprset;
  // The part after the space is the variant. An exact match wins, then another variant of the same
  // name is taken; an unknown name gives null.
  EXPECT_EQ(set.find_animation("walk left"), &all[3]);
  EXPECT_EQ(set.find_animation("walk right"), &all[3]);  // the last of another variant
  EXPECT_EQ(set.find_animation("walk"), &all[0]);
  EXPECT_EQ(set.find_animation("run fast"), &all[4]);
  EXPECT_EQ(set.find_animation("jump"), nullptr);
}

TEST_F(Animations, AnEmptyOpListEndsAtItsFirstStepAndBadCodesAreReported) {
  add("none", "", {});
  animation_start(state, "none", -1);
  // An animation without ops ends even when started with -1, the endless count. The step that ends
  // it still returns true, and only the next one, with nothing playing, returns false.
  EXPECT_TRUE(animation_step(state));
  EXPECT_EQ(state.anim, nullptr);
  EXPECT_FALSE(animation_step(state));
  add("bad", "", {{42, 0, 0}});
  testkit::MessageSinkScope sink;
  animation_start(state, "bad", 1);
  EXPECT_FALSE(animation_advance(state));
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "bad animation opcode 42 in 'bad'"));
}

TEST_F(Animations, SetsDescribeThemselves) {
  add("a", "", {});
  std::string text = spriteset_describe(state.sprset);
  // Just the text up to the address is compared, because the address differs from run to run.
  EXPECT_EQ(text.rfind("spriteset:<4 frames: 0x", 0), 0u) << text;
  EXPECT_NE(text.find(", 0 animations>"), std::string::npos) << text;
  EXPECT_NE(frame_describe(frames.get()).find(text), std::string::npos);
  testkit::MessageSinkScope sink;
  SPRITESET later;
  // A sprite set can be attached only to the first frame of an array, so the second one is refused
  // with a report and the set's frames pointer stays null.
  later.constructor(&frames.get()[1]);
  EXPECT_EQ(later.frames, nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "SPRITESET.constructor: need first Frame in array"));
}

}  // namespace
