// Running assembled scripts as the game does: triggers queued outside the
// interpreter, then per tick the queued fibres started and the interpreter
// run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gamedata/session.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"
#include "script/script_test_util.h"

namespace scripttest {

struct RunScope : ScriptScope {
  // Assembles source into tmpdir.
  void scripts(const std::string& source) { assemble(source, tmpdir()); }
  void trigger(int id, std::vector<int> args = {}, bool check = false, int priority = 0) {
    trigger_script(id, static_cast<int>(args.size()), check, "test", "", priority);
    for (std::size_t i = 0; i < args.size(); ++i) TRIGGER_SCRIPT_ARG(static_cast<int>(i), args[i], "");
  }
  void tick() {
    run_queued_scripts();
    interpret_scripts();
  }
  // Ticks until no script runs, at most n.
  int run(int n = 20) {
    int t = 0;
    while (t < n) {
      tick();
      ++t;
      if (nowscript() < 0) break;
    }
    return t;
  }
  // Scripterr reports at level whose message contains text.
  int reported(int level, const std::string& text) const {
    int n = 0;
    const std::string head = "Scripterr(" + std::to_string(level) + "): ";
    for (const auto& m : sink.messages())
      n += m.text.rfind(head, 0) == 0 && m.text.find(text) != std::string::npos;
    return n;
  }
  int scripterr_count() const {
    int n = 0;
    for (const auto& m : sink.messages()) n += m.text.rfind("Scripterr(", 0) == 0;
    return n;
  }
};

// The next stuck-script check triggers script id inside the interpreter
// and stops the loop's script, as a dialog's choice would.
inline void trigger_at_next_check(int id, const char* type) {
  static int s_id = 0;
  static const char* s_type = "";
  s_id = id;
  s_type = type;
  ScriptRunHooks h = script_run_hooks();
  h.script_interrupt = [] {
    if (s_id == 0) return false;
    const int script = s_id;
    s_id = 0;
    trigger_script(script, 0, false, s_type, "", 0);
    return true;
  };
  set_script_run_hooks(h);
}

inline void set_general_bitset(int bit, bool on) {
  int word = bit < 16 ? 101 : bit < 48 ? 177 + (bit - 16) / 16 : 222 + (bit - 48) / 16;
  int b = bit < 16 ? bit : bit < 48 ? (bit - 16) % 16 : (bit - 48) % 16;
  if (on) gen()[word] |= 1 << b;
  else gen()[word] &= ~(1 << b);
}

}  // namespace scripttest
