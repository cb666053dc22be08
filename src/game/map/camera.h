// The camera: which part of the map is on screen. camera_pos (the map pixel
// at the screen's top-left, in the play state) is updated once a frame just
// before drawing, from the mode the scripts choose in general word 45 with
// its arguments in words 46-49, then cropped to the map or wrapped around
// it by the map's edge mode (map word 5). The debug free camera overrides
// the mode.
//
// Modes: 0 follow party rank (46); 1 follow NPC instance (46); 2 pan in
// direction 46 for 47 ticks by 48 pixels a tick; 3 focus on (46, 47) at
// speeds (48, 49); 4 follow script slice handle 46; any other value (-1)
// stopped. Word 228 says what of a walkabout is centred: 0 its container,
// 1 its sprite, 2 its sprite without the sprite's own vertical offset.
#pragma once

#include <cstdint>

#include "core/xypair.h"

struct Slice;

constexpr std::int32_t kCameraStopped = -1;
constexpr std::int32_t kCameraFollowHero = 0;
constexpr std::int32_t kCameraFollowNPC = 1;
constexpr std::int32_t kCameraPan = 2;
constexpr std::int32_t kCameraFocus = 3;
constexpr std::int32_t kCameraFollowSlice = 4;

// The free camera's message and how many ticks it shows.
constexpr const char* kNormalCameraRestored = "Normal camera restored";
constexpr std::int32_t kNormalCameraRestoredTicks = 45;

// Once a frame: the free camera or the mode, then the edge rule.
void update_camera();
// Centres on a walkabout container as word 228 says; a null slice is
// logged as an error and changes nothing.
void center_camera_on_walkabout(Slice* walkabout);
// Centres the draw page on the slice's middle, relative to the map root.
// A null slice is an engine bug.
void CENTER_CAMERA_ON_SLICE(Slice* sl);
// Crop (map word 5 = 0), wrap (1) or leave (other values) the camera. A
// crop that moves a running pan stops it.
void limit_camera_to_map();
// The same edge rule on any camera position (a focus target), the mode
// left as it is.
XYPair camera_limited_to_map(XYPair pos);
// The screen the camera shows: the root slice's size, 0 by 0 while no
// game tree exists.
XYPair camera_view_size();
// Moves a position n pixels: 0 up, 1 right, 2 down, 3 left; other
// directions do nothing.
void move_by_direction(XYPair& pos, std::int32_t dir, std::int32_t n);

// Fills GameLoopHooks::update_camera.
void install_camera_hooks();
