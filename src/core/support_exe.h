// Finding the helper programs the player hands work to (jpegtran for
// progressive JPEGs, gifsicle for recorded GIFs).
#pragma once

#include <string>

// The path of program's executable: the one beside our own executable when
// there is one, else the first on PATH. Nothing is ever downloaded, so
// allow_download and download_location only say what the caller would
// accept. Only absolute PATH entries are searched, so a game's folder as the
// current directory can never supply the program. "" when not found.
std::string find_support_exe(const std::string& program, bool allow_download = false,
                             const std::string& download_location = "");
