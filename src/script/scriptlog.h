// The script trigger log: script_log.txt gets a line for every tick in
// which something happened, a column per triggered script still alive,
// and a mark for each script queued, started, resumed or finished.
#pragma once

#include <cstdint>
#include <string>

struct ScriptFibre;

bool& script_log_on();
std::string& script_log_path();

// A new log with its header; on failure a notification and the log off.
void start_script_log();
// The text with every line feed as CR LF; the log goes off silently when
// the file cannot be opened.
void append_script_log(const std::string& text);
// append_script_log while the log is on.
void script_log_text(const std::string& text);
// indent blanks, then "| " for each watched instance up to last (-1:
// the one below the top) that has started, ": " for one that has not.
std::string script_log_columns(std::int32_t last, std::int32_t indent);

// The top instance was started for a fibre.
void script_log_queued(const ScriptFibre& fibre);
// A suspended watched fibre resumes.
void script_log_started();
// A watched instance finishes.
void script_log_finished();
// The tick's line, after the interpreter ran.
void script_log_tick();
// After each tick's script step.
void advance_script_tick();
// The ticks counted by advance_script_tick since the game began.
std::int32_t script_tick();
void script_log_game_ended();
// Killing all scripts or a fibre forgets the last logged instance.
void script_log_scripts_killed();

void install_script_log();
void reset_script_log();
