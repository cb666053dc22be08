/*
 * Measures script time by subtracting the clock from a total when a script starts running and
 * adding it when it stops, so no separate start time is needed for a script's own time. Entering
 * and leaving open and close the timing of a whole fibre, while calls and returns hand the clock
 * from one script to another in between. Time including callees is kept apart, through an entry
 * time and a count of how often the script is on the fibre. The report reads these sums from the
 * script cache.
 */
#include "script/profiling.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/messages.h"
#include "script/engine_hooks.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"
#include "script/scriptdata.h"
#include "script/scriptnames.h"

namespace {

using std::int32_t;

constexpr int32_t kOverheadReads = 2000;

bool g_on = false;
// True while a timing interval is open, unlike g_on, which is only the user's switch.
bool g_active = false;
double g_last_run = 0;

double clock_now() { return script_run_hooks().timer_seconds(); }
bool profiling_flag() { return g_on; }

// The bottom index of the current fibre: the lowest instance above the
// first suspended one.
int32_t fibre_bottom() {
  int32_t i = nowscript();
  while (i > 0 && scrat(i - 1).state >= 0) --i;
  return i;
}

// Outside a timing interval every count in the fibre must be 0; a leftover would keep childtime
// from ever being added up.
void check_garbage(bool with_slot) {
  for (int32_t i = nowscript(); i >= fibre_bottom() && i >= 0; --i) {
    const ScriptData* s = scrat(i).scr;
    if (s && s->calls_in_stack != 0)
      report_engine_bug("Garbage calls_in_stack=" + std::to_string(s->calls_in_stack) + " value for script " +
                        std::to_string(s->id) + (with_slot ? " slot " + std::to_string(i) : std::string()));
  }
}

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The last n characters of text with blanks in front.
std::string right(const std::string& text, std::size_t n) {
  // Longer text loses its front: 12345 in 3 columns shows 345, and 7 is shown after two blanks.
  if (text.size() >= n) return text.substr(text.size() - n);
  return std::string(n - text.size(), ' ') + text;
}

// The sign is turned so that the longest time has the lowest sort key.
double by_time(const ScriptData& s) { return -s.total_time; }
double by_child_time(const ScriptData& s) { return -s.child_time; }

std::string name_of(const ScriptData& s) { return scriptname(s.id < 0 ? -s.id : s.id); }

// A per-call figure; a script without calls shows 0.
double per_call(double v, int32_t calls) { return calls == 0 ? 0 : v / calls; }
// A share of the total; 0 when nothing was timed.
double percent(double v, double total) { return total == 0 ? 0 : v * 100 / total; }

}  // namespace

bool& script_profiling_on() { return g_on; }
bool profile_timing_active() { return g_active; }
double last_watched_run_time() { return g_last_run; }

void profile_enter() {
  // A second enter without a leave does nothing; it would otherwise subtract the clock twice and
  // spoil the total.
  if (g_active || !script_engine_hooks().inside_interpreter() || nowscript() < 0) return;
  ScriptData* top = scrat(nowscript()).scr;
  if (!top) return;
  g_active = true;
  top->switches++;
  const double t = clock_now();
  // Entering at 10.0 and leaving at 10.3 adds -10.0 and then 10.3, a net 0.3 seconds. Between the
  // two the total is not meaningful.
  top->total_time -= t;
  // Must run before the loop below, which raises the counts it expects to be 0.
  check_garbage(false);
  // Every instance of the fibre is counted, not just the top one, since the callers' childtime
  // runs on while a callee works. A script found twice gets count 2.
  for (int32_t i = nowscript(); i >= fibre_bottom(); --i) {
    if (ScriptData* s = scrat(i).scr) {
      s->calls_in_stack++;
      s->entered = t;
    }
  }
}

void profile_leave() {
  if (!g_active || !script_engine_hooks().inside_interpreter() || nowscript() < 0) return;
  g_active = false;
  const double t = clock_now();
  if (ScriptData* top = scrat(nowscript()).scr) top->total_time += t;
  for (int32_t i = nowscript(); i >= fibre_bottom(); --i) {
    ScriptData* s = scrat(i).scr;
    // Childtime is added only when the last occurrence is counted off, so a recursive script is
    // not charged twice for the same seconds.
    if (s && --s->calls_in_stack == 0) s->child_time += t - s->entered;
  }
  check_garbage(true);
}

void profile_call() {
  const int32_t now = nowscript();
  if (now < 1) return;
  ScriptData* callee = scrat(now).scr;
  ScriptData* caller = scrat(now - 1).scr;
  if (!callee) return;
  // One reading serves both scripts, so the caller's time ends exactly where the callee's begins.
  const double t = clock_now();
  if (caller) caller->total_time += t;
  callee->switches++;
  callee->total_time -= t;
  // Set only for the outermost call; a recursive call keeps the earlier entry time, from which
  // childtime is measured.
  if (callee->calls_in_stack == 0) callee->entered = t;
  callee->calls_in_stack++;
}

void profile_return() {
  const int32_t now = nowscript();
  if (now < 0) return;
  ScriptData* done = scrat(now).scr;
  if (!done) return;
  const double t = clock_now();
  done->calls_in_stack--;
  done->total_time += t;
  if (done->calls_in_stack == 0) {
    done->child_time += t - done->entered;
    if (script_instance(now).watched) g_last_run = t - done->entered;
  }
  // A caller in the same fibre takes the clock back. With none, or with a suspended one, the
  // interval closes, and script_finished may then open a new one for the resumed fibre.
  ScriptData* below = now > 0 && scrat(now - 1).state >= 0 ? scrat(now - 1).scr : nullptr;
  if (below) {
    below->switches++;
    below->total_time -= t;
  } else {
    g_active = false;
  }
}

void profile_started(ScriptData& script) {
  if (g_on) script.calls++;
}

void print_script_profiling() {
  const double start = clock_now();
  double end = start;
  for (int32_t i = 0; i < kOverheadReads; ++i) end = clock_now();
  // The mean cost of one clock reading: 2000 readings in 0.001 seconds give 0.5us. Multiplied by
  // the number of switches, it estimates the time lost to profiling.
  const double overhead = (end - start) / kOverheadReads;

  std::vector<ScriptDataEntry> list;
  collect_script_data(list, by_time, false);
  double total = 0;
  double switches = 0;
  for (const ScriptDataEntry& e : list) {
    total += e.script->total_time;
    switches += e.script->switches;
  }
  for (const char* line :
       {"=== Script profiling information ===", "'%time' shows the percentage of the total time spent in this script.",
        "'time' is the time spent in the script (and built-in commands it called).",
        "'childtime' is the time spent in a script and all scripts it called, and all",
        "  scripts called from those, and so on.", "'#calls' is the number of times the script ran.",
        "'#switches' is the number of times that the interpreter switched to that",
        "  script, which is the sum of #calls, how many other scripts it called and",
        "  how many times it waited (switching time is relatively neglible).",
        "'type' is the way that a script was last triggered", "",
        "ms is milliseconds (0.001 seconds), us is microseconds (0.000001 seconds)", ""})
    debug(line);
  debug("Total time recorded in interpreter: " + fixed(total, 3) + "sec");
  debug("(Timer overhead = " + fixed(overhead * 1000000, 2) + "us per measurement)");
  debug("(Estimated time wasted profiling: " + fixed(switches * overhead, 3) + "sec)");
  debug("");
  debug("  -- All scripts sorted by time --");
  debug(" %time        time   childtime    time/call      #calls   #switches  script name");
  for (const ScriptDataEntry& e : list) {
    const ScriptData& s = *e.script;
    debug(right(fixed(percent(s.total_time, total), 2), 6) + right(fixed(s.total_time * 1000, 0), 10) + "ms" +
          right(fixed(s.child_time * 1000, 0), 10) + "ms" +
          right(fixed(per_call(s.total_time * 1000000, s.calls), 0), 11) + "us" +
          right(std::to_string(s.calls), 12) + right(std::to_string(s.switches), 12) + "  " + name_of(s));
  }
  // Refills the same list for the second table. Its shares are still taken from the sum of own
  // times, and one childtime can contain another, so the column need not add up to 100.
  collect_script_data(list, by_child_time, true);
  debug("");
  debug("  -- Triggered scripts sorted by childtime --");
  debug("%chdtime   chdtime  chdtime/call    #calls                type  script name");
  for (const ScriptDataEntry& e : list) {
    const ScriptData& s = *e.script;
    debug(right(fixed(percent(s.child_time, total), 2), 6) + right(fixed(s.child_time * 1000, 0), 10) + "ms" +
          right(fixed(per_call(s.child_time * 1000, s.calls), 1), 12) + "ms" + right(std::to_string(s.calls), 10) +
          right(s.last_trigger_type, 20) + "  " + name_of(s));
  }
  debug("");
}

void install_script_profiling() {
  // Both tables are copied, changed in the profiling slots and set again, so that hooks filled by
  // others survive.
  ScriptRunHooks r = script_run_hooks();
  r.profiling_on = profiling_flag;
  set_script_run_hooks(r);
  ScriptEngineHooks e = script_engine_hooks();
  e.profiling_on = profiling_flag;
  e.print_script_profiling = print_script_profiling;
  set_script_engine_hooks(e);
}

// Clears the switches and the last run time; the figures kept in each script's data stay.
void reset_script_profiling() {
  g_on = false;
  g_active = false;
  g_last_run = 0;
}
