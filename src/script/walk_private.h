// The steps of the walk of the node tree that its loop runners share: the
// walk itself (eval.cpp), the for loop's passes (walk_for.cpp) and the while
// loops run as one loop (walk_while.cpp, walk_while_commands.cpp). Each of
// those holds an inlined copy of the pre-decoded programs' loop, so they are
// compiled apart. The interpreter's files only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/fastcode.h"
#include "script/interp_private.h"
#include "script/run_hooks.h"
#include "script/scriptdata.h"

namespace interp {

inline bool valid_node(const std::int32_t* code, std::int32_t size, std::int32_t at) {
  if (at < 0 || at > size - 3) return false;
  const std::int32_t argc = code[at + 2];
  return argc >= 0 && argc <= size - 3 - at;
}
inline bool valid_node(const ScriptState& s, std::int32_t at) { return valid_node(s.code, s.size, at); }

inline void set_current(ScriptState& s, std::int32_t at) {
  s.ptr = at;
  g.current_node = s.code + at;
}

// The flow nodes that decide after each argument, and the short-circuit
// operators (one rule for both places that ask).
inline bool decides_after_each_arg(std::int32_t kind, std::int32_t id) {
  if (kind == tyflow) return id > flowelse || id == flowif;
  return kind == tymath && id >= 20 && id <= 22;
}

// The int at depth k below the top (1 the top); a dummy when the stack holds
// fewer, which only damaged code can ask for.
inline std::int32_t& at_top(std::int32_t k) {
  static std::int32_t dummy;
  if (g.stack.top < k) {
    dummy = 0;
    return dummy;
  }
  return g.stack.data[g.stack.top - k];
}

// Back to the parent: false when the saved position is not a node of this
// script (damaged code unbalanced the stack), which ends all scripts.
inline bool pop_parent(ScriptState& s) {
  s.curargn = pop();
  const std::int32_t at = pop();
  if (!valid_node(s, at)) {
    corrupt("corrupt/unsupported script");
    return false;
  }
  set_current(s, at);
  return true;
}

inline void pop_to_parent_node(ScriptState& s) {
  if (--s.depth < 0) {
    s.state = stdone;
    return;
  }
  if (!pop_parent(s)) return;
  push(g.return_value);
  ++s.curargn;
  const std::int32_t* n = g.current_node;
  s.state = s.curargn >= n[2] || decides_after_each_arg(n[0], n[1]) ? stnextstep : stdoarg;
}

inline void finish(ScriptState& s, std::int32_t values, std::int32_t value) {
  drop(values);
  g.return_value = value;
  pop_to_parent_node(s);
}

inline bool run_interrupt_check(const ScriptRunHooks& hooks = script_run_hooks()) {
  g.loop_passes = 0;
  return hooks.script_interrupt();
}

inline bool interrupted() {
  const ScriptRunHooks& hooks = script_run_hooks();
  return ++g.loop_passes >= hooks.interrupt_every && run_interrupt_check(hooks);
}

// A while loop with a record (s at its node, no argument done), run as one
// loop: its condition and statements are one program, so nothing but the
// stuck-script check can see the walk in between, and at that check the int
// stack, the instance and command_args hold what the walk would leave there.
// False when the record cannot be used here and the walk must go on.
// Without commands nothing but the check runs between passes, so the pass
// count and how often the check comes stay in registers.
template <bool kWithCommands>
bool run_loop(ScriptState& s, const std::int32_t* rec, const std::int32_t* ops) {
  using namespace fastcode;
  const std::int32_t top0 = g.stack.top;
  const std::int32_t index = g.nowscript;
  const std::int32_t at = s.ptr;
  const ScriptRunHooks& hooks = script_run_hooks();
  const ScriptData* const script = s.scr;
  const std::int32_t frame0 = s.frames[0];
  std::int32_t* const base[] = {s.scr->fast.data(), g.heap.data() + frame0, g.globals.data(), &s.ret};
  Args args{g.args[0], g.args[1]};
  // The pass count lives here between checks and commands and in g whenever
  // the walk, a command or the check may see it.
  std::int32_t passes = g.loop_passes;
  std::int32_t every = hooks.interrupt_every;
  Context ctx;
  ctx.slots = g.stack.data + top0;
  ctx.base = top0;
  ctx.depth = s.depth;
  ctx.need = rec[kNeed];
  ctx.ptr = at;
  ctx.curargn = s.curargn;
  ctx.state = s.state;
  ctx.top = top0;
  ctx.index = index;
  ctx.script = script;
  ctx.frame0 = frame0;
  if constexpr (kWithCommands) ctx.passes = &passes;
  for (;;) {
    const std::int32_t c = run<kWithCommands>(ops, base, args, ctx);
    if (c == 0) {
      if (ctx.handed_over) return true;
      g.args[0] = args.a0;
      g.args[1] = args.a1;
      g.return_value = 0;
      g.loop_passes = passes;
      s.curargn = 1;
      pop_to_parent_node(s);
      return true;
    }
    // A command may change the hooks too.
    if constexpr (kWithCommands) every = hooks.interrupt_every;
    if (++passes < every) continue;
    g.args[0] = args.a0;
    g.args[1] = args.a1;
    g.return_value = 0;
    g.stack.data[top0] = c;
    g.stack.data[top0 + 1] = 0;
    g.stack.top = top0 + 2;
    s.curargn = 2;
    s.state = stnextstep;
    if (run_interrupt_check(hooks)) return true;
    passes = g.loop_passes;
    every = hooks.interrupt_every;
    drop(2);
    s.curargn = 0;
    s.state = stdoarg;
    // The check may have started, stopped, reloaded or replaced scripts:
    // then the walk takes over. (A breakpoint set meanwhile is seen, as by the walk,
    // when the interpreter is next entered.)
    if (g.nowscript != index || s.scr != script || s.frames[0] != frame0 || s.ptr != at || g.stack.top != top0 ||
        top0 + rec[kNeed] >= g.stack.capacity)
      return true;
    args = Args{g.args[0], g.args[1]};
    ctx.slots = g.stack.data + top0;
  }
}

// Where the walk stands at a node's argument: the node, the argument, the
// walk's depth there and the int stack's top.
struct Where {
  std::int32_t ptr;
  std::int32_t curargn;
  std::int32_t depth;
  std::int32_t top;
};

// Runs the program record rec in place of the walk's descent into the
// argument at; false when a command in it handed the script to the walk.
[[gnu::always_inline]] inline bool run_program(ScriptState& s, const std::int32_t* rec, const Where& at,
                                                std::int32_t& value) {
  fastcode::Args args{g.args[0], g.args[1]};
  const std::int32_t frame0 = s.frames[0];
  std::int32_t* const base[] = {s.scr->fast.data(), g.heap.data() + frame0, g.globals.data(), &s.ret};
  // The walk's own descent into the node, for a command below.
  std::int32_t* const data = g.stack.data;
  data[at.top] = at.ptr;
  data[at.top + 1] = at.curargn;
  fastcode::Context ctx;
  ctx.slots = data + at.top;
  ctx.base = at.top;
  ctx.depth = at.depth;
  ctx.need = rec[fastcode::kNeed];
  ctx.ptr = at.ptr;
  ctx.curargn = at.curargn;
  ctx.state = stnextstep;
  ctx.top = at.top;
  ctx.index = g.nowscript;
  ctx.script = s.scr;
  ctx.frame0 = frame0;
  value = fastcode::run(rec + fastcode::kOps, base, args, ctx);
  if (ctx.handed_over) return false;
  g.args[0] = args.a0;
  g.args[1] = args.a1;
  g.return_value = value;
  return true;
}

// Whether a record may stand for the walk's descent from depth with the
// int stack's top at top.
inline bool record_fits(const ScriptState& s, const std::int32_t* rec, std::int32_t depth, std::int32_t top) {
  return depth + rec[fastcode::kHeight] <= s.size / 3 && top + rec[fastcode::kNeed] < g.stack.capacity;
}

// A for loop's end of a pass, its body's value on top: the counter moved
// on by the step, the loop back at its test.
inline void for_step(ScriptState& s) {
  if (script_breakpoint_hook_set()) script_run_hooks().check_script_breakpoint(5);
  drop(1);
  const std::int32_t ref = at_top(4);
  const std::int32_t sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(read_script_var(ref)) +
                                                     static_cast<std::uint32_t>(at_top(1)));
  write_script_var(ref, sum);
  s.curargn = 4;
  s.state = stnextstep;
}

// A for loop's test, its reference, start, end and step on the stack.
inline bool for_ended() {
  const std::int32_t step = at_top(1);
  const std::int32_t end = at_top(2);
  const std::int32_t counter = read_script_var(at_top(4));
  return (step >= 1 && counter > end) || (step < 0 && counter < end);
}

// A while loop with a record whose passes run no command, or may run
// commands (walk_while.cpp, walk_while_commands.cpp): run_loop of each.
bool run_while_without_commands(ScriptState& s, const std::int32_t* rec, const std::int32_t* ops);
bool run_while_with_commands(ScriptState& s, const std::int32_t* rec, const std::int32_t* ops);

// A for loop at its body (s at the loop, its four values on the stack) whose
// body has a program: the passes run here, each step of the walk's between
// them taken as the walk takes it, with the stuck-script check seeing the
// same state. False when the walk must run the body itself; true once the
// walk is to go on from wherever the loop left it (walk_for.cpp).
bool run_for(ScriptState& s, const std::vector<std::int32_t>& fast);

}  // namespace interp
