// The position text is read back from the int stack alone: below the values
// of each node on the path lie its parent's ptr and curargn, and the scripts
// of the stack lie on it one above the other, the bottom script lowest. So
// one cursor walks down from the top of the stack through every script.
//
// Which values a node still holds depends on where the walk stopped it: a
// command, math function or callee that has been handed its arguments keeps
// none (the top instance's command still has them in command_args), and a
// `switch` holds its value and mode, plus the argument just finished while
// it decides.
#include "script/scripttree.h"

#include <algorithm>
#include <vector>

#include "script/commandnames.h"
#include "script/debugger.h"
#include "script/interpreter.h"
#include "script/scriptdata.h"
#include "script/scripterr.h"
#include "script/scriptnames.h"

namespace {

using std::int32_t;

constexpr int32_t kMaxFlowId = 15;
constexpr int32_t kMaxMathId = 25;
const char* const kFlowNames[kMaxFlowId + 1] = {"do", "",      "", "return", "if",    "then",     "else", "for",
                                               "",   "",      "while", "break", "continue", "exit", "exitreturn",
                                               "switch"};
const char* const kMathNames[kMaxMathId + 1] = {
    "random", "exponent", "mod", "divide", "multiply", "subtract", "add", "xor", "or",  "and", "equal", "!equal", "<<",
    ">>",     "<=",       ">=",  "setvar", "inc",      "dec",      "not", "&&",  "||",  "^^",  "abs",   "sign",   "sqrt"};
constexpr int32_t kSetvar = 16, kDec = 18;

const char kFailed[] = "script debugger failed to read script state: ";

// One node on the path of a script.
struct Level {
  const int32_t* node;
  int32_t argn;  // the argument being evaluated (or to be), argc when done
  std::vector<int32_t> values;
  bool handed_over = false;  // the arguments went to the command or callee
};

struct Script {
  const ScriptState* state;
  std::vector<Level> path;  // innermost first
  bool finished = false;    // the root has ended
  bool whole = false;       // the path reaches the root
};

struct Walk {
  const int32_t* stack;
  int32_t pos;  // ints below this are still to be read
  std::string failure;
  std::string corrupt;
};

bool is_flow(const int32_t* n, int32_t id) { return n[0] == tyflow && n[1] == id; }

bool valid_node(const ScriptState& s, int32_t at) {
  if (s.code == nullptr || at < 0 || at > s.size - 3) return false;
  const int32_t argc = s.code[at + 2];
  return argc >= 0 && argc <= s.size - 3 - at;
}

bool is_block(const int32_t* n) {
  return n[0] == tyflow && (n[1] == flowdo || n[1] == flowthen || n[1] == flowelse || n[1] < 0 ||
                            (n[1] <= kMaxFlowId && kFlowNames[n[1]][0] == '\0'));
}

int32_t abs_state(int32_t state) { return state < 0 ? -state : state; }

// How many of the stacked ints above its parent's position a node owns.
int32_t value_count(const Level& l, const ScriptState& s, bool innermost, bool top) {
  const int32_t* n = l.node;
  const int32_t state = abs_state(s.state);
  if (innermost && (state == streturn || state == stwait || (!top && n[0] == tyscript))) return 0;
  if (is_flow(n, flowswitch) && l.argn >= 1) {
    if (!innermost || state != stnextstep) return 2;
    return l.argn >= 2 ? 3 : 1;
  }
  return l.argn;
}

// Takes count ints from below the cursor, lowest first.
bool take(Walk& w, int32_t count, std::vector<int32_t>* into) {
  if (w.pos < count) {
    w.failure = "stack underflow " + std::to_string(count - w.pos);
    return false;
  }
  w.pos -= count;
  if (into) into->assign(w.stack + w.pos, w.stack + w.pos + count);
  return true;
}

// Reads one script's path; false when the walk cannot go on.
bool read_script(Walk& w, Script& out, bool top) {
  const ScriptState& s = *out.state;
  if (s.depth < 0 || abs_state(s.state) == stdone) {
    out.finished = true;
    return true;
  }
  int32_t at = s.ptr;
  int32_t argn = s.curargn;
  for (int32_t depth = s.depth;; --depth) {
    if (!valid_node(s, at)) {
      w.failure = "bad node position " + std::to_string(at);
      return false;
    }
    Level l{s.code + at, argn, {}};
    const bool innermost = out.path.empty();
    if (innermost && l.argn >= l.node[2] && (l.node[0] == tymath || l.node[0] == tyfunct || l.node[0] == tyscript))
      l.handed_over = value_count(l, s, true, top) == 0;
    if (l.handed_over && top && abs_state(s.state) == streturn && l.node[0] != tyscript) {
      const int32_t argc = std::min(l.node[2], kMaxCommandArgs);
      l.values.assign(command_args().begin(), command_args().begin() + argc);
    }
    const bool read = take(w, value_count(l, s, innermost, top), l.handed_over ? nullptr : &l.values);
    out.path.push_back(std::move(l));
    if (!read) return false;
    if (depth <= 0) {
      out.whole = true;
      return true;
    }
    std::vector<int32_t> saved;
    if (!take(w, 2, &saved)) return false;
    at = saved[0];
    argn = saved[1];
  }
}

std::string var_name(int32_t reference, int32_t argc) {
  if (reference >= 0) return "global" + std::to_string(reference);
  return describe_script_var(~reference, argc);
}

// ":N/M ", ": " or "() " for a block of argc statements on statement argn.
std::string block_suffix(int32_t argc, int32_t argn) {
  if (argc == 0 || argn >= argc) return "() ";
  if (argc == 1) return ": ";
  return ":" + std::to_string(argn + 1) + "/" + std::to_string(argc) + " ";
}

std::string flow_name(int32_t id) {
  if (id >= 0 && id <= kMaxFlowId && kFlowNames[id][0] != '\0') return kFlowNames[id];
  return "flow" + std::to_string(id);
}

// The name a node is listed by; a corrupt id sets w.corrupt.
std::string node_name(Walk& w, const int32_t* n, int32_t script_argc) {
  switch (n[0]) {
    case tyflow:
      if (n[1] > kMaxFlowId) w.corrupt = "CORRUPT SCRIPT DATA: flow " + std::to_string(n[1]);
      return flow_name(n[1]);
    case tymath:
      if (n[1] > kMaxMathId) w.corrupt = "CORRUPT SCRIPT DATA: math " + std::to_string(n[1]);
      if (n[1] < 0 || n[1] > kMaxMathId) return "math" + std::to_string(n[1]);
      return kMathNames[n[1]];
    case tyfunct: return command_name(n[1]);
    case tyscript: return scriptname(n[1]);
    case tynumber: return std::to_string(n[1]);
    case tyglobal: return "global" + std::to_string(n[1]);
    case tylocal:
    case tynonlocal: return describe_script_var(n[1], script_argc);
    default: return "kind" + std::to_string(n[0]);
  }
}

// name(v,v,...) with the values listed so far; the list closes once all
// listed arguments are done, else a "," leads on to the argument's piece.
std::string call_piece(const std::string& name, const std::vector<int32_t>& values, int32_t listed, int32_t argn,
                       bool var_first, int32_t script_argc) {
  std::string t = name + "(";
  const auto shown = static_cast<int32_t>(std::min<std::size_t>(values.size(), static_cast<std::size_t>(listed)));
  for (int32_t i = 0; i < shown; ++i) {
    if (i) t += ",";
    t += i == 0 && var_first ? var_name(values[0], script_argc) : std::to_string(values[i]);
  }
  if (argn >= listed) t += ")";
  else if (shown > 0) t += ",";
  return t;
}

// The piece of one level; parent_switch is set for a block run as a case of
// a switch, which shows as the switch's " case" or " else".
std::string piece(Walk& w, const Script& sc, std::size_t i, bool parent_switch) {
  const Level& l = sc.path[i];
  const int32_t* n = l.node;
  const int32_t argc = n[2];
  const ScriptData* data = sc.state->scr;
  const int32_t script_argc = data ? data->arguments : kDebugAny;
  const std::string name = node_name(w, n, script_argc);
  if (!w.corrupt.empty()) return {};
  if (parent_switch) return block_suffix(argc, l.argn);
  if (sc.whole && i + 1 == sc.path.size() && is_flow(n, flowdo)) return scriptname(sc.state->id) + block_suffix(argc, l.argn);
  if (is_block(n)) return name + block_suffix(argc, l.argn);
  if (n[0] != tyflow) {
    const bool var_first = n[0] == tymath && n[1] >= kSetvar && n[1] <= kDec;
    return call_piece(name, l.values, argc, l.argn, var_first, script_argc);
  }
  switch (n[1]) {
    case flowif:
    case flowwhile: return call_piece(name, l.values, 1, l.argn, false, script_argc);
    case flowfor: return call_piece(name, l.values, 4, l.argn, true, script_argc);
    case flowswitch: {
      std::string t = call_piece(name, l.values, 1, l.argn, false, script_argc);
      // Deciding, the switch looks back at the argument just finished.
      const bool deciding = i == 0 && abs_state(sc.state->state) == stnextstep && l.argn >= 2;
      const int32_t arg = deciding ? l.argn - 1 : l.argn;
      if (arg < 1 || arg >= argc) return t;
      const ScriptState& s = *sc.state;
      const int32_t at = n[3 + arg];
      if (!valid_node(s, at) || !is_flow(s.code + at, flowdo)) return t + " case:";
      t += arg == argc - 1 ? " else" : " case";
      // A body on the path adds its own statement count; one not entered
      // yet stands before its first statement.
      if (deciding) t += "() ";
      else if (i == 0) t += block_suffix(s.code[at + 2], 0);
      return t;
    }
    default: return call_piece(name, l.values, argc, l.argn, false, script_argc);
  }
}

std::string render(Walk& w, const Script& sc) {
  if (sc.finished) return scriptname(sc.state->id) + "() ";
  std::string t;
  for (std::size_t i = sc.path.size(); i-- > 0;) {
    const bool parent_switch = i + 1 < sc.path.size() && is_flow(sc.path[i + 1].node, flowswitch) &&
                               is_flow(sc.path[i].node, flowdo);
    t += piece(w, sc, i, parent_switch);
    if (!w.corrupt.empty()) return {};
  }
  return t;
}

}  // namespace

std::string script_tree_text(int32_t script, int32_t walk) {
  const int32_t now = nowscript();
  if (now < 0) return {};
  if (walk == -1) walk = script < 0 ? 2 : 3;
  const int32_t last = walk == 3 && script >= 0 && script < now ? script : now;
  Walk w{script_stack_data(), script_stack_depth(), {}, {}};
  std::vector<std::string> texts;
  for (int32_t index = now; index >= 0 && w.failure.empty(); --index) {
    Script sc{&scrat(index), {}};
    const bool ok = read_script(w, sc, index == now);
    if (index <= last) texts.push_back(render(w, sc));
    if (!w.corrupt.empty()) return w.corrupt;
    if (!ok) break;
  }
  if (w.failure.empty() && w.pos > 0) w.failure = "stack garbage " + std::to_string(w.pos);
  if (!w.failure.empty()) scripterr(kFailed + w.failure, 1);
  std::string text;
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
    if (!text.empty() && text.back() != ' ') text += ' ';
    text += *it;
  }
  return text;
}
