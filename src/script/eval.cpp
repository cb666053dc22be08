// The walk of the node tree: no recursion, the whole position of a script is
// its ScriptState and its part of the int stack, so a script can stop in the
// middle of any expression and go on in a later tick.
//
// Every offset and count read from the code is checked against the script's
// own size before it is followed: a node is only made current when its kind,
// id, argc and all its argument offsets lie inside the code.
#include <algorithm>
#include <string>

#include "script/dispatch.h"
#include "script/fibres.h"
#include "script/walk_private.h"

namespace interp {
namespace {

// Pops the current node's argument values, giving the first (0 without one).
std::int32_t take_first_value(ScriptState& s) {
  const std::int32_t v = s.curargn > 0 ? at_top(s.curargn) : 0;
  drop(s.curargn);
  return v;
}

void start_script_root(ScriptState& s) {
  s.state = stnextstep;
  g.return_value = 0;
  set_current(s, 0);
  s.stack_base = g.stack.top;
  if (!valid_node(s, 0)) {
    corrupt("corrupt/unsupported script");
    return;
  }
  if (!ensure_stack_space(s.code[2] + 5)) return;
  if (s.code[0] != tyflow) {
    report("Root script command not flow, but " + std::to_string(s.code[0]), 7);
    s.state = sterror;
  }
}

// Pops argc values into command_args, the last argument on top.
inline void pop_args(std::int32_t argc) {
  for (std::int32_t i = argc - 1; i >= 0; --i) g.args[i] = pop();
}

inline bool is_flow(const std::int32_t* n, std::int32_t id) { return n[0] == tyflow && n[1] == id; }

bool run_while(ScriptState& s, const std::int32_t* rec) {
  using namespace fastcode;
  if (script_breakpoint_hook_set() || s.depth + rec[kHeight] > s.size / 3 ||
      g.stack.top + rec[kNeed] >= g.stack.capacity)
    return false;
  const std::int32_t* ops = rec + kOps;
  return *ops == kCommands ? run_while_with_commands(s, rec, ops + 1) : run_while_without_commands(s, rec, ops);
}

// The hot loop of the interpreter. The position (curargn, depth, ptr) and
// the stack top live in locals while it runs, since stores to the int stack
// may alias them, and are written back before anything else can look.
void eval_args_fast(ScriptState& s) {
  s.state = stnextstep;
  const std::int32_t* const code = s.code;
  const std::int32_t size = s.size;
  const std::int32_t frame0 = s.frames[0];
  std::int32_t curargn = s.curargn;
  std::int32_t depth = s.depth;
  std::int32_t ptr = s.ptr;
  const std::int32_t* n = code + ptr;
  std::int32_t* data = g.stack.data;
  std::int32_t top = g.stack.top;
  auto sync = [&] {
    s.curargn = curargn;
    s.depth = depth;
    s.ptr = ptr;
    g.current_node = code + ptr;
    g.stack.top = top;
  };
  // With breakpoints checked the walk stops inside short-circuits and their
  // parents, which a program would run past.
  const std::vector<std::int32_t>* const fast =
      s.scr != nullptr && !script_breakpoint_hook_set() && fastcode::usable(s.scr->fast, frame0) ? &s.scr->fast
                                                                                                 : nullptr;
  if (fast != nullptr && curargn == 0 && is_flow(n, flowwhile)) {
    const std::int32_t* rec = fastcode::record_at(*fast, ptr);
    if (rec != nullptr && run_while(s, rec)) return;
  }
  if (fast != nullptr && curargn == 4 && is_flow(n, flowfor) && n[2] == 5 && run_for(s, *fast)) return;
  for (;;) {
    if (curargn >= n[2]) break;
    const std::int32_t at = n[3 + curargn];
    // A leaf needs its three words inside the code; a node with arguments
    // its whole list too (checked before descending).
    if (at < 0 || at > size - 3) {
      sync();
      corrupt("corrupt/unsupported script");
      return;
    }
    const std::int32_t* a = code + at;
    std::int32_t value;
    switch (a[0]) {
      case tynumber:
        value = a[1];
        break;
      case tyglobal:
        if (a[1] < 0 || a[1] > kMaxGlobal) {
          sync();
          corrupt("Illegal global variable id " + std::to_string(a[1]), 5);
          return;
        }
        value = g.globals[a[1]];
        break;
      case tylocal:
      case tynonlocal: {
        const std::int32_t id = a[1];
        const std::int32_t frame = a[0] == tylocal ? 0 : (id < 0 ? -1 : id / 256);
        const std::int32_t slot = a[0] == tylocal ? id : id % 256;
        if (frame == 0 && slot >= 0 && frame0 + slot < kScriptHeapSize) {
          value = g.heap[frame0 + slot];
        } else {
          sync();
          const std::int32_t where = read_heap_slot(frame, slot);
          if (where < 0) return;
          value = g.heap[where];
        }
        break;
      }
      default:
        if (fast != nullptr && (a[0] == tymath || (a[0] == tyflow && a[1] != flowwhile))) {
          // A program stands for the whole descent when the walk's checks
          // on the way down would all pass.
          const std::int32_t* rec = fastcode::record_at(*fast, at);
          if (rec != nullptr && record_fits(s, rec, depth, top)) {
            if (!run_program(s, rec, Where{ptr, curargn, depth, top}, value)) return;
            data = g.stack.data;
            break;
          }
        }
        sync();
        if (a[0] <= tynoop) {
          corrupt("Illegal statement type " + std::to_string(a[0]));
          return;
        }
        if (!valid_node(code, size, at)) {
          corrupt("corrupt/unsupported script");
          return;
        }
        // In a tree every level below the root is another node of at least
        // three words; a deeper walk goes round a loop in damaged code.
        if (depth >= size / 3) {
          corrupt("corrupt/unsupported script");
          return;
        }
        if (!ensure_stack_space(a[2] + 7)) return;
        data = g.stack.data;
        ++depth;
        data[top++] = ptr;
        data[top++] = curargn;
        ptr = at;
        n = a;
        curargn = 0;
        g.return_value = 0;
        if (a[2] == 0) {
          sync();
          return;
        }
        if (fast != nullptr && is_flow(a, flowwhile)) {
          const std::int32_t* rec = fastcode::record_at(*fast, at);
          sync();
          if (rec != nullptr && run_while(s, rec)) return;
        }
        continue;
    }
    data[top++] = value;
    ++curargn;
    // Math nodes whose arguments are all done run here, without a trip
    // through the dispatcher, and hand their value to the parent.
    while (n[0] == tymath && curargn >= n[2] && n[2] <= 2) {
      const std::int32_t argc = n[2];
      if (top < argc + 2 || depth < 1) break;
      if (argc == 2) g.args[1] = data[--top];
      if (argc >= 1) g.args[0] = data[--top];
      sync();
      // The arguments are off the stack: while the function runs the
      // instance says so, as after the walk's own pop (the position text
      // and any error it reports read it).
      s.state = streturn;
      script_math(n[1]);
      if (s.state != streturn) return;
      s.state = stnextstep;
      --depth;
      curargn = data[--top];
      const std::int32_t parent = data[--top];
      if (!valid_node(code, size, parent)) {
        sync();
        corrupt("corrupt/unsupported script");
        return;
      }
      ptr = parent;
      n = code + ptr;
      data[top++] = g.return_value;
      ++curargn;
    }
    if (curargn >= n[2] || decides_after_each_arg(n[0], n[1])) break;
  }
  sync();
}

// unwind_to_loop: for break and continue.
void unwind_to_loop(ScriptState& s, std::int32_t levels) {
  if (levels < 1) {
    finish(s, 0, 0);
    return;
  }
  for (;;) {
    if (--s.depth < 0) {
      s.state = stdone;
      return;
    }
    if (!pop_parent(s)) return;
    const std::int32_t* n = g.current_node;
    drop(n[0] == tyflow && n[1] == flowswitch ? 2 : s.curargn);
    if (n[0] == tyflow && n[1] == flowdo && --levels == 0) {
      finish(s, 0, 0);
      return;
    }
  }
}

// The decision step once some, not all, arguments are done.
void decide_partial(ScriptState& s, const std::int32_t* n) {
  s.state = stdoarg;
  if (n[0] == tymath) {
    if (n[1] == 20 && s.curargn == 1 && at_top(1) == 0) finish(s, 1, 0);
    else if (n[1] == 21 && s.curargn == 1 && at_top(1) != 0) finish(s, 1, 1);
    return;
  }
  if (n[0] != tyflow) return;
  switch (n[1]) {
    case flowif:
      if (s.curargn == 1) {
        if (at_top(1) == 0) {
          s.curargn = 2;
          push(0);
        }
      } else if (s.curargn == 2) {
        finish(s, 2, 0);
      } else {
        corrupt("if statement overstepped bounds", 8);
      }
      return;
    case flowwhile:
      if (s.curargn == 1) {
        if (at_top(1) == 0) finish(s, 1, 0);
      } else {
        corrupt("while statement has jumped the curb", 8);
      }
      return;
    case flowfor:
      if (s.curargn == 2) {
        write_script_var(at_top(2), at_top(1));
      } else if (s.curargn == 4) {
        if (for_ended()) finish(s, 4, 0);
      } else if (s.curargn != 1 && s.curargn != 3) {
        corrupt("for statement is being difficult", 8);
      }
      return;
    case flowswitch: {
      if (s.curargn == 1) {
        push(0);
        return;
      }
      const std::int32_t last = pop();
      const std::int32_t mode = pop();
      if (mode == 1) {
        finish(s, 1, 0);
        return;
      }
      const bool matched = mode == 2 || last == at_top(1);
      std::int32_t next = s.curargn;
      for (; next < n[2]; ++next) {
        const std::int32_t at = n[3 + next];
        const bool is_do = valid_node(s, at) && is_flow(s.code + at, flowdo);
        if (matched ? is_do : (!is_do || next == n[2] - 1)) break;
      }
      if (next >= n[2]) {
        finish(s, 1, 0);
        return;
      }
      push(matched ? 1 : 0);
      s.curargn = next;
      return;
    }
    default:
      return;
  }
}

void run_script_call(ScriptState& caller, const std::int32_t* n) {
  const std::int32_t argc = caller.curargn;
  const std::int32_t caller_index = g.nowscript;
  if (RUNSCRIPT(n[1], false, false, "called") != 1) {
    if (g.nowscript == caller_index) finish(caller, argc, 0);
    return;
  }
  ScriptState& callee = top();
  const std::int32_t limit = std::min(callee.scr->arguments, callee.scr->variables);
  for (std::int32_t i = argc - 1; i >= 0; --i) {
    const std::int32_t v = pop();
    if (i < limit) g.heap[callee.frames[0] + i] = v;
  }
}

// The decision step once all arguments are done.
void decide_done(ScriptState& s, const std::int32_t* n) {
  switch (n[0]) {
    case tynoop:
      corrupt("stnext encountered noop " + std::to_string(n[1]) + " at " + std::to_string(s.ptr) +
              " in " + std::to_string(g.nowscript));
      return;
    case tymath:
    case tyfunct:
      if (n[2] > kMaxCommandArgs) {
        corrupt("More command arguments than supported");
        return;
      }
      pop_args(s.curargn);
      s.state = streturn;
      if (n[0] == tymath) script_math(n[1]);
      else script_command(n[1]);
      return;
    case tyscript:
      run_script_call(s, n);
      return;
    case tyflow:
      break;
    default:
      corrupt("illegal kind " + std::to_string(n[0]) + " " + std::to_string(n[1]) + " in stnext");
      return;
  }
  switch (n[1]) {
    case flowreturn:
      s.ret = take_first_value(s);
      pop_to_parent_node(s);
      return;
    case flowexit:
      restore_script_stack_position();
      return;
    case flowexitreturn:
      s.ret = take_first_value(s);
      restore_script_stack_position();
      return;
    case flowwhile:
      if (s.curargn != 2) {
        corrupt("while fell out of bounds, landed on " + std::to_string(s.curargn), 8);
        return;
      }
      if (interrupted()) return;
      drop(2);
      s.curargn = 0;
      s.state = stdoarg;
      return;
    case flowfor:
      if (s.curargn != 5) {
        corrupt("for fell out of bounds, landed on " + std::to_string(s.curargn), 8);
        return;
      }
      if (interrupted()) return;
      for_step(s);
      return;
    case flowswitch:
      finish(s, s.curargn <= 1 ? s.curargn : 3, 0);
      return;
    case flowbreak: {
      const std::int32_t levels = take_first_value(s);
      unwind_to_loop(s, levels);
      if (s.state == stdone || s.state == sterror || s.depth < 0) return;
      const std::int32_t* c = g.current_node;
      if (is_flow(c, flowfor) || is_flow(c, flowwhile)) finish(s, s.curargn, 0);
      return;
    }
    case flowcontinue: {
      if (interrupted()) return;
      std::int32_t levels = take_first_value(s);
      if (levels < 1) {
        // Leaving no block would run this continue again for ever.
        const std::int32_t index = g.nowscript;
        report("continue(" + std::to_string(levels) + ") counted as continue(1)", 5);
        if (g.nowscript != index || s.state != stnextstep) return;
        levels = 1;
      }
      unwind_to_loop(s, levels);
      if (s.state == sterror) return;
      if (s.state == stdone || s.depth < 0) {
        report("continue used outside of a do(), script will be exited", 5);
        return;
      }
      const std::int32_t* c = g.current_node;
      if (is_flow(c, flowswitch)) {
        at_top(2) = 2;
        at_top(1) = 0;
      } else if (!is_flow(c, flowfor) && !is_flow(c, flowwhile)) {
        drop(1);
        if (s.curargn > 0) --s.curargn;
        s.state = stdoarg;
      }
      return;
    }
    default:
      finish(s, s.curargn, 0);
      return;
  }
}

void decide(ScriptState& s) {
  const std::int32_t* n = g.current_node;
  if (s.curargn >= n[2]) decide_done(s, n);
  else if (s.curargn == 0) s.state = stdoarg;
  else decide_partial(s, n);
}

// The walk's loop. With until 0 or more it also stops, true, once instance
// until is on top again, returned to by a script it called; false where
// stnext itself would end.
bool walk_steps(std::int32_t until, bool break_checks) {
  const auto& hooks = script_run_hooks();
  for (;;) {
    if (g.nowscript < 0) return false;
    if (g.nowscript == until && top().state == streturn) return true;
    // Nodes shared within the tree can multiply the work of a script, with
    // or without a loop, far past what its loop passes show; so the check
    // itself also runs every so many steps (counted as one loop pass, it
    // would come only every interrupt_every times as many).
    if ((++g.steps & 0xFFFF) == 0 && run_interrupt_check()) continue;
    ScriptState& s = top();
    switch (s.state) {
      case stnextstep:
        if (break_checks) hooks.check_script_breakpoint(1);
        decide(s);
        break;
      case streturn:
        if (break_checks && g.current_node[0] == tyfunct) hooks.check_script_breakpoint(2);
        pop_to_parent_node(s);
        break;
      case stdoarg:
        eval_args_fast(s);
        if (g.leave) return false;
        break;
      case ststart:
        start_script_root(s);
        break;
      case stwait: {
        ScriptInstance& in = g.inst[g.nowscript];
        in.curkind = g.current_node[0];
        in.curvalue = g.current_node[1];
        in.curargc = g.current_node[2];
        return false;
      }
      case stdone: {
        const std::int32_t r = script_finished();
        if (r == 1) return false;
        if (r == 2) {
          const bool waiting = g.inst[g.nowscript].waiting != 0;
          g.continue_interpreting = waiting ? -1 : -2;
          if (waiting) return false;
        }
        break;
      }
      case sttriggered:
        log_triggered_start();
        g.inst[g.nowscript].started = true;
        s.state = ststart;
        start_script_root(s);
        break;
      case sterror:
        kill_all_scripts();
        return false;
      case stexit:
        return false;
      default:
        report("script " + std::to_string(g.nowscript) + " became stateless", 8);
        s.state = sterror;
        break;
    }
  }
}

}  // namespace

void stnext() {
  if (g.nowscript < 0) return;
  g.inst[g.nowscript].started = true;
  g.steps = 0;
  walk_steps(-1, script_breakpoint_hook_set());
  g.leave = false;
}

}  // namespace interp

bool loop_pass_interrupted() { return interp::interrupted(); }

namespace {

// The walk's depth at the node of a kCommand or kCall op.
std::int32_t op_depth(const std::int32_t* op, const fastcode::Context& ctx) { return ctx.depth + 1 + op[5]; }

// The walk's state at the node of a kCommand or kCall op, its values still
// on the int stack (a call's) or popped (a command's), the instance in state.
[[gnu::always_inline]] inline ScriptState& stand_at(const std::int32_t* op, const fastcode::Context& ctx,
                                                    const fastcode::Args& args, std::int32_t state, std::int32_t kept) {
  using interp::g;
  ScriptState& s = g.scrat[ctx.index];
  g.args[0] = args.a0;
  g.args[1] = args.a1;
  g.stack.top = ctx.base + op[4] + kept;
  s.ptr = op[2];
  s.curargn = op[3];
  s.depth = op_depth(op, ctx);
  s.state = state;
  g.current_node = s.code + op[2];
  if (ctx.passes != nullptr) g.loop_passes = *ctx.passes;
  return s;
}

// Whether the program may go on after the command or call of op: the
// instance back at streturn where stand_at put it, its values gone, and no
// breakpoint, wait or other script come in. Then the instance says again
// what it said when the program started, and value is the node's.
[[gnu::always_inline]] inline bool resume(const std::int32_t* op, fastcode::Context& ctx, fastcode::Args& args,
                                          std::int32_t& value) {
  using interp::g;
  ScriptState& s = g.scrat[ctx.index];
  if (g.nowscript != ctx.index || s.scr != ctx.script || s.state != streturn || s.ptr != op[2] ||
      s.depth != op_depth(op, ctx) || s.curargn != op[3] || s.frames[0] != ctx.frame0 ||
      g.stack.top != ctx.base + op[4] || g.inst[ctx.index].waiting != 0 || script_breakpoint_hook_set() ||
      ctx.base + ctx.need >= g.stack.capacity)
    return false;
  s.ptr = ctx.ptr;
  s.curargn = ctx.curargn;
  s.depth = ctx.depth;
  s.state = ctx.state;
  g.current_node = s.code + ctx.ptr;
  g.stack.top = ctx.top;
  ctx.slots = g.stack.data + ctx.base;
  if (ctx.passes != nullptr) *ctx.passes = g.loop_passes;
  value = g.return_value;
  args = fastcode::Args{g.args[0], g.args[1]};
  return true;
}

}  // namespace

// The command runs as from the walk: its values popped into command_args,
// the instance at streturn.
bool fastcode::run_command(const std::int32_t* op, Context& ctx, Args& args, std::int32_t& value) {
  stand_at(op, ctx, args, streturn, 0);
  for (std::int32_t k = 0; k < op[3]; ++k) interp::g.args[k] = ctx.slots[op[4] + k];
  script_command(op[1]);
  return resume(op, ctx, args, value);
}

// The call starts as from the walk (its values on the int stack, the
// instance deciding), and the walk runs the called script until it returns
// here.
bool fastcode::run_call(const std::int32_t* op, Context& ctx, Args& args, std::int32_t& value) {
  using interp::g;
  ScriptState& s = stand_at(op, ctx, args, stnextstep, op[3]);
  interp::run_script_call(s, s.code + op[2]);
  // Not started: the walk has already gone past the call.
  if (g.nowscript == ctx.index) return false;
  if (!interp::walk_steps(ctx.index, false)) {
    g.leave = true;
    return false;
  }
  return resume(op, ctx, args, value);
}
