// Bringing the data of a game written by an older engine up to the form
// this engine reads, in the working folder only: a fixed table of guarded
// steps, each leaving a mark (a version, a fix bit, a created lump, a valid
// value) so that it never runs twice, and a console that shows the steps'
// messages while they run.
#pragma once

#include <cstdint>
#include <string>

// Upgrades the game in the working folder; gen must be loaded. With
// show_progress the messages are also drawn on the current page.
void upgrade(bool show_progress);
// "full-upgrade" and "time-upgrade" set their option and consume 1
// argument; any other name 0.
std::int32_t upgrade_cmdline_option(const std::string& option);
bool full_upgrade_enabled();

// One step's progress message: logged as "rpgfix:" + message, drawn when
// the run shows progress, timed with "time-upgrade".
void rpgfix(const std::string& message);
void text_console_print(const std::string& text);
void text_console_print_line(const std::string& text);

// The stored form of the edit password: 0 when empty, else 512-1023.
std::int32_t password_hash(const std::string& password);
std::string read_old_password();
std::string read_pw2_password();
std::string read_pw3_password();
// The current form into gen: word 5 = 257, the hash in word 92, word 6 = 0
// and 17 filler bytes from byte 14.
void store_password(const std::string& password);

// Test seam: called after each rename and each delete by which a step's
// files are put in place, so that a test can cut the run short there as a
// kill would. Default (nullptr): nothing.
using UpgradeCommitHook = void (*)();
void set_upgrade_commit_hook(UpgradeCommitHook hook);

// Options and progress state back to their start (the seam to none).
void reset_upgrade_state();
