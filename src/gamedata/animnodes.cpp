#include "gamedata/animnodes.h"

#include <string>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/sprites/spriteset.h"
#include "storage/reload.h"

namespace {

using RELOAD::ReloadNode;

std::int32_t op_code(const std::string& name) {
  for (std::int32_t code = 0; code <= animOpLAST; code++)
    if (name == anim_op_node_names[code]) return code;
  return -1;
}

void read_anim(ReloadNode* anim, SPRITESET* set) {
  ReloadNode* name = RELOAD::ChildByName(anim, "name");
  if (!name) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "Bad animation data: name missing");
    return;
  }
  ReloadNode* ops = RELOAD::ChildByName(anim, "ops");
  if (!ops) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "Unsupported animation data: 'ops' missing");
    return;
  }
  Animation& out = set->animations.emplace_back();
  out.name = RELOAD::NodeValueString(name);
  out.variant = RELOAD::ChildString(anim, "variant");
  for (ReloadNode* op = RELOAD::FirstChildNode(ops); op; op = RELOAD::NextSiblingNode(op)) {
    std::string op_name = RELOAD::NodeName(op);
    std::int32_t code = op_code(op_name);
    if (code < 0) {
      // The misspelling is the message every version of the player shows.
      debug_at_errlvl(ErrorLevel::ErrorScreen, "Unsupport animation data: unknown anim op " + op_name);
      return;
    }
    out.ops.push_back(AnimationOp{code, std::int32_t(RELOAD::ChildInteger(op, "arg1")),
                                  std::int32_t(RELOAD::ChildInteger(op, "arg2"))});
  }
}

}  // namespace

void load_animations_node(ReloadNode* parent, SPRITESET* set) {
  ReloadNode* anims = parent && set ? RELOAD::ChildByName(parent, "animations") : nullptr;
  if (!anims) return;
  set->animations.clear();
  for (ReloadNode* child = RELOAD::FirstChildNode(anims); child; child = RELOAD::NextSiblingNode(child)) {
    if (RELOAD::NodeName(child) != "anim") {
      debug_at_errlvl(ErrorLevel::DebugLine,
                      "loading:3512, in load_animations_node: unexpected node anims:/" + RELOAD::NodeName(child));
      continue;
    }
    read_anim(child, set);
  }
}

void save_animations_node(ReloadNode* parent, const SPRITESET* set) {
  if (!parent || !set || set->animations.empty()) return;
  ReloadNode* anims = RELOAD::AppendChildNode(parent, "animations");
  for (const Animation& a : set->animations) {
    ReloadNode* anim = RELOAD::AppendChildNode(anims, "anim");
    RELOAD::AppendChildString(anim, "name", a.name);
    if (!a.variant.empty()) RELOAD::AppendChildString(anim, "variant", a.variant);
    ReloadNode* ops = RELOAD::AppendChildNode(anim, "ops");
    for (const AnimationOp& op : a.ops) {
      // An opcode from outside the list has no name to be saved under.
      if (op.type < 0 || op.type > animOpLAST) continue;
      ReloadNode* node = RELOAD::AppendChildNode(ops, anim_op_node_names[op.type]);
      if (op.arg1 != 0) RELOAD::AppendChildInteger(node, "arg1", op.arg1);
      if (op.arg2 != 0) RELOAD::AppendChildInteger(node, "arg2", op.arg2);
    }
  }
}

SPRITESET* new_placeholder_spriteset() {
  Frame* frame = frame_new(1, 1, 1, true);
  SPRITESET* set = spriteset_for_frame(frame);
  if (!set) frame_unload(&frame);
  return set;
}

SPRITESET* default_global_animations(std::int32_t type) {
  SPRITESET* set = new_placeholder_spriteset();
  if (!set || type != 0) return set;
  auto frame = [](std::int32_t n) { return AnimationOp{animOpFrame, n, 0}; };
  const AnimationOp wait{animOpWait, 110, 0};
  set->animations = {
      Animation{"idle", "", {frame(0)}},
      Animation{"walk", "left", {frame(0), wait, frame(1), wait, AnimationOp{animOpRepeat, 0, 0}}},
      Animation{"attack", "left", {frame(2), wait, frame(3), wait, frame(0)}},
  };
  return set;
}
