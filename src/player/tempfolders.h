// The run's temporary folder after start-up: removing the folders that
// crashed or killed players left behind, and emptying our own between
// games.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// Days since the date in a temporary folder's name: a leading "maverlin" is
// dropped, then characters 1-4 are the year, 5-6 the month and 7-8 the day.
// A name too short for a date counts 0 days (logged as a bad date).
std::int32_t tempdir_age_days(const std::string& name);
// Days since the date in the first ten characters of folder's
// "keepalive.tmp"; a file that does not begin with a date counts 0.
std::int32_t keepalive_age_days(const std::string& folder);

// Deletes the temporary folders of other runs of this program in the folder
// that holds tmpdir once they have been dead long enough: 3 days after
// their last keep-alive, else 14 days after the date in their name. Only
// real folders (not links) of the exact temporary-folder name form owned by
// this user are ever deleted; everything else is logged and left.
void clean_stale_temp_dirs();

// Empties tmpdir in place for the next game ("Recreating " + tmpdir): the
// folder itself is kept, so no other user can take its name meanwhile.
// Fatal when tmpdir is then no longer our own private folder.
void recreate_tmpdir();

// Test seam: the owner of a path, not following a final link; false when it
// can't be read. Tests run as root and fake a foreign owner here. nullptr
// restores lstat.
using PathOwnerReader = bool (*)(const std::string& path, uid_t& owner);
void set_path_owner_reader(PathOwnerReader reader);

// The owner reader back to lstat.
void reset_tempfolders();
