/*
 * Appends script events to a text file as they happen and closes a tick with a summary line.
 * Entries begin with a newline instead of ending with one, so a later call can still add to the
 * line before. The index of the last logged instance decides whether an event continues that line
 * or opens a new one. script_log_tick resets that index, and the path has to be set before
 * start_script_log.
 */
#include "script/scriptlog.h"

#include <cstdio>
#include <ctime>

#include "core/messages.h"
#include "core/paths.h"
#include "gamedata/datapaths.h"
#include "gamedata/session.h"
#include "script/commandnames.h"
#include "script/engine_hooks.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/profiling.h"
#include "script/run_hooks.h"
#include "script/scriptnames.h"

namespace {

using std::int32_t;

constexpr int32_t kColumnsIndent = 11;

bool g_on = false;
std::string g_path;
bool g_logged = false;
int32_t g_last = -1;
std::string g_wait_text;
int32_t g_repeats = 0;
int32_t g_tick = 0;

bool log_flag() { return g_on; }

std::string crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The file is opened in binary mode, so the CR must be added here; "ab" keeps the library from
    // adding a second one.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool write_file(const char* mode, const std::string& text) {
  std::FILE* f = std::fopen(g_path.c_str(), mode);
  if (!f) return false;
  const std::string bytes = crlf(text);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  return ok;
}

std::string two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string name_at(int32_t index) { return scriptname(scrat(index).id); }

}  // namespace

bool& script_log_on() { return g_on; }
std::string& script_log_path() { return g_path; }

void start_script_log() {
  g_on = true;
  // Every write appends, so an old log at this path has to go first or the new header would land
  // behind it.
  std::remove(g_path.c_str());
  const std::tm t = script_run_hooks().local_time();
  char year[16];
  std::snprintf(year, sizeof year, "%04d", t.tm_year + 1900);
  const std::string name = game_display_name(filename_of_path(game_session().game_source_path));
  const std::string header =
      "Script trigger log for " + name + ", " + two(t.tm_mon + 1) + "-" + two(t.tm_mday) + "-" + year + " " +
      two(t.tm_hour) + ":" + two(t.tm_min) + ":" + two(t.tm_sec) +
      "\n\n"
      "Solid lines '|' show triggered scripts which have already started running but are\n"
      "waiting or paused due to either another script which was triggered (indicated by a\n"
      "line to its right) or while waiting for a script they called (not shown).\n"
      "Dotted lines ':' show triggered scripts which have not even had a chance to start.\n"
      "(...as above...) means that a script continues waiting multiple ticks for the same reason.\n"
      "\n"
      " Symbols in front of script names:\n"
      "+ -- A script was triggered (queued), possibly also started, possibly also finished\n"
      "! -- As above, but triggered as a side effect of something the script above it did,\n"
      "     such as running \"close menu\", interrupting that script.\n"
      "     (Note: ! is used only if the command didn't cause an implicit 'wait')\n"
      "* -- A queued script was started, possibly also finished\n"
      "- -- A previously started script finished\n"
      "\n";
  if (!write_file("ab", header)) {
    g_on = false;
    message_hooks().notification("Could not open " + g_path + ". Script logging disabled.");
  }
}

void append_script_log(const std::string& text) {
  if (!write_file("ab", text)) {
    g_on = false;
    return;
  }
  g_logged = true;
}

void script_log_text(const std::string& text) {
  if (g_on) append_script_log(text);
}

std::string script_log_columns(int32_t last, int32_t indent) {
  std::string out(static_cast<std::size_t>(indent > 0 ? indent : 0), ' ');
  // With one script or none on the stack this goes below 0, and the loop adds no columns.
  if (last == -1) last = nowscript() - 1;
  for (int32_t i = 0; i <= last; ++i) {
    const ScriptInstance& in = script_instance(i);
    if (in.watched) out += in.started ? "| " : ": ";
  }
  return out;
}

void script_log_queued(const ScriptFibre& fibre) {
  const int32_t now = nowscript();
  if (now < 0) return;
  script_instance(now).watched = true;
  // Still on the previous entry's line, since the newline comes only with the text below: that
  // instance was overtaken before it started.
  if (g_last >= 0 && !script_instance(g_last).started) script_log_text(" (queued)");
  const char* symbol = "+";
  // Outside the interpreter the mark is +. Inside, a negative state in the frame below gives !,
  // and otherwise, also with no frame below, a backslash.
  if (script_engine_hooks().inside_interpreter()) symbol = now > 0 && scrat(now - 1).state < 0 ? "!" : "\\";
  std::string line = "\n" + script_log_columns(-1, kColumnsIndent) + symbol + fibre.log_text + ") " +
                     fibre.trigger_type + " script";
  if (!fibre.location.empty()) line += ", " + fibre.location;
  script_log_text(line);
  g_last = now;
}

void script_log_started() {
  const int32_t now = nowscript();
  if (now < 0) return;
  ScriptInstance& in = script_instance(now);
  // If the newest entry is this instance's own queue line, or it has started before, only the flag
  // is kept up and no line is written.
  if (now == g_last || in.started) {
    in.started = true;
    return;
  }
  script_log_text("\n" + script_log_columns(-1, kColumnsIndent) + "*" + name_at(now) + " started");
  g_last = now;
  in.started = true;
}

void script_log_finished() {
  const int32_t now = nowscript();
  if (now < 0) return;
  std::string text = now == g_last ? " ... finished"
                                   : "\n" + script_log_columns(-1, kColumnsIndent) + "-" + name_at(now) + " finished";
  if (script_profiling_on()) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", last_watched_run_time() * 1000);
    text += std::string("  (took ") + ms + "ms)";
  }
  script_log_text(text);
  g_last = -1;
}

void script_log_tick() {
  const int32_t now = nowscript();
  std::string wait;
  bool write = true;
  if (now < 0) {
    write = g_logged;
  } else {
    const ScriptInstance& in = script_instance(now);
    if (in.waiting && in.curkind == tyfunct) wait = "waiting on " + command_name(in.curvalue) + " in " + name_at(now);
    // The same wait reads in full on its first tick and "...as above..." on its second; from the
    // third on a line appears only if something else was logged that tick, and then with the full
    // text again.
    if (wait != g_wait_text) {
      g_wait_text = wait;
      g_repeats = 1;
    } else if (++g_repeats == 2) {
      wait = "...as above...";
    } else if (g_repeats > 2) {
      write = g_logged;
    }
  }
  if (write) {
    // Five digits at most, padded to six places so the columns line up: tick 123456 shows as 23456
    // and a blank.
    std::string digits = std::to_string(g_tick % 100000);
    digits.resize(6, ' ');
    std::string line = "\ntick " + digits + script_log_columns(now, 0);
    if (!wait.empty()) line += "     (" + wait + ")";
    script_log_text(line);
  }
  // Must follow the write above, which sets the flag itself; otherwise a tick line alone would
  // count as something logged in the next tick.
  g_logged = false;
  g_last = -1;
}

void advance_script_tick() { g_tick++; }
int32_t script_tick() { return g_tick; }

void script_log_game_ended() {
  script_log_text("\n--- Game ended ---\n\n");
  g_tick = 0;
  // With the count at 0, an unchanged wait text in the next game is again written in full first.
  g_repeats = 0;
}

void script_log_scripts_killed() { g_last = -1; }

void install_script_log() {
  // Copied and put back whole, so the other run hooks keep their values.
  ScriptRunHooks r = script_run_hooks();
  r.script_log_on = log_flag;
  set_script_run_hooks(r);
}

void reset_script_log() {
  g_on = false;
  g_path.clear();
  g_logged = false;
  g_last = -1;
  g_wait_text.clear();
  g_repeats = 0;
  g_tick = 0;
}
