// The camera on a 320x200 screen: the edge rules (crop of maps smaller and
// larger than the screen, wrap, unlimited), each mode and its end, what a
// walkabout centres on, and the free camera's keys and message.
#include "game/map/camera.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_test_util.h"
#include "gamedata/session.h"
#include "graphics/input_fixture.h"
#include "kit/message_sink.h"
#include "script/handles.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kScUp = 72, kScDown = 80, kScLeft = 75, kScRight = 77, kScEsc = 1, kScLeftShift = 42;
// Values for gmap word 5, which selects the edge rule. A value outside these three, such as 7,
// behaves like kUnlimited.
constexpr std::int32_t kCrop = 0, kWrap = 1, kUnlimited = 2;

// Gives update_camera() what it reads: a slice tree with a 320x200 root, a full-sized map record
// and a map size. Half the screen, 160 by 100, recurs in the expected positions below.
class Camera : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    make_start_pages();
    init_slices();
    game_slice_tree_setup();
    ASSERT_NE(game_slices().Root, nullptr);
    game_slices().Root->Size = XYPair{320, 200};
    // This must come before set_map(): the array starts with only word 0, and set_map() writes
    // word 5.
    dim_gmap(760);
    set_map(30, 20, kCrop);
  }
  // The world member outlives this call, because a fixture's members are destroyed only after
  // TearDown() returns.
  void TearDown() override {
    reset_game_floor_state();
    reset_slices_state();
    InputTest::TearDown();
  }
  // The size is in tiles of 20 pixels, so the usual 30x20 map measures 600x400 pixels.
  static void set_map(std::int32_t w, std::int32_t h, std::int32_t edge) {
    map_size() = XYPair{w, h};
    gmap()[5] = edge;
  }
  // Word 45 is the mode and words 46 to 49 its arguments. A pan reads them as direction, ticks
  // left and step; a focus as target x, target y, step x and step y; the follow modes take a hero
  // rank, an NPC index or a slice handle from word 46.
  static void set_mode(std::int32_t mode, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0,
                       std::int32_t d = 0) {
    gen()[45] = mode;
    gen()[46] = a;
    gen()[47] = b;
    gen()[48] = c;
    gen()[49] = d;
  }
  static XYPair& camera() { return play_state().camera_pos; }
  // A 20x20 container at map pixel (x, y) on map layer 0, with a walkabout
  // sprite 8 pixels up inside it.
  static Slice* walkabout_at(std::int32_t x, std::int32_t y) {
    Slice* sl = NewSliceByType(slContainer, game_slices().MapLayer[0], 0);
    sl->Pos = XYPair{x, y};
    sl->Size = XYPair{20, 20};
    Slice* sprite = NewSliceByType(slContainer, sl, lookup::walkabout_sprite);
    // The 8 pixel offset separates the sprite's middle from the container's, so a test can tell
    // which of them was centred.
    sprite->Pos = XYPair{0, -8};
    sprite->Size = XYPair{20, 20};
    return sl;
  }
  worldtest::WorldScope world;
};

// The map size is in tiles, while from and to are camera positions in pixels before and after one
// update.
struct EdgeCase {
  const char* what;
  std::int32_t map_w, map_h, edge;
  XYPair from, to;
};

// Cropping centres a map smaller than the screen: 10x8 tiles are 200x160 pixels, so x is (200 -
// 320) / 2 = -60 and y is (160 - 200) / 2 = -20. The axes are handled apart, which is why the
// wide, short map keeps x 40 but gets y -50. On a larger map the limit is map less screen: 600 -
// 320 = 280 and 400 - 200 = 200. Wrapping works on the middle of the view: x -200 has its middle
// at -40, which becomes 560 on a 600 pixel map, and 560 - 160 = 400.
TEST_F(Camera, EdgeRules) {
  const EdgeCase cases[] = {
      {"small map centred", 10, 8, kCrop, {0, 0}, {-60, -20}},
      {"small map centred wherever it was", 10, 8, kCrop, {500, -300}, {-60, -20}},
      {"large map, inside", 30, 20, kCrop, {100, 50}, {100, 50}},
      {"large map, before its top-left", 30, 20, kCrop, {-50, -1}, {0, 0}},
      {"large map, past its far edges", 30, 20, kCrop, {1000, 1000}, {280, 200}},
      {"map the screen's size", 16, 10, kCrop, {7, 7}, {0, 0}},
      {"wide but short map", 30, 5, kCrop, {40, 40}, {40, -50}},
      {"narrow map centred", 15, 10, kCrop, {0, 0}, {-10, 0}},
      {"wrap past the far edge", 30, 20, kWrap, {600 + 5, 400 + 3}, {5, 3}},
      {"wrap: only the view's middle is wrapped", 30, 20, kWrap, {-5, -3}, {-5, -3}},
      {"wrap before the near edge", 30, 20, kWrap, {-200, -150}, {400, 250}},
      {"wrap inside keeps", 30, 20, kWrap, {100, 50}, {100, 50}},
      {"wrap without a map keeps", 0, 0, kWrap, {123, -45}, {123, -45}},
      {"unlimited", 30, 20, kUnlimited, {-1000, 5000}, {-1000, 5000}},
      {"unlimited, another value", 30, 20, 7, {-1000, 5000}, {-1000, 5000}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    set_map(c.map_w, c.map_h, c.edge);
    // With the mode stopped, only the edge rule can move the camera.
    set_mode(kCameraStopped);
    camera() = c.from;
    update_camera();
    EXPECT_EQ(camera(), c.to);
    EXPECT_EQ(gen()[45], kCameraStopped);
  }
}

// Runs the given number of updates from one position, then compares both the camera and the five
// mode words, since a mode keeps its progress in those words.
struct ModeCase {
  const char* what;
  std::int32_t map_w, map_h;
  std::vector<std::int32_t> mode;  // words 45-49
  XYPair from;
  std::int32_t frames;
  XYPair to;
  std::vector<std::int32_t> after;  // words 45-49
};

// Pan directions are 0 up, 1 right, 2 down and 3 left. Each update moves one step and takes one
// tick off word 47, and the mode becomes -1 when none are left. A pan also ends early when the
// edge rule corrects it: from 270 a step of 20 reaches 290, is cropped to 280 and stops with 9
// ticks unused. Direction 4 needs no correction, so it stands still and goes on counting down.
TEST_F(Camera, PanFocusAndStopped) {
  const ModeCase cases[] = {
      {"pan right, one tick", 30, 20, {kCameraPan, 1, 3, 10, 0}, {100, 100}, 1, {110, 100}, {kCameraPan, 1, 2, 10, 0}},
      {"pan ends with its ticks", 30, 20, {kCameraPan, 1, 3, 10, 0}, {100, 100}, 3, {130, 100}, {-1, 1, 0, 10, 0}},
      {"pan up", 30, 20, {kCameraPan, 0, 2, 7, 0}, {100, 100}, 2, {100, 86}, {-1, 0, 0, 7, 0}},
      {"pan down", 30, 20, {kCameraPan, 2, 1, 7, 0}, {100, 100}, 1, {100, 107}, {-1, 2, 0, 7, 0}},
      {"pan left", 30, 20, {kCameraPan, 3, 5, 4, 0}, {100, 100}, 1, {96, 100}, {kCameraPan, 3, 4, 4, 0}},
      {"pan of no ticks stops", 30, 20, {kCameraPan, 1, 0, 10, 0}, {100, 100}, 1, {100, 100}, {-1, 1, 0, 10, 0}},
      {"pan at the edge stops at once", 30, 20, {kCameraPan, 1, 10, 20, 0}, {270, 0}, 1, {280, 0}, {-1, 1, 9, 20, 0}},
      {"pan off the top stops at once", 30, 20, {kCameraPan, 0, 10, 20, 0}, {0, 5}, 1, {0, 0}, {-1, 0, 9, 20, 0}},
      {"pan in another direction stands", 30, 20, {kCameraPan, 4, 2, 20, 0}, {50, 50}, 1, {50, 50},
       {kCameraPan, 4, 1, 20, 0}},
      {"pan on a small map stops", 10, 8, {kCameraPan, 1, 5, 10, 0}, {-60, -20}, 1, {-60, -20}, {-1, 1, 4, 10, 0}},
      {"focus steps", 30, 20, {kCameraFocus, 200, 150, 30, 100}, {100, 100}, 1, {130, 150},
       {kCameraFocus, 200, 150, 30, 0}},
      {"focus lands exactly and ends", 30, 20, {kCameraFocus, 200, 150, 30, 100}, {100, 100}, 4, {200, 150},
       {-1, 200, 150, 0, 0}},
      {"focus a step away lands at once", 30, 20, {kCameraFocus, 130, 100, 30, 30}, {100, 100}, 1, {130, 100},
       {-1, 130, 100, 0, 0}},
      {"focus on the way back", 30, 20, {kCameraFocus, 10, 20, 50, 50}, {100, 100}, 2, {10, 20}, {-1, 10, 20, 0, 0}},
      {"focus past the map is cropped", 30, 20, {kCameraFocus, 1000, 0, 2000, 5}, {0, 0}, 1, {280, 0},
       {-1, 1000, 0, 0, 0}},
      {"focus on a small map", 10, 8, {kCameraFocus, 300, 300, 1000, 1000}, {0, 0}, 1, {-60, -20},
       {-1, 300, 300, 0, 0}},
      {"stopped", 30, 20, {kCameraStopped, 1, 9, 9, 9}, {40, 30}, 3, {40, 30}, {-1, 1, 9, 9, 9}},
      {"another value is stopped", 30, 20, {9, 1, 9, 9, 9}, {40, 30}, 3, {40, 30}, {9, 1, 9, 9, 9}},
  };
  // A focus moves each axis by at most its own step. With x from 100 to 200 by 30 it passes 130,
  // 160 and 190 and lands on 200 in the fourth frame. An axis that arrives has its step word set
  // to 0, and the mode ends once both have. Arrival is judged before cropping, so a target of x
  // 1000 still ends the focus although the camera rests at 280.
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    set_map(c.map_w, c.map_h, kCrop);
    for (std::int32_t i = 0; i < 5; i++) gen()[45 + i] = c.mode[std::size_t(i)];
    camera() = c.from;
    for (std::int32_t f = 0; f < c.frames; f++) update_camera();
    EXPECT_EQ(camera(), c.to);
    for (std::int32_t i = 0; i < 5; i++) EXPECT_EQ(gen()[45 + i], c.after[std::size_t(i)]) << "word " << 45 + i;
  }
}

// Script words may hold any 32-bit value: steps are held at the ends of the
// range instead of wrapping round.
TEST_F(Camera, StepsStopAtTheEndsOfThe32BitRange) {
  // Without an edge rule the held value stays visible; cropping would bring it back inside the
  // map.
  set_map(30, 20, kUnlimited);
  set_mode(kCameraPan, 1, 5, INT32_MAX);
  camera() = XYPair{100, 100};
  update_camera();
  EXPECT_EQ(camera(), (XYPair{INT32_MAX, 100}));
  // -100 less INT32_MAX would be -2147483747, which is below INT32_MIN, so the camera is held at
  // INT32_MIN.
  set_mode(kCameraPan, 0, 5, INT32_MAX);
  camera() = XYPair{0, -100};
  update_camera();
  EXPECT_EQ(camera(), (XYPair{0, INT32_MIN}));

  // The distance between the two ends does not fit in 32 bits. A wrapped difference would be -1
  // and look like a target one pixel away, whereas the right result is one full step of 1000.
  set_mode(kCameraFocus, INT32_MAX, 0, 1000, 0);
  camera() = XYPair{INT32_MIN, 0};
  update_camera();
  EXPECT_EQ(camera(), (XYPair{INT32_MIN + 1000, 0}));

  press(kScRight);
  tick();
  play_state().free_camera = true;
  // The free camera's step is 15 and only 5 pixels are left before the end of the range.
  camera() = XYPair{INT32_MAX - 5, 0};
  update_camera();
  EXPECT_EQ(camera(), (XYPair{INT32_MAX, 0}));
}

struct WalkaboutCase {
  std::int32_t word228;
  XYPair to;
};

// A walkabout at map (300, 200) on a map root wherever the last frame put
// it: its middle comes to the middle of the page.
TEST_F(Camera, FollowingAHeroCentresWhatWord228Says) {
  // The container's middle is at (310, 210); less half the screen that gives (150, 110). With word
  // 228 at 1 the sprite, 8 pixels higher, is centred instead and y becomes 102. The value 2 gives
  // the container again.
  Slice* sl = walkabout_at(300, 200);
  game_slices().MapRoot->Pos = XYPair{-37, -11};
  const WalkaboutCase cases[] = {{0, {150, 110}}, {1, {150, 102}}, {2, {150, 110}}};
  for (const WalkaboutCase& c : cases) {
    SCOPED_TRACE(c.word228);
    gen()[228] = c.word228;
    hero_motion()[2].walkabout = sl;
    set_mode(kCameraFollowHero, 2);
    camera() = XYPair{0, 0};
    update_camera();
    EXPECT_EQ(camera(), c.to);
    EXPECT_EQ(gen()[45], kCameraFollowHero);
  }
}

// These cases neither move the camera nor end the mode, so following can resume once the hero has
// a walkabout on the map. Rank 0 has one parked under Reserve, rank 1 has none, and 4 and -1 lie
// outside hero_motion(), which runs from 0 to 3.
TEST_F(Camera, AHeroWithoutAWalkaboutOnTheMapLeavesTheCamera) {
  testkit::MessageSinkScope seen;
  Slice* parked = walkabout_at(300, 200);
  SetSliceParent(parked, game_slices().Reserve);
  hero_motion()[0].walkabout = parked;
  hero_motion()[1].walkabout = nullptr;
  // Rank 3 gets a usable walkabout so that a lookup which clamped rank 4 to the last slot would
  // move the camera and fail.
  hero_motion()[3].walkabout = walkabout_at(300, 200);
  for (std::int32_t rank : {0, 1, 4, -1}) {
    SCOPED_TRACE(rank);
    set_mode(kCameraFollowHero, rank);
    camera() = XYPair{40, 30};
    update_camera();
    EXPECT_EQ(camera(), (XYPair{40, 30}));
    EXPECT_EQ(gen()[45], kCameraFollowHero);
  }
  EXPECT_TRUE(seen.empty());
}

// The id is judged before the walkabout is looked up. Instance 6 has no walkabout either, yet its
// negative id stops the camera silently, while instance 8 with a positive id keeps the mode and
// logs an error. Instance 7 is left unfilled and so counts as deleted.
TEST_F(Camera, FollowingAnNPC) {
  npc_instances()[5].id = 3;
  npc_instances()[6].id = -3;  // hidden
  npc_instances()[8].id = 1;   // no walkabout made
  struct Case {
    const char* what;
    std::int32_t index;
    XYPair to;
    std::int32_t mode_after;
  } cases[] = {
      {"centred on its walkabout", 5, {150, 110}, kCameraFollowNPC},
      {"a deleted instance stops the camera", 7, {40, 30}, kCameraStopped},
      {"a hidden instance stops the camera", 6, {40, 30}, kCameraStopped},
      {"past the last instance", kMapNPCInstances, {40, 30}, kCameraStopped},
      {"before the first", -1, {40, 30}, kCameraStopped},
  };
  npc_walkabouts()[5] = walkabout_at(300, 200);
  testkit::MessageSinkScope seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_mode(kCameraFollowNPC, c.index);
    camera() = XYPair{40, 30};
    update_camera();
    EXPECT_EQ(camera(), c.to);
    EXPECT_EQ(gen()[45], c.mode_after);
  }
  EXPECT_TRUE(seen.empty());

  // An NPC whose walkabout is missing keeps the mode and says so.
  set_mode(kCameraFollowNPC, 8);
  camera() = XYPair{40, 30};
  update_camera();
  EXPECT_EQ(camera(), (XYPair{40, 30}));
  EXPECT_EQ(gen()[45], kCameraFollowNPC);
  EXPECT_EQ(seen.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::ErrorLine, "NULL walkabout slice in center_camera_on_walkabout"}}));
}

TEST_F(Camera, FollowingAScriptSlice) {
  testkit::MessageSinkScope seen;
  install_handle_hooks();
  Slice* sl = NewSliceByType(slContainer, game_slices().ScriptSprite, 0);
  sl->Pos = XYPair{200, 100};
  // The odd width puts the middle on a half pixel to exercise rounding. The height halves evenly,
  // so y is 100 + 15 + 50 - 100 = 65.
  sl->Size = XYPair{41, 30};
  const std::int32_t handle = create_plotslice_handle(sl);
  ASSERT_GT(handle, 0);
  // Where the last frame drew the map root.
  game_slices().MapRoot->Pos = XYPair{-100, -50};
  // Brings the map root's screen position into line with the Pos just set, because the expected
  // camera is measured from it.
  RefreshSliceScreenPos(game_slices().MapRoot);
  set_mode(kCameraFollowSlice, handle);
  update_camera();
  // 200 + 20.5 rounds to the even 220, then less the map root's -100 and
  // half the page: the map root moves with the camera.
  EXPECT_EQ(camera(), (XYPair{220 + 100 - 160, 115 + 50 - 100}));
  EXPECT_EQ(gen()[45], kCameraFollowSlice);

  // Deleting the slice leaves its handle in word 46 stale. The next update must notice that, stop
  // the mode and keep the camera where it is.
  DeleteSlice(sl);
  camera() = XYPair{40, 30};
  update_camera();
  EXPECT_EQ(camera(), (XYPair{40, 30}));
  EXPECT_EQ(gen()[45], kCameraStopped);
  set_mode(kCameraFollowSlice, 0);
  update_camera();
  EXPECT_EQ(gen()[45], kCameraStopped);
  EXPECT_TRUE(seen.empty()) << "the handle is checked silently";

  // Called directly with no slice, the function does report, unlike the mode's own handle check.
  CENTER_CAMERA_ON_SLICE(nullptr);
  EXPECT_TRUE(seen.has(ErrorLevel::BugScreen, "CENTER_CAMERA_ON_SLICE: NULL slice"));
}

struct FreeCase {
  const char* what;
  std::vector<std::int32_t> held;
  XYPair to;
};

// A plain key moves 15 pixels and Shift raises the step to 50: 100 - 50 = 50. Opposite keys both
// count and cancel out.
TEST_F(Camera, FreeCameraKeysOverrideTheMode) {
  const FreeCase cases[] = {
      {"no key", {}, {100, 100}},
      {"up", {kScUp}, {100, 85}},
      {"down and right", {kScDown, kScRight}, {115, 115}},
      {"left with Shift", {kScLeft, kScLeftShift}, {50, 100}},
      {"up and down cancel", {kScUp, kScDown}, {100, 100}},
      {"all four with Shift", {kScUp, kScDown, kScLeft, kScRight, kScLeftShift}, {100, 100}},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh devices release the keys held by the previous row.
    fakeinput::dev = fakeinput::Devices{};
    for (std::int32_t sc : c.held) press(sc);
    tick();
    play_state().free_camera = true;
    // A pan is armed in every row so that its untouched tick count shows the free camera replaced
    // the mode for that update.
    set_mode(kCameraPan, 1, 5, 10);
    camera() = XYPair{100, 100};
    update_camera();
    EXPECT_EQ(camera(), c.to);
    EXPECT_EQ(gen()[47], 5) << "the pan waits";
    EXPECT_TRUE(play_state().free_camera);
  }
  // The edge rule still holds.
  fakeinput::dev = fakeinput::Devices{};
  press(kScLeft);
  tick();
  // A step left gives 10 - 15 = -5, which the crop rule brings back to 0.
  camera() = XYPair{10, 0};
  update_camera();
  EXPECT_EQ(camera(), (XYPair{0, 0}));
}

TEST_F(Camera, CancelRestoresTheNormalCameraFor45Ticks) {
  // draw_game_screen() reaches the camera through the loop hook, so the hooks must be installed
  // first.
  install_game_hooks();
  ASSERT_EQ(game_loop_hooks().update_camera, &update_camera);
  press(kScEsc);
  press(kScRight);
  tick();
  play_state().free_camera = true;
  // After the free step to (115, 100) this focus needs 23 frames for x and 20 for y, so it
  // finishes within the 44 frames drawn below.
  set_mode(kCameraFocus, 0, 0, 5, 5);
  camera() = XYPair{100, 100};
  draw_game_screen();
  // The last step moves, then the camera is the mode's again from the
  // next frame.
  EXPECT_EQ(camera(), (XYPair{115, 100}));
  EXPECT_EQ(game_slices().MapRoot->Pos, (XYPair{-115, -100}));
  EXPECT_FALSE(play_state().free_camera);
  EXPECT_EQ(play_state().debug_message.text, "Normal camera restored");
  // This frame showed it once.
  EXPECT_EQ(play_state().debug_message.ticks, kNormalCameraRestoredTicks - 1);
  // One frame is already used, so the loop starts at 1 and draws the other 44, bringing the
  // message's ticks to exactly 0.
  for (std::int32_t i = 1; i < kNormalCameraRestoredTicks; i++) draw_game_screen();
  EXPECT_EQ(play_state().debug_message.ticks, 0);
  EXPECT_EQ(camera(), (XYPair{0, 0}));
  EXPECT_EQ(gen()[45], kCameraStopped);
}

}  // namespace
