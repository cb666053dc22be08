// Shared between the .cpp files of the file-system operations.
#pragma once

#include <string>

// Folders this program made may be deleted again by killdir.
void remember_created_folder(const std::string& folder);
// canonical: a canonical_path. True when it is, or lies in, such a folder.
bool is_created_folder(const std::string& canonical);
// 0 to n - 1, through the random hook.
int filesys_random_below(int n);
// The folder temporary folders are made in ("." for the current one).
std::string temp_base();
