// The pre-decoded form of a script's code, built once when its code loads.
// Math expressions that can neither fail, wait nor call anything become
// short postfix programs that run in one go, as do do, then, else, if and
// switch blocks made of such expressions; and a while loop whose condition
// and body statements are all such programs runs as one loop. A for loop
// whose body has a program runs its passes in one place too, stepping and
// testing its counter with the walk's own code between bodies.
// Commands may sit in such programs too: the nodes on the way down to one
// keep the walk's own int stack as they go, so that at the command the walk's
// whole state is in place; the program goes on after it only when the
// command left that state as it was, and the walk takes over otherwise.
// Everything the walk would check on its way through such an expression
// (offsets, kinds, argument counts, global ids, local slots) is proven here,
// so the programs run without checks; what depends on the running instance
// (the int stack's room, the walk's depth, the frame's place in the heap) is
// kept as two figures per record and compared before a record is used.
//
// The interpreter's files only; the walk falls back to the node tree
// wherever there is no record.
#pragma once

#include <cstdint>
#include <vector>

#include "script/interp_private.h"

struct ScriptData;

namespace fastcode {

// Opcodes. A program keeps the value it works on in a register and the
// values below it in a small array. A leaf operand is a source and an
// index: a word of the record itself (a number), a slot of the own frame,
// or a global; all three read the same way, with no branch.
enum Op : std::int32_t {
  kLoad,          // source, index: pushes the leaf
  kMath,          // id: a the value below, b the value
  kMathLeaf,      // id, source, index: a the value, b the leaf
  kMathLeaves,    // id, source, index, source, index: pushes a op b
  kUnary,         // id (not, abs, sign): of the value
  // setvar, inc, dec on a reference known at load: operands the math id,
  // the reference (the first argument the walk passes) and the variable's
  // source and index, then where b comes from: the value; a leaf; or a math
  // function of two leaves (its id and the leaves), pushed.
  kAssign,
  kAssignLeaf,
  kAssignLeaves,
  // && and || after their first argument: operand the words to skip when
  // it decides.
  kAndSkip,
  kOrSkip,
  kEnd,  // the value is the program's
  // A while loop's pass: after the condition, the end of the loop when it
  // is 0; after each statement, its value dropped; at the end, the pass
  // done, the condition's value the program's.
  kTest,
  kPop,
  kPassEnd,
  // kAssignLeaf then kPop, nothing pushed.
  kAssignLeafStatement,
  // Flow blocks: their value, always 0, pushed; a jump (operand the words
  // to skip); the value tested and dropped, jumping when it is 0; and a
  // switch's case: the value compared with the one below (the switch's),
  // dropped, jumping when they differ.
  kZero,
  kJump,
  kJumpIfZero,
  kCaseNe,
  // Nodes on the way to a command keep the walk's own int stack, in slots
  // counted from the record's base, as the walk would have it: the link
  // words of a node above its parent's values (slot, parent, argument);
  // the value stored in its slot and dropped; a math function or an
  // assignment of the values in slots from one on (id, slot, argc; id,
  // source, index, slot), pushed.
  kSetLink,
  kStoreSlot,
  // A leaf's value straight into a slot: slot, source, index.
  kStoreLeaf,
  kMathSlots,
  kAssignSlots,
  // A command: id, node, argc, the slot of its first value, the node's level
  // below the record's own; its value pushed.
  kCommand,
  // A script call, its operands as kCommand's; the called script runs to
  // its return in the walk, and its value is pushed.
  kCall,
  // A while loop's condition with the loop's commands: stored in slot 0,
  // then as kTest.
  kTestStore,
  // An if's condition with commands below the if: stored in its slot (an
  // operand), then as kJumpIfZero.
  kTestSlot,
  // return of one argument: the value becomes the instance's; the node's
  // own value is it, or 0 when the argument is a leaf (operand 1).
  kSetReturn,
  // First in a while record whose pass may run commands: the loop lets
  // them in and runs the ops after it. Never run itself.
  kCommands,
  // kMathLeaves then kTest, and kAssignLeaves then kPop, with the math id
  // added to the opcode (and still an operand), and for the latter 32 times
  // setvar, inc or dec (0, 1, 2), so that each pair has a case of its own;
  // 96 more when the pass ends after it (kPassEnd folded in too).
  kTestLeaves = 64,
  kAssignLeavesStatement = 96,
};
constexpr std::int32_t assign_leaves_statement(std::int32_t assign_id, std::int32_t math_id, bool last) {
  return kAssignLeavesStatement + (last ? 96 : 0) + 32 * (assign_id - 16) + math_id;
}
// kReturn: the instance's return value (ScriptState::ret).
enum Source : std::int32_t { kRecord, kFrame, kGlobals, kReturn };

// A record in ScriptData::fast: [need, height, ...]. need: the most the walk
// would ask ensure_stack_space for, counted from the int stack's top where
// the record starts; height: the levels of nodes the walk would descend.
constexpr std::int32_t kNeed = 0;
constexpr std::int32_t kHeight = 1;
// Program record: [need, height, ops..., kEnd]; a while loop's record:
// [need, height, condition ops, kTest, (statement ops, kPop)..., kPassEnd],
// with the folded ops where they fit.
constexpr std::int32_t kOps = 2;

// ScriptData::fast: [highest own-frame slot used (-1 none), one word per code
// word: the record of the node there or 0, records..., the numbers the
// programs read].
inline const std::int32_t* record_at(const std::vector<std::int32_t>& fast, std::int32_t at) {
  const std::int32_t r = fast[1 + at];
  return r == 0 ? nullptr : fast.data() + r;
}
// Whether the records may be used for an instance whose own frame starts at
// frame0: every own-frame slot they touch lies inside the heap.
inline bool usable(const std::vector<std::int32_t>& fast, std::int32_t frame0) {
  return !fast.empty() && frame0 + fast[0] < kScriptHeapSize;
}

// Builds script.fast from its code.
void build(ScriptData& script);

// The math functions' last two arguments, which the walk leaves in
// command_args and a later node with fewer arguments may read.
struct Args {
  std::int32_t a0;
  std::int32_t a1;
};

constexpr std::int32_t kMaxValues = 32;

// What a program with commands needs of the running instance: its int
// stack from the record's base (slot 0), and where the walk stands while
// the program runs, put back after each command.
struct Context {
  std::int32_t* slots = nullptr;
  std::int32_t base = 0;
  // The walk's depth of the node whose values start at slot 0 (a while
  // record) or at slot 2 (a program) less one.
  std::int32_t depth = 0;
  std::int32_t need = 0;
  std::int32_t ptr = 0;
  std::int32_t curargn = 0;
  std::int32_t state = 0;
  std::int32_t top = 0;
  std::int32_t index = 0;
  const ScriptData* script = nullptr;
  std::int32_t frame0 = 0;
  // A loop's pass count, which the walk keeps in loop_passes.
  std::int32_t* passes = nullptr;
  // Set when a command left the script where the walk must go on.
  bool handed_over = false;
};

// Runs the command of op (at kCommand) with the walk's state as the walk
// would have it there; false when the walk must go on from where the
// command left it, else the command's value in value (the interpreter).
bool run_command(const std::int32_t* op, Context& ctx, Args& args, std::int32_t& value);
// The same for a script call (at kCall).
bool run_call(const std::int32_t* op, Context& ctx, Args& args, std::int32_t& value);

inline std::int32_t calc(std::int32_t id, std::int32_t a, std::int32_t b) {
  return id == 0 ? interp::random_in(a, b) : interp::pure_math(id, a, b);
}

// setvar (16), inc (17) or dec (18) of var by b; the new value.
inline std::int32_t assign(std::int32_t id, std::int32_t& var, std::int32_t b) {
  const auto old = static_cast<std::uint32_t>(var);
  const auto ub = static_cast<std::uint32_t>(b);
  var = id == 16 ? b : static_cast<std::int32_t>(id == 17 ? old + ub : old - ub);
  return var;
}

// Runs the program at p; base holds the record's words, the own frame and
// the globals, by Source. A while loop's pass gives 0 when its condition
// ended the loop. Without kWithCommands the program holds no command or
// call, and nothing of the caller's escapes.
template <bool kWithCommands = true>
[[gnu::always_inline]] inline std::int32_t run(const std::int32_t* p, std::int32_t* const* base, Args& args,
                                                Context& ctx) {
  std::int32_t v[kMaxValues];
  std::int32_t sp = 0;
  std::int32_t x = 0;
  std::int32_t cond = 0;
  std::int32_t a0 = args.a0;
  std::int32_t a1 = args.a1;
  for (;;) {
    switch (*p) {
      case kLoad:
        v[sp++] = x;
        x = base[p[1]][p[2]];
        p += 3;
        break;
      case kMath:
        a0 = v[--sp];
        a1 = x;
        x = calc(p[1], a0, a1);
        p += 2;
        break;
      case kMathLeaf:
        a0 = x;
        a1 = base[p[2]][p[3]];
        x = calc(p[1], a0, a1);
        p += 4;
        break;
      case kMathLeaves:
        v[sp++] = x;
        a0 = base[p[2]][p[3]];
        a1 = base[p[4]][p[5]];
        x = calc(p[1], a0, a1);
        p += 6;
        break;
      case kUnary:
        a0 = x;
        x = interp::pure_math(p[1], a0, a1);
        p += 2;
        break;
      case kAssign:
        a0 = p[2];
        a1 = x;
        x = assign(p[1], base[p[3]][p[4]], a1);
        p += 5;
        break;
      case kAssignLeaf:
        v[sp++] = x;
        a0 = p[2];
        a1 = base[p[5]][p[6]];
        x = assign(p[1], base[p[3]][p[4]], a1);
        p += 7;
        break;
      case kAssignLeaves: {
        v[sp++] = x;
        const std::int32_t b = calc(p[5], base[p[6]][p[7]], base[p[8]][p[9]]);
        a0 = p[2];
        a1 = b;
        x = assign(p[1], base[p[3]][p[4]], b);
        p += 10;
        break;
      }
      case kAndSkip:
        p += x == 0 ? 2 + p[1] : 2;
        break;
      case kOrSkip:
        if (x != 0) {
          x = 1;
          p += p[1];
        }
        p += 2;
        break;
      case kTest:
        if (x == 0) {
          args = Args{a0, a1};
          return 0;
        }
        cond = x;
        x = v[--sp];
        ++p;
        break;
      case kPop:
        x = v[--sp];
        ++p;
        break;
      case kPassEnd:
        args = Args{a0, a1};
        return cond;
      case kZero:
        v[sp++] = x;
        x = 0;
        ++p;
        break;
      case kJump:
        p += 2 + p[1];
        break;
      case kJumpIfZero: {
        const std::int32_t c = x;
        x = v[--sp];
        p += c == 0 ? 2 + p[1] : 2;
        break;
      }
      case kCaseNe: {
        const bool differ = x != v[sp - 1];
        x = v[--sp];
        p += differ ? 2 + p[1] : 2;
        break;
      }
      case kSetLink:
        ctx.slots[p[1]] = p[2];
        ctx.slots[p[1] + 1] = p[3];
        p += 4;
        break;
      case kStoreLeaf:
        ctx.slots[p[1]] = base[p[2]][p[3]];
        p += 4;
        break;
      case kStoreSlot:
        ctx.slots[p[1]] = x;
        x = v[--sp];
        p += 2;
        break;
      case kMathSlots:
        v[sp++] = x;
        a0 = ctx.slots[p[2]];
        if (p[3] == 2) {
          a1 = ctx.slots[p[2] + 1];
          x = calc(p[1], a0, a1);
        } else {
          x = interp::pure_math(p[1], a0, a1);
        }
        p += 4;
        break;
      case kAssignSlots:
        v[sp++] = x;
        a0 = ctx.slots[p[4]];
        a1 = ctx.slots[p[4] + 1];
        x = assign(p[1], base[p[2]][p[3]], a1);
        p += 5;
        break;
      case kCommand:
      case kCall: {
        if constexpr (!kWithCommands) __builtin_unreachable();
        v[sp++] = x;
        args = Args{a0, a1};
        // Through a copy, so that the register's address never escapes.
        std::int32_t value = 0;
        if (!(*p == kCommand ? run_command(p, ctx, args, value) : run_call(p, ctx, args, value))) [[unlikely]] {
          ctx.handed_over = true;
          return 0;
        }
        x = value;
        a0 = args.a0;
        a1 = args.a1;
        p += 6;
        break;
      }
      case kTestSlot: {
        const std::int32_t c = x;
        ctx.slots[p[1]] = c;
        x = v[--sp];
        p += c == 0 ? 3 + p[2] : 3;
        break;
      }
      case kSetReturn:
        base[kReturn][0] = x;
        if (p[1] != 0) x = 0;
        p += 2;
        break;
      case kTestStore:
        ctx.slots[0] = x;
        if (x == 0) {
          args = Args{a0, a1};
          return 0;
        }
        cond = x;
        x = v[--sp];
        ++p;
        break;
      case kAssignLeafStatement:
        a0 = p[2];
        a1 = base[p[5]][p[6]];
        assign(p[1], base[p[3]][p[4]], a1);
        p += 7;
        break;
#define MVL_ASSIGN_CASE(assign_id, id)                   \
  case assign_leaves_statement(assign_id, id, false):    \
    a1 = calc(id, base[p[6]][p[7]], base[p[8]][p[9]]);   \
    a0 = p[2];                                           \
    assign(assign_id, base[p[3]][p[4]], a1);             \
    p += 10;                                             \
    break;                                               \
  case assign_leaves_statement(assign_id, id, true):     \
    a1 = calc(id, base[p[6]][p[7]], base[p[8]][p[9]]);   \
    a0 = p[2];                                           \
    assign(assign_id, base[p[3]][p[4]], a1);             \
    args = Args{a0, a1};                                 \
    return cond;
#define MVL_FOLDED_CASES(id)                           \
  case kTestLeaves + (id):                             \
    a0 = base[p[2]][p[3]];                             \
    a1 = base[p[4]][p[5]];                             \
    cond = calc(id, a0, a1);                           \
    if (cond == 0) {                                   \
      args = Args{a0, a1};                             \
      return 0;                                        \
    }                                                  \
    p += 6;                                            \
    break;                                             \
  MVL_ASSIGN_CASE(16, id)                              \
  MVL_ASSIGN_CASE(17, id)                              \
  MVL_ASSIGN_CASE(18, id)
        MVL_FOLDED_CASES(0)
        MVL_FOLDED_CASES(2)
        MVL_FOLDED_CASES(3)
        MVL_FOLDED_CASES(4)
        MVL_FOLDED_CASES(5)
        MVL_FOLDED_CASES(6)
        MVL_FOLDED_CASES(7)
        MVL_FOLDED_CASES(8)
        MVL_FOLDED_CASES(9)
        MVL_FOLDED_CASES(10)
        MVL_FOLDED_CASES(11)
        MVL_FOLDED_CASES(12)
        MVL_FOLDED_CASES(13)
        MVL_FOLDED_CASES(14)
        MVL_FOLDED_CASES(15)
        MVL_FOLDED_CASES(22)
#undef MVL_FOLDED_CASES
#undef MVL_ASSIGN_CASE
      case kEnd:
        args = Args{a0, a1};
        return x;
      default:
        // The builder writes no other opcode.
        __builtin_unreachable();
    }
  }
}

}  // namespace fastcode
