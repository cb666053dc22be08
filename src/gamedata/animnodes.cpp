/*
 * Converts a sprite set's animations between RELOAD nodes and Animation records, and builds the
 * default sets used without stored data. Loading finds the "animations" child, clears the set and
 * reads each "anim" in turn, turning operation names into codes; saving walks the same structure
 * the other way. Both directions go through anim_op_node_names, so an operation's index there is
 * its code in memory and its text there is its name on disk.
 */
#include "gamedata/animnodes.h"

#include <string>
#include <string_view>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/sprites/nodefields.h"
#include "graphics/sprites/spriteset.h"
#include "storage/reload.h"

namespace {

using RELOAD::ReloadNode;

// Linear search whose bound includes animOpLAST, the last valid code. -1 tells read_anim the name
// is unknown.
std::int32_t op_code(std::string_view name) {
  for (std::int32_t code = 0; code <= animOpLAST; code++)
    if (name == anim_op_node_names[code]) return code;
  return -1;
}

// The order must match the names unpacked from fields in read_anim.
constexpr std::string_view kAnimFields[] = {"name", "ops", "variant"};
constexpr std::string_view kOpFields[] = {"arg1", "arg2"};

std::int32_t integer_of(ReloadNode* node) { return std::int32_t(RELOAD::NodeInteger(node)); }

void read_anim(ReloadNode* anim, SPRITESET* set) {
  ReloadNode* fields[3];
  children_by_name(anim, kAnimFields, fields);
  auto [name, ops, variant] = fields;
  if (!name) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "Bad animation data: name missing");
    return;
  }
  if (!ops) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "Unsupported animation data: 'ops' missing");
    return;
  }
  // Added only after both required nodes are found, so a rejected "anim" leaves no half-filled
  // entry behind. The reference holds because nothing else is added to the vector during this
  // call.
  Animation& out = set->animations.emplace_back();
  out.name = RELOAD::NodeValueString(name);
  // Unlike name, a missing variant is accepted without a message, since saving leaves out an empty
  // one.
  out.variant = RELOAD::NodeValueString(variant);
  ReloadNode* op = RELOAD::FirstChildNode(ops);
  out.ops.reserve(std::size_t(RELOAD::ChildNodeCount(ops)));
  for (; op; op = RELOAD::NextSiblingNode(op)) {
    std::string_view op_name = RELOAD::NodeNameView(op);
    std::int32_t code = op_code(op_name);
    if (code < 0) {
      // The misspelling is the message every version of the player shows.
      debug_at_errlvl(ErrorLevel::ErrorScreen, "Unsupport animation data: unknown anim op " + std::string(op_name));
      // The reserve was sized for every operation node; this gives back the room for those not
      // read.
      out.ops.shrink_to_fit();
      return;
    }
    ReloadNode* args[2];
    children_by_name(op, kOpFields, args);
    // Either argument node may be absent, because saving drops zeros.
    out.ops.push_back(AnimationOp{code, integer_of(args[0]), integer_of(args[1])});
  }
}

}  // namespace

void load_animations_node(ReloadNode* parent, SPRITESET* set) {
  ReloadNode* anims = parent && set ? RELOAD::ChildByName(parent, "animations") : nullptr;
  if (!anims) return;
  // Cleared only once the node is known to exist. An "animations" node without children therefore
  // empties the set, while a missing node leaves it alone.
  set->animations.clear();
  for (ReloadNode* child = RELOAD::FirstChildNode(anims); child; child = RELOAD::NextSiblingNode(child)) {
    std::string_view name = RELOAD::NodeNameView(child);
    if (name != "anim") {
      debug_at_errlvl(ErrorLevel::DebugLine,
                      "loading:3512, in load_animations_node: unexpected node anims:/" + std::string(name));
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
      // Zero arguments are left out, so a plain frame 0 operation is saved as a bare node.
      if (op.arg1 != 0) RELOAD::AppendChildInteger(node, "arg1", op.arg1);
      if (op.arg2 != 0) RELOAD::AppendChildInteger(node, "arg2", op.arg2);
    }
  }
}

SPRITESET* new_placeholder_spriteset() {
  Frame* frame = frame_new(1, 1, 1, true);
  SPRITESET* set = spriteset_for_frame(frame);
  // Without a set nothing else holds the new frame, so it is released here and the caller gets
  // null.
  if (!set) frame_unload(&frame);
  return set;
}

SPRITESET* default_global_animations(std::int32_t type) {
  SPRITESET* set = new_placeholder_spriteset();
  // Also passes on the null of a failed placeholder.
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
