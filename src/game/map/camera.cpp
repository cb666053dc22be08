/*
 * Moves camera_pos on each update_camera call and then applies the map's edge rule. The mode sits
 * in gen word 45 and its arguments in the words after it; the handlers read these, count them down
 * and write back kCameraStopped when a movement ends. While the free camera is on, it replaces the
 * mode handlers, but the edge rule still follows. Sums are taken in 64 bits and saturated, so
 * extreme values cannot wrap around.
 */
#include "game/map/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/party/map_geometry.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/pages.h"
#include "script/handles.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"

namespace {

constexpr std::int32_t kTilePixels = 20;
// Control codes and the Shift scancode of the input layer.
constexpr std::int32_t kControlUp = -2, kControlDown = -3, kControlLeft = -4, kControlRight = -5;
constexpr std::int32_t kControlCancel = -9;
constexpr std::int32_t kScShift = 97;
constexpr std::int32_t kFreeStep = 15, kFreeFastStep = 50;

std::int32_t& mode() { return gen()[45]; }
// The meaning depends on the mode. A pan has direction, steps left and pixels per step in 1 to 3;
// a focus has the target x and y in 1 and 2 and the speed of each axis in 3 and 4.
std::int32_t& arg(std::int32_t n) { return gen()[45 + n]; }

// Arrows step while held, as the party's do: a tap within a tick counts.
bool held(std::int32_t key) { return keyval(key) > 0; }

void free_camera() {
  PlayState& p = play_state();
  const std::int32_t step = held(kScShift) ? kFreeFastStep : kFreeStep;
  std::int64_t x = p.camera_pos.x, y = p.camera_pos.y;
  if (held(kControlUp)) y -= step;
  if (held(kControlDown)) y += step;
  if (held(kControlLeft)) x -= step;
  if (held(kControlRight)) x += step;
  p.camera_pos = XYPair{saturate_int32(x), saturate_int32(y)};
  // Tested after the move, so this update still steps freely and the mode handlers take over on
  // the next one.
  if (held(kControlCancel)) {
    p.debug_message = DebugMessage{kNormalCameraRestored, kNormalCameraRestoredTicks};
    p.free_camera = false;
  }
}

void follow_hero() {
  const std::int32_t rank = arg(1);
  if (rank < 0 || rank >= kActivePartySlots || !hero_motion().holds(rank)) return;
  Slice* walkabout = hero_motion()[rank].walkabout;
  // A walkabout parked under Reserve is not followed: the camera holds its place and the mode
  // stays, so following resumes once it is moved elsewhere.
  if (!walkabout || walkabout->Parent == game_slices().Reserve) return;
  center_camera_on_walkabout(walkabout);
}

void follow_npc() {
  const std::int32_t i = arg(1);
  const NPCInstances& npcs = npc_instances();
  // Unlike a missing hero, a missing NPC ends the mode, so an instance filled later is not picked
  // up.
  if (i < 0 || i >= kMapNPCInstances || std::size_t(i) >= npcs.size() || npcs[std::size_t(i)].id < 1) {
    mode() = kCameraStopped;
    return;
  }
  center_camera_on_walkabout(npc_walkabouts()[std::size_t(i)]);
}

void pan() {
  if (arg(2) < 1) {
    mode() = kCameraStopped;
    return;
  }
  move_by_direction(play_state().camera_pos, arg(1), arg(3));
  // With 3 steps of 5 pixels, three updates move 15 pixels and the third already stops the mode.
  arg(2)--;
  if (arg(2) < 1) mode() = kCameraStopped;
}

// One axis of a focus: a step of speed towards the target, or the target
// itself with the speed cleared once it is within a step.
void focus_axis(std::int32_t& pos, std::int32_t target, std::int32_t& speed) {
  // From 0 to 25 at speed 10 the axis goes 10, 20, 25, and the last step clears the speed.
  const std::int64_t distance = std::int64_t{target} - pos;
  if (std::llabs(distance) > speed) {
    pos = saturate_int32(distance > 0 ? std::int64_t{pos} + speed : std::int64_t{pos} - speed);
  } else {
    speed = 0;
    pos = target;
  }
}

void focus() {
  XYPair& pos = play_state().camera_pos;
  // A finished axis has speed 0 and no longer moves while the other is still under way, even if
  // the edge rule has pushed it off its target.
  focus_axis(pos.x, arg(1), arg(3));
  focus_axis(pos.y, arg(2), arg(4));
  // The frame's edge rule follows; the mode ends on the speeds alone.
  if (arg(3) == 0 && arg(4) == 0) mode() = kCameraStopped;
}

void follow_slice() {
  const std::int32_t handle = arg(1);
  // Checked on every update, because the slice may be gone since the last one.
  if (!valid_plotslice(handle, 0)) {
    mode() = kCameraStopped;
    return;
  }
  CENTER_CAMERA_ON_SLICE(plotslice_at(handle));
}

// Crop: a map narrower than the screen is centred on it.
std::int32_t crop_axis(std::int32_t pos, std::int64_t map, std::int64_t screen) {
  // Map 1000, screen 320, pos 900 gives 680. Map 200, screen 320 gives extra 120 and so -60,
  // whatever pos is.
  const std::int64_t extra = std::max<std::int64_t>(0, screen - map);
  return saturate_int32(std::max<std::int64_t>(std::min<std::int64_t>(pos, map - screen), 0) - extra / 2);
}

}  // namespace

void move_by_direction(XYPair& pos, std::int32_t dir, std::int32_t n) {
  // 0 is up, 1 right, 2 down, 3 left; another value leaves pos alone.
  switch (dir) {
    case 0: pos.y = saturate_int32(std::int64_t{pos.y} - n); break;
    case 1: pos.x = saturate_int32(std::int64_t{pos.x} + n); break;
    case 2: pos.y = saturate_int32(std::int64_t{pos.y} + n); break;
    case 3: pos.x = saturate_int32(std::int64_t{pos.x} - n); break;
    default: break;
  }
}

void CENTER_CAMERA_ON_SLICE(Slice* sl) {
  if (!sl) {
    debug_at_errlvl(ErrorLevel::BugScreen, "CENTER_CAMERA_ON_SLICE: NULL slice");
    return;
  }
  // ScreenPos is a stored result, so it is brought up to date before being read.
  RefreshSliceScreenPos(sl);
  const Slice* map_root = game_slices().MapRoot;
  const XYPair root_pos = map_root ? map_root->ScreenPos : XYPair{};
  const Frame* page = page_frame(game_draw_page());
  const std::int32_t half_w = page ? page->w / 2 : 0, half_h = page ? page->h / 2 : 0;
  // Subtracting the map root turns a screen position into a map position; subtracting half the
  // page turns the wanted middle into the view's top left corner.
  const double x = double(sl->ScreenPos.x) + sl->Size.x * 0.5 - root_pos.x - half_w;
  const double y = double(sl->ScreenPos.y) + sl->Size.y * 0.5 - root_pos.y - half_h;
  play_state().camera_pos = XYPair{saturate_int32(std::int64_t(std::nearbyint(x))),
                                   saturate_int32(std::int64_t(std::nearbyint(y)))};
}

void center_camera_on_walkabout(Slice* walkabout) {
  if (!walkabout) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "NULL walkabout slice in center_camera_on_walkabout");
    return;
  }
  // 0 centres on the container, other values on its sprite. 2 also takes out the sprite's own y
  // offset, so raising the sprite within its container does not move the camera.
  const std::int32_t what = gen()[228];
  if (what == 0) {
    CENTER_CAMERA_ON_SLICE(walkabout);
    return;
  }
  Slice* sprite = LookupSlice(lookup::walkabout_sprite, walkabout);
  CENTER_CAMERA_ON_SLICE(sprite);
  if (what == 2 && sprite) {
    XYPair& pos = play_state().camera_pos;
    pos.y = saturate_int32(std::int64_t{pos.y} - sprite->Pos.y);
  }
}

XYPair camera_view_size() {
  const Slice* root = game_slices().Root;
  return root ? root->Size : XYPair{};
}

XYPair camera_limited_to_map(XYPair pos) {
  const XYPair tiles = map_size();
  const std::int64_t map_w = std::int64_t{tiles.x} * kTilePixels, map_h = std::int64_t{tiles.y} * kTilePixels;
  const XYPair screen = camera_view_size();
  switch (gmap_word(5)) {
    case 0: return XYPair{crop_axis(pos.x, map_w, screen.x), crop_axis(pos.y, map_h, screen.y)};
    case 1: {
      // The view's middle is wrapped into the map, not its corner.
      std::int32_t x = saturate_int32(std::int64_t{pos.x} + screen.x / 2);
      std::int32_t y = saturate_int32(std::int64_t{pos.y} + screen.y / 2);
      wrap_map_position(x, y, kTilePixels);
      return XYPair{saturate_int32(std::int64_t{x} - screen.x / 2), saturate_int32(std::int64_t{y} - screen.y / 2)};
    }
    default: return pos;
  }
}

void limit_camera_to_map() {
  XYPair& pos = play_state().camera_pos;
  const XYPair limited = camera_limited_to_map(pos);
  // Compared before pos is overwritten. Only a pan ends at the edge; the follow modes and focus
  // keep running.
  if (gmap_word(5) == 0 && mode() == kCameraPan && (limited.x != pos.x || limited.y != pos.y))
    mode() = kCameraStopped;
  pos = limited;
}

void update_camera() {
  if (play_state().free_camera) {
    free_camera();
  } else {
    switch (mode()) {
      case kCameraFollowHero: follow_hero(); break;
      case kCameraFollowNPC: follow_npc(); break;
      case kCameraPan: pan(); break;
      case kCameraFocus: focus(); break;
      case kCameraFollowSlice: follow_slice(); break;
      default: break;
    }
  }
  limit_camera_to_map();
}

void install_camera_hooks() {
  // Starts from the live table so that hooks installed by other modules survive the set.
  GameLoopHooks loop = game_loop_hooks();
  hooks::fill_if_default(loop, default_game_loop_hooks(), &GameLoopHooks::update_camera, update_camera);
  set_game_loop_hooks(loop);
}
