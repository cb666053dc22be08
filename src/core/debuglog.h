// The debug log: one text file (g_debug.txt in log_dir) that every line the
// program records goes to, opened and closed for each line so it is complete
// at every moment. Lines are "%4.1f  " seconds since start_time, the text,
// and CR LF. Start-up lines are also kept in memory and written at the head
// of the log once it reaches the game's folder; an older log is archived
// first, and a start-up log without a debug-level line is deleted again.
//
// This module writes its files with plain POSIX calls and never reports
// through the message dispatcher, so logging cannot recurse.
#pragma once

#include <cstdint>
#include <string>

// A plain line, not counted.
void log_message(const std::string& text);
// A debug-level line "! " + text: counted, and marks the log as holding an
// error.
void debug(const std::string& text);
// debug("Error: " + text).
void log_error(const std::string& text);
// For code that runs before the log can be written: text + CR LF goes to the
// start-up buffer only, whatever the buffering state and without its limit.
void buffer_log_line(const std::string& text);
// Sees the text of every line before it is handled, the open-failure text
// and a few start-up milestones. Does nothing: a place for a breakpoint.
void debug_hook(const std::string& text);

// "%4.1f  " of the seconds since start_time; "" while start_time is 0.
std::string log_elapsed_prefix();
// Opens the log for appending; -1 when nothing may be written (it could not
// be opened, or it is past the 2 MiB cap: the notice line is then written
// once). The caller closes the descriptor.
int open_debug_log();
// One line: text with its line ends made CR LF, then a final CR LF.
void append_log_line(const std::string& text);
// Moves the last 128 KiB of an old log (from a line start) behind a
// separator into the archive, which keeps about 128 KiB in all, then deletes
// the old log. The archive is replaced through archive_path + ".tmp"; when
// that fails the old log is left where it is.
void archive_old_log(const std::string& log_path, const std::string& archive_path);
// Begins logging into log_dir + log_file_name with " ----" + title + "----".
void start_new_log(const std::string& title);
// Ends a start-up phase: deletes the log when no debug-level line was logged
// since the last clearing, else remembers it as the kept log.
void end_debug();

// Settings. The folder is stored with a trailing "/" (empty: the current
// directory).
void set_log_dir(const std::string& dir);
const std::string& log_dir();
void set_log_file_names(const std::string& log_file, const std::string& archive_file);
const std::string& log_file_name();      // "g_debug.txt"
const std::string& archive_file_name();  // "g_debug_archive.txt"
// log_dir + log_file_name.
std::string log_path();

// While true (at program start), every logged line is also kept in memory.
void set_startup_buffering(bool on);
bool startup_buffering();
const std::string& startup_log_buffer();

std::int32_t debug_message_count();
std::int32_t startup_debug_count();
// -1 after a debug-level line, 0 when cleared.
std::int32_t errors_logged();
const std::string& kept_log_path();
bool log_overflowed();

// The clock behind the elapsed prefix: monotonic seconds as a double.
// nullptr restores the steady clock.
using LogClock = double (*)();
void set_log_clock(LogClock clock);
double log_clock_seconds();
// Utility start-up sets it from log_clock_seconds(); 0 means "not yet".
void set_log_start_time(double seconds);
double log_start_time();

// Tells the crash handler which file its reports attach: the log's path, or
// nullptr for its default. Filled by the crash-reporting layer; does nothing
// until then.
using CrashReportFileHook = void (*)(const char* path);
void set_crash_report_file_hook(CrashReportFileHook hook);

// Back to the state at program start (for tests).
void reset_debug_log();
