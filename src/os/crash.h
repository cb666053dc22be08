// Crash reporting. The program's own signal handlers (on an alternate
// stack) append the signal's name and a backtrace to the report file, tell
// the user on standard error and end the program with exit code 1. The
// outside reporter libraries are looked for in the program's folder only.
#pragma once

#include <string>

// Where users are asked to send crash reports and engine-bug reports. A
// setting of the build; this build has no crash-report address of its own.
inline constexpr char kCrashReportEmail[] = "crash-reports@maverlin.invalid";

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT,
// which write the runtime fault message and a backtrace and end with exit
// code 1, and for SIGINT, SIGTERM and SIGQUIT, which leave a pending fault
// for the main thread; then looks for the reporter libraries. True when
// crashes will be reported. Call it once, on the main thread.
bool init_crash_handler();
// The runtime fault kind a termination signal left, -1 for none; clears it.
int take_pending_signal_fault();
// The file crash reports are appended to; "" means "crash-report.txt".
void set_crash_report_file(const std::string& name);
inline void set_default_crash_report_file() { set_crash_report_file(""); }
// Appends a backtrace of the running program to the report file; false
// when init_crash_handler has not run or the file can't be written.
bool save_backtrace(bool show_box = true);

// The CrashRpt reporter library: never loaded on Linux.
bool crash_reporter_loaded();
bool crashrpt_send_report(const std::string& message);
inline bool generate_crash_report(const std::string& text) { return crashrpt_send_report(text); }
