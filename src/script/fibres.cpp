/*
 * Starts scripts, either at once or from a queue. A trigger inside the interpreter pushes its
 * script on top of the running one straight away; outside it, the trigger becomes a fibre in a
 * queue sorted by priority, which run_queued_scripts later starts and empties. Arguments come
 * after the trigger, one call each, and reach their script only through the shared last trigger
 * and the outcome of its start, so they must be given before the next trigger.
 */
#include "script/fibres.h"

#include <memory>
#include <vector>

#include "core/debuglog.h"
#include "core/messages.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "script/interpreter.h"
#include "script/profiling.h"
#include "script/run_hooks.h"
#include "script/scriptdata.h"
#include "script/scripterr.h"
#include "script/scriptlog.h"
#include "script/scriptnames.h"

namespace {

std::vector<std::unique_ptr<ScriptFibre>> g_queue;
ScriptFibre g_immediate;
// Not owned: points at g_immediate or at a fibre in g_queue, so it has to be cleared whenever the
// queue is. The queue holds pointers, so a fibre keeps its address when others are inserted.
ScriptFibre* g_last_triggered = nullptr;
// Set by each trigger inside the interpreter. After a failed start the script on top is still the
// old one, and arguments written then would overwrite its variables.
bool g_trigger_start_failed = false;

constexpr std::int32_t kOnKeyWaitCommand = 9;
constexpr std::int32_t kDefaultOnKeyWord = 215;

bool log_on() { return script_run_hooks().script_log_on(); }
bool profiling() { return script_run_hooks().profiling_on(); }

// Back to the running script's node after a start that did not push.
void restore_current_node() {
  if (nowscript() >= 0) {
    const ScriptState& s = scrat(nowscript());
    set_current_node(s.code + s.ptr);
  }
}

void fill_fibre(ScriptFibre& f, std::int32_t id, std::int32_t argc, bool check, const std::string& type,
                const std::string& location, std::int32_t priority) {
  // Clears what the previous trigger left in g_immediate; fibre_log_text begins a new text only
  // when the old one is empty.
  f = ScriptFibre{};
  f.id = id;
  f.trigger_type = type;
  f.location = location;
  f.priority = priority;
  f.double_trigger_check = check;
  f.argument_count = argc;
  if (argc > 32) report_engine_bug("trigger_script: too many args: " + std::to_string(argc));
  g_last_triggered = &f;
}

// The log's text is begun when the log first needs it: finding the name
// walks the whole name list, and most fibres are never logged.
std::string& fibre_log_text(ScriptFibre& f) {
  if (f.log_text.empty()) f.log_text = scriptname(f.id) + "(";
  return f.log_text;
}

// Only on failure, for the same reason.
std::string failed_to_load(const std::string& trigger_type, std::int32_t id) {
  return "Failed to load " + trigger_type + " script " + std::to_string(id) + " " + scriptname(id);
}

}  // namespace

// Gives 1 when the script was started and is now the top instance, 0 when the start failed and was
// reported, 2 when there was nothing to start: no script for the id, or a double trigger. Only
// after 1 may the caller set arguments.
std::int32_t RUNSCRIPT(std::int32_t id, bool new_fibre, bool double_trigger_check, const std::string& trigger_type) {
  id = resolve_script_trigger(id, true);
  if (id == 0) return 2;
  if (!new_fibre && !inside_interpreter()) {
    report_at_errlvl("RUNSCRIPT: newcall=NO outside interpreter", ErrorLevel::BugScreen);
    return 0;
  }
  const std::int32_t index = nowscript() + 1;
  if (index > kMaxScriptIndex) {
    scripterr("Can't load " + trigger_type + " script " + scriptname(id) + ", too many scripts running", 6);
    return 0;
  }
  // Only the top instance is compared: with script 7 below script 5, another trigger of 7 still
  // starts. Bit 10 of the general bitset turns the check off.
  if (double_trigger_check && nowscript() >= 0 && scrat(nowscript()).id == id && !read_general_bitset(10))
    return 2;
  if (nowscript() >= 0 && current_node()) {
    ScriptInstance& running = script_instance(nowscript());
    running.curkind = current_node()[0];
    running.curvalue = current_node()[1];
    running.curargc = current_node()[2];
  }
  // A negative id names no script and indexes no cache chain.
  ScriptData* script = id > 0 ? load_script(id, true) : nullptr;
  if (script == nullptr || script->code == nullptr) {
    scripterr(failed_to_load(trigger_type, id), 7);
    return 0;
  }
  script->last_use = advance_script_use_clock();
  if (new_fibre) script->last_trigger_type = trigger_type;
  ScriptInstance& in = script_instance(index);
  in = ScriptInstance{};
  in.scr = script;
  in.id = id;
  // An empty text means success. The instance isn't pushed yet, so on failure nowscript() still
  // names the script that was running and only the current node needs putting back.
  const std::string error = start_script_frame(index, script);
  if (!error.empty()) {
    restore_current_node();
    scripterr(failed_to_load(trigger_type, id) + ", " + error, 7);
    return 0;
  }
  // Must come before the push, while nowscript() is still the instance below. A plain call leaves
  // its caller's state as it is.
  if (new_fibre && nowscript() >= 0) {
    if (profiling()) profile_leave();
    ScriptState& below = scrat(nowscript());
    below.state = -below.state;
  }
  push_script_instance(index);
  retain_script_data(*script);
  if (profiling()) {
    profile_started(*script);
    // A new fibre is timed from here when the walk goes on into it; outside
    // the interpreter profile_enter does nothing.
    if (new_fibre) profile_enter();
    else if (profile_timing_active()) profile_call();
  }
  return 1;
}

void trigger_script(std::int32_t id, std::int32_t argument_count, bool double_trigger_check,
                    const std::string& trigger_type, const std::string& location, std::int32_t priority) {
  if (inside_interpreter()) {
    const std::int32_t r = RUNSCRIPT(id, true, double_trigger_check, trigger_type);
    // A result of 2 counts as failed too, since no new script is there to take the arguments.
    g_trigger_start_failed = r != 1;
    if (!log_on()) return;
    if (r == 1) {
      script_instance(nowscript()).watched = true;
      scrat(nowscript()).state = sttriggered;
    }
    fill_fibre(g_immediate, resolve_script_trigger(id, false), argument_count, double_trigger_check, trigger_type,
               location, priority);
    return;
  }
  auto fibre = std::make_unique<ScriptFibre>();
  ScriptFibre& f = *fibre;
  // Lower priorities stand first and equal ones keep their trigger order: with 1, 3, 3 queued, a
  // new 2 goes after the 1 and a new 3 goes last. Fibres are started in this order, each on top of
  // the one before, so the highest value ends up on top.
  auto at = g_queue.end();
  while (at != g_queue.begin() && (*(at - 1))->priority > priority) --at;
  g_queue.insert(at, std::move(fibre));
  fill_fibre(f, resolve_script_trigger(id, false), argument_count, double_trigger_check, trigger_type, location,
             priority);
}

// Writes into the first slots of the top script's own frame. An index beyond the script's
// arguments or variables is dropped silently.
void set_script_arg(std::int32_t index, std::int32_t value) {
  if (nowscript() < 0 || index < 0) return;
  const ScriptState& s = scrat(nowscript());
  if (s.scr == nullptr || index >= s.scr->arguments || index >= s.scr->variables) return;
  script_heap_at(s.frames[0] + index) = value;
}

void TRIGGER_SCRIPT_ARG(std::int32_t index, std::int32_t value, const std::string& name) {
  if (inside_interpreter()) {
    if (!g_trigger_start_failed) set_script_arg(index, value);
    if (!log_on()) return;
  }
  // Reached inside the interpreter only with the log on, when g_immediate collects the values for
  // the log; outside, the fibre keeps them until its script is started.
  ScriptFibre* f = g_last_triggered;
  if (f && index >= 0 && index < f->argument_count && index < 32) {
    f->arguments[index] = value;
    if (log_on()) {
      std::string& text = fibre_log_text(*f);
      if (index > 0) text += ", ";
      if (!name.empty()) text += name + "=";
      text += std::to_string(value);
    }
    return;
  }
  report_at_errlvl("TRIGGER_SCRIPT_ARG: " + (f ? f->trigger_type : std::string()) +
                       " triggering is broken: bad arg num " + std::to_string(index),
                   ErrorLevel::BugScreen);
}

void run_queued_scripts() {
  // A start can queue nothing (only commands trigger), so the queue stays
  // as it is while it is walked.
  for (const auto& f : g_queue) {
    if (f->id == 0) continue;
    // A fibre that doesn't start is dropped with the queue. Two neighbours with the same id and
    // the double trigger check start one script, as the second finds the first on top.
    if (RUNSCRIPT(f->id, true, f->double_trigger_check, f->trigger_type) != 1) continue;
    // Has to follow the start directly, while this fibre's script is still the top instance.
    for (std::int32_t i = 0; i < f->argument_count && i < 32; ++i) set_script_arg(i, f->arguments[i]);
    if (log_on()) {
      fibre_log_text(*f);
      script_log_queued(*f);
    }
  }
  clear_trigger_queue();
}

void clear_trigger_queue() {
  g_last_triggered = nullptr;
  g_queue.clear();
}

std::int32_t queued_fibre_count() { return static_cast<std::int32_t>(g_queue.size()); }
const ScriptFibre& queued_fibre(std::int32_t index) { return *g_queue.at(static_cast<std::size_t>(index)); }

void kill_all_scripts() {
  if (profiling()) profile_leave();
  script_log_scripts_killed();
  drop_all_script_instances();
  clear_trigger_queue();
}

void KILLSCRIPTTHREAD() {
  if (!inside_interpreter() || nowscript() < 0) {
    report_at_errlvl("KILLSCRIPTTHREAD: Inappropriate call", ErrorLevel::BugScreen);
    return;
  }
  debug("Killing script fibre; last script = " + scriptname(scrat(nowscript()).id));
  // The callers dropped with the fibre leave the timing; its bottom
  // instance finishes in the walk as usual.
  const bool timed = profiling() && profile_timing_active();
  if (timed) profile_leave();
  end_current_fibre();
  // The fibre's end goes on a line of its own, not on the last one written.
  script_log_scripts_killed();
  if (timed) profile_enter();
}

// To be called once the arguments are in, as they are part of the text. The first call begins the
// text for a trigger that had none.
void log_triggered_start() {
  if (!log_on()) return;
  fibre_log_text(g_immediate);
  script_log_queued(g_immediate);
}

void trigger_onkey_script() {
  const ScriptRunHooks& h = script_run_hooks();
  if (nowscript() >= 0) {
    const ScriptInstance& in = script_instance(nowscript());
    // A script already waiting in the on-key command keeps the key for itself, so no on-key script
    // is started over it.
    if (in.waiting && in.curvalue == kOnKeyWaitCommand) return;
  }
  if (!h.any_key_down()) return;
  std::int32_t script = h.map_onkey_script();
  // Negative means no on-key script at all, while 0 falls back to the default in the general data,
  // which may be 0 as well.
  if (script < 0) return;
  if (script == 0) script = gen()[kDefaultOnKeyWord];
  if (script == 0) return;
  trigger_script(script, 1, true, "on-key", "", 0);
}

// Goes further than clear_trigger_queue: the immediate fibre and the failed-start flag are reset
// too. Running instances aren't touched.
void reset_fibre_state() {
  g_queue.clear();
  g_immediate = ScriptFibre{};
  g_last_triggered = nullptr;
  g_trigger_start_failed = false;
}
