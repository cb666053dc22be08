// Sprite sets: the record attached to the first Frame of a sprite set's
// array, carrying the set's animations, and the player of those
// animations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"

struct Frame;

struct AnimationOp {
  std::int32_t type;
  std::int32_t arg1;
  std::int32_t arg2;
};

struct Animation {
  std::string name;
  std::string variant;
  std::vector<AnimationOp> ops;
};

enum AnimOpType : std::int32_t {
  animOpWait = 0,  // milliseconds, like animOpWaitMS
  animOpWaitMS = 1,
  animOpFrame = 2,
  animOpRepeat = 3,
  animOpSetOffset = 4,
  animOpRelOffset = 5,
  animOpLAST = 5,
};
// Indexed by op code: the short name, the node name in saved animations,
// the description shown to the user.
extern const char* const anim_op_names[animOpLAST + 1];
extern const char* const anim_op_node_names[animOpLAST + 1];
extern const char* const anim_op_fullnames[animOpLAST + 1];

struct SPRITESET {
  std::vector<Animation> animations;
  Frame* frames = nullptr;  // owns this record
  SPRITESET* global = nullptr;  // holds one reference to global->frames
  // Counts the times the animation list was replaced by a reload of the
  // game's graphics: a playing AnimationState that sees it change starts
  // its animation again from the new list.
  std::uint32_t reloads = 0;

  // Attaches the set to the first Frame of an array.
  void constructor(Frame* first);
  // The animation of that name ("walk left": name "walk", variant "left"):
  // an exact variant, else the last one with another variant, else the
  // first without one; then the same in the global set; else null.
  Animation* find_animation(const std::string& name);
};

// The Frame's sprite set, made when it has none; null for a null Frame.
SPRITESET* spriteset_for_frame(Frame* frame);
// "spriteset:<N frames: 0xADDRESS, UBOUND animations>".
std::string spriteset_describe(const SPRITESET* set);
// Drops the reference the variable holds on a set's frames; nulls it.
void spriteset_unload(SPRITESET** var);
// Frees a set whose frames are being freed, with its global link.
void spriteset_destroy(SPRITESET* set);

// A small heap record whose second word is a Frame reference.
struct SpriteHolder {
  std::intptr_t data;
  Frame* frame;
};
// Drops the Frame reference, frees the record (std::free), nulls the variable.
void free_sprite_holder(SpriteHolder** holder);

// max(1, ms / the game's whole-millisecond tick length), rounded down.
std::int32_t ms_to_frames(std::int32_t ms);

struct AnimationState {
  SPRITESET* sprset = nullptr;
  std::int32_t frame_num = 0;
  Animation* anim = nullptr;  // null when none plays
  std::int32_t op_index = 0;
  std::int32_t wait_ticks = 0;
  // Passes still to play: 0 and 1 mean this is the last, negative forever.
  std::int32_t loops_left = 0;
  std::int32_t step_budget = 0;
  XYPair offset{};
  // What animation_start was asked, and the reload counts of the set and
  // of its global set at that time.
  std::string started_name;
  std::int32_t started_loops = 0;
  std::uint32_t set_reloads = 0, global_reloads = 0;
};

void animation_start(AnimationState& state, const std::string& name, std::int32_t loops);
// Runs one op (after starting the animation again when its set's list was
// reloaded); false when nothing plays or the animation broke off.
bool animation_step(AnimationState& state);
// Runs the ops of one tick; false when nothing plays or it broke off.
bool animation_advance(AnimationState& state);
// The set's current frame, or null when the number is outside the set.
Frame* animation_frame(const AnimationState& state);
