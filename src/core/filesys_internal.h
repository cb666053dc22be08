// Shared between the .cpp files of the file-system operations and the path
// look-up.
#pragma once

#include <string>

// Folders this program made may be deleted again by killdir.
void remember_created_folder(const std::string& folder);
// canonical: a canonical_path. True when it is, or lies in, such a folder.
bool is_created_folder(const std::string& canonical);
// The path (links followed) is a regular file (fileTypeFile), a folder
// (fileTypeDirectory) or either (fileTypeFileOrDir). Silent.
bool is_listing_kind(const std::string& path, int kind);
// Windows wildcards ("*" any run, "?" one character) over whole names.
bool wild_match(const char* mask, const char* name, bool ignore_case);
// 0 to n - 1, through the random hook.
int filesys_random_below(int n);
// The folder temporary folders are made in ("." for the current one).
std::string temp_base();
// Forgets the temporary base chosen and the random hook.
void reset_temp_dir_choice();
