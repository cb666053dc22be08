// A for loop's passes with its body's program, compiled apart from the walk
// (see walk_private.h).
#include "script/walk_private.h"

namespace interp {

bool run_for(ScriptState& s, const std::vector<std::int32_t>& fast) {
  const std::int32_t at = s.ptr;
  const std::int32_t body = s.code[at + 7];
  if (body < 0 || body > s.size - 3) return false;
  const std::int32_t* b = s.code + body;
  if (b[0] != tymath && (b[0] != tyflow || b[1] == flowwhile)) return false;
  const std::int32_t* rec = fastcode::record_at(fast, body);
  if (rec == nullptr) return false;
  const std::int32_t index = g.nowscript;
  const ScriptData* const script = s.scr;
  const std::int32_t frame0 = s.frames[0];
  const std::int32_t top0 = g.stack.top;
  const std::int32_t depth = s.depth;
  // Whether the walk stands where the loop left it, at state.
  auto in_place = [&](std::int32_t state) {
    return g.nowscript == index && s.scr == script && s.frames[0] == frame0 && s.ptr == at && s.depth == depth &&
           s.curargn == 4 && s.state == state && g.stack.top == top0;
  };
  for (bool first = true;; first = false) {
    // After a pass the walk stands past the loop's test, as here.
    if (!record_fits(s, rec, depth, top0) || script_breakpoint_hook_set()) return !first;
    std::int32_t value;
    if (!run_program(s, rec, Where{at, 4, depth, top0}, value)) return true;
    g.stack.data[top0] = value;
    g.stack.top = top0 + 1;
    s.curargn = 5;
    s.state = stnextstep;
    g.current_node = s.code + at;
    if (interrupted()) return true;
    for_step(s);
    if (!in_place(stnextstep)) return true;
    s.state = stdoarg;
    if (for_ended()) {
      finish(s, 4, 0);
      return true;
    }
    if (!in_place(stdoarg)) return true;
  }
}

}  // namespace interp
