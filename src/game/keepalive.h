#pragma once

// The keep-alive mark of the run's temporary folder: other players judge by
// its date whether the folder's owner is still alive (their stale-folder
// cleaner leaves a folder alone while its mark is at most 3 days old).

#include <ctime>
#include <string>

// "YYYY-MM-DD hh:mm:ss" of a moment in local time, every field zero-padded.
std::string keepalive_text(std::time_t when);

// Writes keepalive_text(now) as the whole of tmpdir + "keepalive.tmp",
// replacing it through a ".tmp" and a rename. Called at start-up and each
// hour of play time.
void write_keepalive();
