// The camera's commands: which walker or slice it follows, a pan, a focus
// on a tile or pixel, putting it anywhere, where it is, and the map screen.
// The mode goes in general word 45 and its arguments in words 46 to 49;
// the frame's camera update carries them out.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "commands/command_rows.h"
#include "core/numeric.h"
#include "game/game_state.h"
#include "game/map/camera.h"
#include "game/menus/menu_screens.h"
#include "gamedata/session.h"
#include "script/fibres.h"
#include "script/handles.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kTile = 20;

std::int32_t& word(std::int32_t n) { return gen()[45 + n]; }

void set_mode(std::int32_t mode) { word(0) = mode; }

void camerafollowshero() {
  set_mode(kCameraFollowHero);
  word(1) = std::clamp(arg(0), 0, 3);
}

void camerafollowsnpc() {
  NPCInstance* npc = commands::found_npc(0);
  if (!npc) return;
  set_mode(kCameraFollowNPC);
  word(1) = commands::npc_index(*npc);
}

void pancamera() {
  set_mode(kCameraPan);
  word(1) = std::clamp(arg(0), 0, 3);
  const std::int32_t step = std::max(arg(2), 1);
  word(2) = rounded_int32(20.0 / step * std::max(arg(1), 0));
  word(3) = step;
}

// A focus on the camera position (x, y), both held at the 32-bit ends:
// the target limited to the map, both speeds abs(speed) held likewise.
void focus_on(double x, double y) {
  set_mode(kCameraFocus);
  const XYPair target = camera_limited_to_map(XYPair{rounded_int32(x), rounded_int32(y)});
  word(1) = target.x;
  word(2) = target.y;
  const std::int32_t speed = saturate_int32(std::llabs(std::int64_t{arg(2)}));
  word(3) = speed;
  word(4) = speed;
}

void focuscamera() {
  const XYPair screen = camera_view_size();
  focus_on(double(arg(0)) * kTile - (double(screen.x) - kTile) * 0.5,
           double(arg(1)) * kTile - (double(screen.y) - kTile) * 0.5);
}

void focuscameraonpixel() {
  const XYPair screen = camera_view_size();
  focus_on(double(arg(0)) - double(screen.x) * 0.5, double(arg(1)) - double(screen.y) * 0.5);
}

void camerafollowsslice() {
  if (!valid_plotslice(arg(0), 5)) return;
  set_mode(kCameraFollowSlice);
  word(1) = arg(0);
}

void putcamera() {
  set_mode(kCameraStopped);
  play_state().camera_pos = camera_limited_to_map(XYPair{arg(0), arg(1)});
}

void camerapixelx() { give(play_state().camera_pos.x); }
void camerapixely() { give(play_state().camera_pos.y); }

// Waits; the world's wait check ends it once the pan or focus is over.
void waitforcamera() { script_start_waiting(0, 0); }

// The map screen on the leader's position (trail entry 0).
void showminimap() {
  run_unprofiled([] { menu_screen_hooks().minimap(cats()[0].x, cats()[0].y); });
}

constexpr auto kRows = std::to_array<CommandRow>({
    {38, camerafollowshero},
    {39, camerafollowsnpc},
    {40, pancamera},
    {41, focuscamera},
    {603, focuscameraonpixel},
    {569, camerafollowsslice},
    {137, putcamera},
    {142, camerapixelx},
    {143, camerapixely},
    {42, waitforcamera},
    {151, showminimap},
});

}  // namespace

std::span<const CommandRow> world_camera_commands() { return kRows; }
