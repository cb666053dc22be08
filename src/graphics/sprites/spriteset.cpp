/*
 * Attaches animation lists to sprite frame arrays and plays them. The frames own their SPRITESET,
 * and the set in turn holds a reference to the frames of its global set, where names missing from
 * its own list are looked up. animation_start resets an AnimationState, animation_advance calls
 * animation_step until the tick ends in a wait or the animation is over, and animation_frame then
 * gives the picture to show. The state points into the set's animation list, so both players
 * compare reload counts before they use that pointer.
 */
#include "graphics/sprites/spriteset.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/sprites/spritedata.h"

const char* const anim_op_names[animOpLAST + 1] = {"wait", "wait", "frame", "repeat", "set offset", "add offset"};
const char* const anim_op_node_names[animOpLAST + 1] = {"wait",   "waitms",    "frame",
                                                         "repeat", "setoffset", "addoffset"};
const char* const anim_op_fullnames[animOpLAST + 1] = {"Wait (num frames)", "Wait (seconds)",
                                                        "Set frame",         "Repeat animation",
                                                        "Move to offset (unimp)", "Add to offset (unimp)"};

namespace {

// How many times an animation may go back to its start without waiting before animation_advance
// calls it stuck. A running wait refills it.
constexpr std::int32_t kStepBudget = 10;

// Among the animations called `name`: the one of `variant`, else the last
// of another variant, else the first of none.
Animation* find_in(std::vector<Animation>& animations, const std::string& name, const std::string& variant) {
  Animation* fallback = nullptr;
  for (Animation& anim : animations) {
    if (anim.name != name) continue;
    if (anim.variant == variant) return &anim;
    if (!anim.variant.empty() || !fallback) fallback = &anim;
  }
  return fallback;
}

void end_animation(AnimationState& state) { state.anim = nullptr; }

// A set without a global one counts as 0, so gaining or losing a global set can also show up as a
// change.
std::uint32_t global_reloads(const SPRITESET* set) { return set && set->global ? set->global->reloads : 0; }

// A reload frees the list the playing animation lives in; the one of its
// name in the new list takes over from its start.
void restart_if_reloaded(AnimationState& state) {
  // After a reload state.anim may point at freed memory, so it is only tested for null here. The
  // restart goes by the saved name, not by anim->name, and with the full number of loops first
  // asked for.
  if (!state.anim || !state.sprset) return;
  if (state.sprset->reloads == state.set_reloads && global_reloads(state.sprset) == state.global_reloads) return;
  animation_start(state, state.started_name, state.started_loops);
}

// The first index whose frame has that id, else the last whose id is below.
std::int32_t frame_with_id(const Frame* frames, std::int32_t id) {
  if (!frames) return 0;
  std::int32_t below = 0;
  for (std::int32_t i = 0; i < frames->arraylen; i++) {
    if (frames[i].frameid == id) return i;
    if (frames[i].frameid < id) below = i;
  }
  return below;
}

}  // namespace

void SPRITESET::constructor(Frame* first) {
  animations.clear();
  global = nullptr;
  frames = nullptr;
  // An element inside an array can't carry the set. On refusal frames stays null, which is how
  // spriteset_for_frame notices and deletes the record.
  if (!first || (first->flags & FRAME_ARRAYELEM)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SPRITESET.constructor: need first Frame in array");
    return;
  }
  frames = first;
  first->sprset = this;
}

Animation* SPRITESET::find_animation(const std::string& wanted) {
  // The split is at the first blank, so a variant may contain blanks itself.
  std::size_t blank = wanted.find(' ');
  std::string name = wanted.substr(0, blank);
  std::string variant = blank == std::string::npos ? "" : wanted.substr(blank + 1);
  Animation* found = find_in(animations, name, variant);
  // A match by name alone in the set's own list, even with another variant, keeps the global set
  // from being searched.
  if (!found && global && global != this) found = find_in(global->animations, name, variant);
  return found;
}

SPRITESET* spriteset_for_frame(Frame* frame) {
  if (!frame) return nullptr;
  if (frame->sprset) return frame->sprset;
  auto* set = new (std::nothrow) SPRITESET;
  if (!set) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "spriteset_for_frame: out of memory");
    return nullptr;
  }
  set->constructor(frame);
  if (!set->frames) {
    delete set;
    return nullptr;
  }
  return set;
}

std::string spriteset_describe(const SPRITESET* set) {
  if (!set) return "spriteset:<null>";
  char address[32];
  std::snprintf(address, sizeof address, "%" PRIXPTR, reinterpret_cast<std::uintptr_t>(set->frames));
  std::int32_t frames = set->frames ? set->frames->arraylen : 0;
  // The number printed is the last index, not the count: 3 animations print as 2 and an empty list
  // as -1.
  return "spriteset:<" + std::to_string(frames) + " frames: 0x" + address + ", " +
         std::to_string(std::int32_t(set->animations.size()) - 1) + " animations>";
}

void spriteset_unload(SPRITESET** var) {
  if (!var || !*var) return;
  // The global set's own frames field stays: other sets still point at it.
  Frame* frames = (*var)->frames;
  *var = nullptr;
  // frame_unload gets a local copy, so that the set's own field is not nulled along with it.
  frame_unload(&frames);
}

void spriteset_destroy(SPRITESET* set) {
  if (!set) return;
  // The link to the global set has to go first, as it is read from the record deleted next.
  spriteset_unload(&set->global);
  delete set;
}

void free_sprite_holder(SpriteHolder** holder) {
  if (!holder || !*holder) return;
  // The Frame is reached through the holder, so it is released before the holder's memory. That
  // memory must come from malloc, as std::free returns it.
  frame_unload(&(*holder)->frame);
  std::free(*holder);
  *holder = nullptr;
}

std::int32_t ms_to_frames(std::int32_t ms) {
  std::int32_t tick = sprite_data_hooks().game_tick_ms();
  // A tick below 1 would divide by zero or turn the count negative.
  if (tick < 1) tick = 1;
  std::int32_t frames = ms / tick;
  return frames < 1 ? 1 : frames;
}

void animation_start(AnimationState& state, const std::string& name, std::int32_t loops) {
  state.wait_ticks = 0;
  state.loops_left = loops;
  state.op_index = 0;
  state.step_budget = kStepBudget;
  // The offset and frame number are left as they were, so the last picture stays until an op
  // changes it. An unknown name leaves anim null, and nothing plays.
  state.anim = state.sprset ? state.sprset->find_animation(name) : nullptr;
  // On a restart name refers to this very string, so the assignment must leave it unchanged, as it
  // does.
  state.started_name = name;
  state.started_loops = loops;
  state.set_reloads = state.sprset ? state.sprset->reloads : 0;
  state.global_reloads = global_reloads(state.sprset);
}

bool animation_step(AnimationState& state) {
  restart_if_reloaded(state);
  Animation* anim = state.anim;
  if (!anim) return false;
  // With no ops there is nothing to repeat: the animation is over.
  if (anim->ops.empty()) {
    end_animation(state);
    return true;
  }
  // Running past the last op counts as a pass. If passes remain, op 0 is run within this same
  // call.
  if (state.op_index >= std::int32_t(anim->ops.size())) {
    debug_at_errlvl(ErrorLevel::LogOnly, "anim done");
    state.step_budget--;
    if (state.loops_left == 0 || state.loops_left == 1) {
      end_animation(state);
      return true;
    }
    if (state.loops_left > 0) state.loops_left--;
    state.op_index = 0;
  }
  const AnimationOp& op = anim->ops[std::size_t(state.op_index)];
  switch (op.type) {
    case animOpWait:
    case animOpWaitMS:
      state.wait_ticks++;
      // A wait of 3 frames returns here for three ticks; the fourth step clears the counter and
      // moves on, and animation_advance runs the next op in that same tick.
      if (state.wait_ticks <= ms_to_frames(op.arg1)) {
        state.step_budget = kStepBudget;
        return true;
      }
      state.wait_ticks = 0;
      state.op_index++;
      return true;
    case animOpFrame:
      state.frame_num = frame_with_id(state.sprset ? state.sprset->frames : nullptr, op.arg1);
      state.op_index++;
      return true;
    case animOpRepeat:
      // A count of 2 drops to 1 and plays again, then drops to 0 and ends. A count that started at
      // 0 or below is not changed and goes back to the start each time.
      if (state.loops_left > 0) {
        state.loops_left--;
        if (state.loops_left == 0) {
          end_animation(state);
          return true;
        }
      }
      state.op_index = 0;
      state.step_budget--;
      return true;
    case animOpSetOffset:
      state.offset = XYPair{op.arg1, op.arg2};
      state.op_index++;
      return true;
    case animOpRelOffset:
      state.offset.x += op.arg1;
      state.offset.y += op.arg2;
      state.op_index++;
      return true;
    default:
      debug_at_errlvl(ErrorLevel::DebugLine,
                      "bad animation opcode " + std::to_string(op.type) + " in '" + anim->name + "'");
      // False tells a broken animation from one that finished, which returns true.
      end_animation(state);
      return false;
  }
}

bool animation_advance(AnimationState& state) {
  // This has to come before the name is copied, as state.anim may be stale until then. The copy is
  // kept for the message below, when the animation may have been restarted.
  restart_if_reloaded(state);
  if (!state.anim) return false;
  std::string name = state.anim->name;
  // Ops that go forward cost nothing; only going back to the start uses up the budget. A loop with
  // no wait in it therefore ends here after 10 passes.
  while (state.step_budget > 0) {
    if (!animation_step(state)) return false;
    if (state.wait_ticks > 0 || !state.anim) return true;
  }
  debug_at_errlvl(ErrorLevel::DebugLine, "animation '" + name + "' got stuck in an infinite loop");
  end_animation(state);
  return false;
}

Frame* animation_frame(const AnimationState& state) {
  if (!state.sprset || !state.sprset->frames) return nullptr;
  // frame_num can outlast the set it was chosen from, so it is checked against the present array.
  if (state.frame_num < 0 || state.frame_num >= state.sprset->frames->arraylen) return nullptr;
  return &state.sprset->frames[state.frame_num];
}
