// Running external programs and collecting their output. A program always
// gets its arguments as a vector and is never started through a shell, so
// file names with quotes, "$(...)" or ";" reach it untouched; the routines
// keep the names of the command-line runners they stand for.
#pragma once

#include <string>
#include <vector>

// This build never runs on the Windows 95/98/ME family.
bool is_windows_9x();

// Runs program with args, without a console, and waits for it at most
// time_limit seconds. Its exit code; -2 when it had to be killed at the
// limit; -1 when it could not be started. With log, the command is logged.
int run_via_shell(const std::string& program, const std::vector<std::string>& args, double time_limit, bool log);

// As run_via_shell with a limit of 5 seconds, with the program's standard
// output captured into output and its standard error into errors, unless
// errors is "<ignore>" on entry. Each line of a capture loses its trailing
// blanks and ends with a line feed. When the standard error can't be
// captured the result is -4445 and errors "(redirection failed)"; when the
// standard output can't, 4000 is added to the result and output is empty.
// The capture files live in the run's temporary folder (tmpdir of
// core/filesys.h; while that is empty, $TMPDIR or else /tmp), are created
// new with mode 0600 and are deleted afterwards.
int safe_shell(const std::string& program, const std::vector<std::string>& args, std::string& output,
               std::string& errors, bool log);
