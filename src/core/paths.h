// Path texts: splitting, joining, simplifying and checking. "/" is the
// separator written; "/" and "\" are both read as separators, since game
// data made on Windows holds backslashes. Drive roots ("C:/", "C:\") are
// still recognised. Only find_path_anycase, check_relative_path and
// canonical_path look at the file system.
#pragma once

#include <string>

// The current directory when the program started; filled at static
// initialisation, start-up may set it again.
extern std::string start_dir;
// The program's folder with a trailing "/" (init_program_dir); "" until
// then.
const std::string& program_dir_path();
void set_program_dir_path(const std::string& folder);

std::string path_root_part(const std::string& path);
std::string path_drive_part(const std::string& path);
bool is_absolute_path(const std::string& path);
std::string normalize_slashes(const std::string& path);
std::string add_trailing_slash(const std::string& path);
std::string strip_trailing_slashes(const std::string& path);
std::string filename_of_path(const std::string& path);
std::string directory_of_path(const std::string& path);
std::string file_extension(const std::string& path);
std::string strip_extension(const std::string& path);
std::string absolute_path(const std::string& path);
std::string absolute_path_from(const std::string& path, bool add_slash = false);
std::string simplify_path(const std::string& path);
std::string ancestor_dir(const std::string& path, int levels);
std::string relative_path(const std::string& path, const std::string& base = "");
// kind: fileTypeFile, fileTypeDirectory or fileTypeFileOrDir (core/filesys.h).
// Looks the path up one component at a time, ignoring ASCII letter case;
// where several names match, the exact spelling wins, else the first in
// byte order. Returns the path unchanged when nothing matches.
std::string find_path_anycase(const std::string& path, int kind);
// The simplified path, or an error text. Refuses absolute paths, paths that
// climb above the current folder and paths whose links lead out of it.
std::string check_relative_path(const std::string& path);
void init_program_dir();
// start_dir as static initialisation found it, program_dir empty.
void reset_paths();
std::string sanitize_filename(const std::string& name);
bool is_plain_filename(const std::string& name);

// The absolute path the system would really reach: relative to the current
// directory, "." and ".." resolved and every symbolic link followed (also a
// dangling one, as a file created through it would be). Parts past the last
// existing folder are joined as written. Only "/" separates here, as for
// the system.
std::string canonical_path(const std::string& path);
// True when path is folder or lies below it, compared as texts on whole
// components ("/a/bc" is not in "/a/b"). Both are meant as canonical paths.
bool path_is_inside(const std::string& path, const std::string& folder);
