// The reporting half of script errors: suppression, the log line with the
// call chain, release mode and hidden errors; the dialog is reached through
// the engine hooks.
#include "script/scripterr.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/digest.h"
#include "core/messages.h"
#include "gamedata/session.h"
#include "script/commandnames.h"
#include "script/engine_hooks.h"
#include "script/scriptnames.h"

namespace {

std::int32_t g_suppress_level = 0;
std::vector<std::int32_t> g_hidden;
std::int32_t g_error_depth = 0;
bool g_autotest = false;

constexpr std::size_t kChainTrim = 150;
constexpr std::int32_t kDebugModeWord = 205;

bool hidden(std::int32_t key) { return std::find(g_hidden.begin(), g_hidden.end(), key) != g_hidden.end(); }

}  // namespace

std::int32_t& script_error_suppress_level() { return g_suppress_level; }
std::vector<std::int32_t>& hidden_script_errors() { return g_hidden; }
std::int32_t& script_error_depth() { return g_error_depth; }
bool& autotest_mode() { return g_autotest; }

std::uint32_t hash_string(const std::string& text) {
  // hash_bytes takes an int length, so only the first INT32_MAX bytes of a longer text count.
  return hash_bytes(text.data(), static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX)));
}

// Id 12 at ptr 345 gives 1200345, so hiding this key silences errors by place, whatever their
// message.
std::int32_t script_position_key() {
  const ScriptEngineHooks& h = script_engine_hooks();
  std::int32_t now = h.nowscript();
  if (now < 0) return 0;
  ScriptFrameView f = h.script_frame(now);
  // Ids above 21474 overflow the key; it wraps as 32-bit arithmetic does.
  auto key = static_cast<std::uint32_t>(f.id) * 100000u + static_cast<std::uint32_t>(f.ptr);
  return static_cast<std::int32_t>(key);
}

std::string call_chain_text(bool trim) {
  const ScriptEngineHooks& h = script_engine_hooks();
  std::int32_t now = h.nowscript();
  if (now < 0) return "(No scripts running)";
  std::string text = scriptname(h.script_frame(now).id);
  // Callers go in front as the walk descends, and the first with a negative state ends it: with
  // frames A, B, C and B's state negative, only C's name comes back.
  for (std::int32_t i = now - 1; i >= 0; --i) {
    ScriptFrameView f = h.script_frame(i);
    if (f.state < 0) break;
    text = scriptname(f.id) + " -> " + text;
  }
  // Exactly 150 characters stay as they are; 151 lose the first and come back as 154 with the "
  // ..." in front.
  if (trim && text.size() > kChainTrim) text = " ..." + text.substr(text.size() - kChainTrim);
  return text;
}

std::string interpreter_context_name() {
  const ScriptEngineHooks& h = script_engine_hooks();
  if (!h.inside_interpreter()) {
    report_engine_bug("interpreter_context_name called outside interpreter");
    return std::string();
  }
  std::int32_t id = h.current_command_id();
  return id < 0 ? std::string() : command_name(id) + ": ";
}

std::string current_command_name() {
  const ScriptEngineHooks& h = script_engine_hooks();
  std::int32_t id = h.inside_interpreter() ? h.current_command_id() : -1;
  return id < 0 ? std::string("(no command)") : command_name(id);
}

void scripterr(const std::string& message, std::int32_t level) {
  // Comes before the log line, so at suppress level 3 errors of levels 1 to 3 are not even logged.
  // At the default 0 only levels of 0 or less stop here.
  if (g_suppress_level >= level) return;
  const ScriptEngineHooks& h = script_engine_hooks();
  std::string chain = h.inside_interpreter() ? call_chain_text(false) : std::string();
  debug("Scripterr(" + std::to_string(level) + "): " + chain + ": " + message);
  // The bound is tested first, so a gen() too short to hold this word counts as debug mode off.
  bool debug_mode = gen().last() >= kDebugModeWord && gen()[kDebugModeWord] != 0;
  if (level <= 5 && !debug_mode) return;
  // With no script running the key would be 0 for every such error, so position hiding is skipped
  // and only the message's hash can hide it.
  if (h.nowscript() >= 0 && hidden(script_position_key())) return;
  if (hidden(static_cast<std::int32_t>(hash_string(message)))) return;
  h.script_error_dialog(message, level);
}

void reset_scripterr_state() {
  g_suppress_level = 0;
  g_hidden.clear();
  g_error_depth = 0;
  g_autotest = false;
}
