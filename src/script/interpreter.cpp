/*
 * Keeps the whole run state of the interpreter in one object and moves script instances through
 * it. A new instance gets its frame from start_script_frame, becomes the top one through
 * push_script_instance, and is then run in bursts by interpret_scripts until it waits or ends.
 * Instances stack up by index, and a negative state marks a suspended fibre below the running one,
 * so loops that walk down the stack stop there. Variable references are decoded into slots of a
 * shared heap and checked before each access.
 */
#include "script/interpreter.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/messages.h"
#include "gamedata/general.h"
#include "script/fibres.h"
#include "script/interp_private.h"
#include "script/profiling.h"
#include "script/run_hooks.h"
#include "script/scriptdata.h"
#include "script/scriptdialogs.h"
#include "script/scripterr.h"
#include "script/scriptlog.h"

namespace interp {

State g;

void report(const std::string& text, std::int32_t level) { scripterr(text, level); }

void corrupt(const std::string& text, std::int32_t level) {
  // The error dialog may stop this fibre (or all scripts) while it reports.
  const std::int32_t before = g.nowscript;
  report(text, level);
  // Reporting can pop or replace the top instance, so the error state is set only if the same
  // index is still on top and was not already ended as done.
  if (before >= 0 && g.nowscript == before && top().state != stdone) top().state = sterror;
}

bool grow_stack(std::int32_t count) {
  IntStack& s = g.stack;
  if (count < 0 || static_cast<std::int64_t>(s.top) + count >= kStackCap) {
    corrupt("script stack overflow");
    return false;
  }
  // The test is strict, so one int always stays spare: with top 2000, capacity 2048 and count 100,
  // the loop below adds 1024 and ends at 3072.
  if (s.top + count < s.capacity) return true;
  std::int32_t capacity = s.capacity;
  // Grown in the usual steps until the room asked for fits, not by one step
  // only: a do() of 20000 statements asks for all of it at once.
  // Past 64K ints (only damaged code gets there) the steps double, so that
  // growing to the cap costs a few copies rather than thousands.
  while (s.top + count >= capacity)
    capacity += capacity + 512 <= 2048 ? 512 : capacity < 65536 ? 1024 : capacity;
  auto* grown = static_cast<std::int32_t*>(std::realloc(s.data, sizeof(std::int32_t) * capacity));
  // A failed realloc leaves the old block alive, so data and capacity stay unchanged and still
  // match.
  if (grown == nullptr) {
    corrupt("script stack overflow");
    return false;
  }
  s.data = grown;
  s.capacity = capacity;
  return true;
}

// Only ever lowers the depth. A stack base of -1, as a fresh frame has, is ignored and leaves the
// stack alone.
void set_stack_depth(std::int32_t depth) {
  if (depth >= 0 && depth <= g.stack.top) g.stack.top = depth;
}

}  // namespace interp

using namespace interp;

const char* script_state_name(std::int32_t state) {
  // Indexed by ScriptStateValue, so the order must follow that enum. The negated state of a
  // suspended fibre gives the empty string.
  static const char* const kNames[] = {"none", "wait",      "start", "return", "next",
                                       "doarg", "done", "triggered", "error",  "exit"};
  return state >= 0 && state <= 9 ? kNames[state] : "";
}

std::int32_t nowscript() { return g.nowscript; }
ScriptState& scrat(std::int32_t index) {
  return g.scrat[index >= 0 && index < kScratEntries ? index : kScratEntries - 1];
}
ScriptInstance& script_instance(std::int32_t index) {
  return g.inst[index >= 0 && index < kScratEntries ? index : kScratEntries - 1];
}
std::int32_t script_global(std::int32_t id) { return id >= 0 && id <= kMaxGlobal ? g.globals[id] : 0; }
void set_script_global(std::int32_t id, std::int32_t value) {
  if (id >= 0 && id <= kMaxGlobal) g.globals[id] = value;
}
std::int32_t& script_heap_at(std::int32_t index) {
  return g.heap[index >= 0 && index < kScriptHeapSize ? index : kScriptHeapSize - 1];
}
std::array<std::int32_t, kMaxCommandArgs>& command_args() { return g.args; }
const std::int32_t* current_node() { return g.current_node; }
void set_current_node(const std::int32_t* node) { g.current_node = node; }
std::int32_t& script_return_value() { return g.return_value; }
bool inside_interpreter() { return g.inside; }
std::int32_t script_stack_depth() { return g.stack.top; }
const std::int32_t* script_stack_data() { return g.stack.data; }

namespace interp {

// The heap slot of a local or non-local reference of the top instance, or
// -1 (reported, all scripts ending) when it lies outside the frames that
// the script's nesting depth set up.
std::int32_t read_heap_slot(std::int32_t frame, std::int32_t slot) {
  if (g.nowscript < 0) return -1;
  const ScriptState& s = top();
  const std::int32_t depth = s.scr ? s.scr->nesting_depth : 0;
  // The frame is held against the nesting depth because deeper entries of frames stay 0 and would
  // alias the bottom of the heap.
  if (frame < 0 || frame > kMaxEnclosingFrames || frame > depth || slot < 0) {
    corrupt("Script variable outside its frames: frame " + std::to_string(frame) + " slot " +
            std::to_string(slot));
    return -1;
  }
  const std::int32_t at = s.frames[frame] + slot;
  if (at >= kScriptHeapSize) {
    corrupt("Script variable outside the heap: " + std::to_string(at));
    return -1;
  }
  return at;
}

namespace {
// The complement holds the frame above the low 8 bits and the slot in them: -1 becomes 0, frame 0
// slot 0, and -259 becomes 258, frame 1 slot 2.
std::int32_t heap_slot_of(std::int32_t reference) {
  const std::int32_t v = ~reference;
  return read_heap_slot(v >> 8, v & 255);
}
}  // namespace

}  // namespace interp

std::int32_t read_script_var(std::int32_t reference) {
  if (reference < 0) {
    const std::int32_t at = heap_slot_of(reference);
    return at < 0 ? 0 : g.heap[at];
  }
  if (reference <= kMaxGlobal) return g.globals[reference];
  report("Cannot read global " + std::to_string(reference) + ". Out of range", 5);
  return 0;
}

void write_script_var(std::int32_t reference, std::int32_t value) {
  if (reference < 0) {
    const std::int32_t at = heap_slot_of(reference);
    if (at >= 0) g.heap[at] = value;
    return;
  }
  if (reference <= kMaxGlobal) {
    g.globals[reference] = value;
    return;
  }
  report("Cannot write global " + std::to_string(reference) + ". Out of range", 5);
}

// Works on an entry that is not yet the top one, so on an error text nowscript has not moved. The
// entry is then only partly filled and must not be pushed.
std::string start_script_frame(std::int32_t index, ScriptData* script) {
  ScriptState& s = g.scrat[index];
  s.state = ststart;
  s.ptr = s.ret = s.depth = s.curargn = 0;
  s.stack_base = -1;
  s.scr = script;
  s.code = script->code.get();
  s.size = script->size;
  g.current_node = s.code;
  const std::int32_t id = script->id;
  if (id < 0) report_engine_bug("Starting a stale script");
  // A negative id is stored as its positive value. The negation is done in 64 bits because
  // INT32_MIN has no positive counterpart; it becomes INT32_MAX.
  s.id = id < 0 ? -static_cast<std::int64_t>(id) > INT32_MAX ? INT32_MAX : -id : id;
  s.frames = {};
  // Frames lie end to end: if the instance below ends at 40 and this script has 6 variables, they
  // take slots 40 to 45 and heap_end is 46.
  s.frames[0] = index > 0 ? g.scrat[index - 1].heap_end : 0;
  s.heap_end = s.frames[0] + script->variables;
  // Must come before the memset, which would otherwise write past the heap. An end of 8192 still
  // passes.
  if (s.heap_end > kScriptHeapSize - 1) return "script heap overflow";
  std::memset(&g.heap[s.frames[0]], 0, sizeof(std::int32_t) * (s.heap_end - s.frames[0]));
  const std::int32_t parent = script->parent;
  if (parent != 0) {
    std::int32_t found = -1;
    // Searches from the nearest caller down, so a recursive parent gives its latest instance. A
    // suspended entry ends the search, since it belongs to another fibre.
    for (std::int32_t i = index - 1; i >= 0 && g.scrat[i].state >= 0; --i) {
      if (g.scrat[i].id == parent) {
        found = i;
        break;
      }
    }
    if (found < 0) {
      report("Could not find parent call frame on scrat stack", 8);
      return "corrupt/unsupported script";
    }
    // A depth read from the file above 4 reaches no further than the frames
    // an instance has.
    std::int32_t depth = script->nesting_depth;
    if (depth > kMaxEnclosingFrames) depth = kMaxEnclosingFrames;
    // The parent's own locals become frame 1 here, its frame 1 becomes frame 2, and so on, which
    // lets nested scripts share the enclosing variables instead of copying them.
    for (std::int32_t f = 0; f < depth; ++f) s.frames[f + 1] = g.scrat[found].frames[f];
  }
  return "";
}

void push_script_instance(std::int32_t index) { g.nowscript = index; }

void interpret_current_script() {
  ScriptState& s = top();
  // The state is only turned positive here; the instance does not run in this call.
  if (s.state < 0) {
    report("illegally suspended script", 8);
    s.state = -s.state;
    return;
  }
  if (s.state == stnone) {
    report("script " + std::to_string(g.nowscript) + " became stateless", 8);
    return;
  }
  if (s.state == stwait) return;
  // Read once, so that the leave below matches the enter even if profiling is switched during the
  // burst.
  const bool timed = script_run_hooks().profiling_on();
  if (timed) profile_enter();
  stnext();
  if (timed) profile_leave();
}

void interpret_scripts() {
  while (g.nowscript >= 0) {
    if (g.inst[g.nowscript].waiting) {
      check_wait_condition();
      // Checking the wait may have ended the last instance, so the index is tested before it is
      // used again.
      if (g.nowscript < 0 || g.inst[g.nowscript].waiting) return;
    }
    // Cleared before each burst, so that only a request made during this burst can repeat the
    // loop. A value of -1 goes round again at once, -2 does so only with general bit 33 set, and
    // anything else ends the tick.
    g.continue_interpreting = 0;
    g.inside = true;
    start_interrupt_burst();
    interpret_current_script();
    g.inside = false;
    if (g.continue_interpreting == -1) continue;
    if (g.continue_interpreting == -2 && read_general_bitset(33)) {
      g.continue_interpreting = -1;
      continue;
    }
    g.continue_interpreting = 0;
    return;
  }
}

std::int32_t script_finished() {
  const ScriptRunHooks& hooks = script_run_hooks();
  // Profiling and the log come first because both still need the finished instance on top with its
  // script attached.
  if (hooks.profiling_on() && profile_timing_active()) profile_return();
  if (hooks.script_log_on() && g.inst[g.nowscript].watched) script_log_finished();
  ScriptState& done = top();
  if (done.scr) done.scr->last_use = advance_script_use_clock();
  if (done.scr) release_script_data(*done.scr);
  done.scr = nullptr;
  g.inst[g.nowscript].scr = nullptr;
  // Taken before the pop, since top() then names the instance below.
  const std::int32_t ret = done.ret;
  --g.nowscript;
  if (g.nowscript < 0) return 1;
  ScriptState& s = top();
  g.current_node = s.code + s.ptr;
  // A suspended fibre resumes in the state it was stopped in and does not receive the return
  // value; only a direct caller does.
  if (s.state < 0) {
    s.state = -s.state;
    if (hooks.script_log_on() && g.inst[g.nowscript].watched) script_log_started();
    if (hooks.profiling_on() && !g.inst[g.nowscript].waiting) profile_enter();
    return 2;
  }
  s.state = streturn;
  g.return_value = ret;
  return 0;
}

void restore_script_stack_position() {
  ScriptState& s = top();
  set_stack_depth(s.stack_base);
  s.state = stdone;
}

// The first instance of the fibre keeps its script and is merely marked done, so that
// script_finished can still pop it in the usual way.
void end_current_fibre() {
  top().state = stdone;
  while (g.nowscript > 0 && g.scrat[g.nowscript - 1].state >= 0) {
    if (top().scr) release_script_data(*top().scr);
    top().scr = nullptr;
    g.inst[g.nowscript].scr = nullptr;
    --g.nowscript;
  }
  ScriptState& s = top();
  set_stack_depth(s.stack_base);
  s.state = stdone;
  // The node would otherwise still point into the code of a popped instance whose script was
  // released.
  g.current_node = s.code + s.ptr;
}

void drop_all_script_instances() {
  if (g.nowscript >= 0) top().state = stexit;
  for (std::int32_t i = g.nowscript; i >= 0; --i) {
    if (g.scrat[i].scr) release_script_data(*g.scrat[i].scr);
    g.scrat[i].scr = nullptr;
    g.inst[i].scr = nullptr;
  }
  g.nowscript = -1;
  // The buffer itself is kept for the next script; only its depth goes to 0.
  g.stack.top = 0;
}

void reset_script_interpreter_state() {
  std::free(g.stack.data);
  // Rebuilt in place, so g keeps its address while every member returns to its initial value. The
  // stack buffer came from realloc and is freed by hand first.
  g.~State();
  new (&g) State();
}
