// File-system operations: listing and testing paths, creating and deleting
// files and folders, the run's temporary folder, and whole text and data
// files. Every file is opened through the file layer (core/filelayer.h);
// every create, delete and rename first asks its open filter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bounded_array.h"

// Listing kinds of findfiles.
constexpr int fileTypeFile = 1;
constexpr int fileTypeDirectory = 2;
constexpr int fileTypeFileOrDir = 10;

// The run's temporary folder with a trailing "/", kept by start-up from
// find_temp_dir; "" until then.
const std::string& tmpdir_path();
void set_tmpdir_path(const std::string& folder);

// Names of the file kinds of get_file_type, "Invalid filetype N" outside.
std::string file_type_name(int kind);

// Windows wildcards: "*" any run, "?" one character, letter case ignored;
// "*.*" matches every name and a mask ending in ".*" also matches the name
// without an extension. Hidden means a name that begins with ".".
void findfiles(const std::string& directory, const std::string& mask, int kind, bool include_hidden,
               std::vector<std::string>& results);
// The same wildcards over one name.
bool file_mask_matches(const std::string& mask, const std::string& name);
// Every file and folder of a folder in the order the system gives them,
// links followed, "." and ".." left out and hidden names only with
// include_hidden; kind is fileTypeFile or fileTypeDirectory. False, with
// the system's reason in error, when the folder can't be read.
struct FolderEntry {
  std::string name;
  int kind = fileTypeFile;
};
bool list_folder(const std::string& directory, bool include_hidden, std::vector<FolderEntry>& entries,
                 std::string& error);
bool fileisreadable(const std::string& path);
bool is_file(const std::string& path);
bool fileiswriteable(const std::string& path);
bool real_isfile(const std::string& path);
bool is_directory(const std::string& path);
bool dir_is_writable(const std::string& folder);

int makedir(const std::string& folder);
bool delete_file(const std::string& path);
bool delete_file_if_present(const std::string& path);
void touchfile(const std::string& path);
// Deletes only real folders (never through a symbolic link) that lie in
// tmpdir, that this program created, or that have the temporary folder's
// name form directly in the temporary base.
void killdir(const std::string& folder, bool recurse);
// "" on success, else the error text. Entries that are links leading out of
// the source folder are skipped (and logged), never followed. With
// lower_case_names every name is lower-cased, as unlumping writes them;
// names that then collide keep one entry (see copy_files_in_dir).
std::string copydirectory(const std::string& source, const std::string& destination, bool include_hidden,
                          bool lower_case_names = false);
// Where lower-cased names collide, the one already in lower case is copied,
// else the first in byte order.
void copy_files_in_dir(const std::string& source, const std::string& destination, bool include_hidden,
                       bool lower_case_names);

// Creates a new folder (mode 0700) "maverlin" + YYYYMMDDhhmmss + "." +
// 0..999 + ".tmp" under the temporary base ($TMPDIR, $TMP, $TEMP, /tmp,
// then the program's folder and the current one); a name that exists is
// never reused.
std::string find_temp_dir();
// True when the name has that form.
bool is_temp_dir_name(const std::string& name);
// Test seam: a random integer from 0 to n - 1, for the names of temporary
// folders and test files. Default (nullptr): random_int_below.
using RandomBelowHook = int (*)(int n);
void set_filesys_random_hook(RandomBelowHook hook);

bool lines_from_file(std::vector<std::string>& lines, const std::string& path, bool expect_exists);
bool lines_to_file(const std::vector<std::string>& lines, const std::string& path, const std::string& newline);
std::string read_whole_text_file(const std::string& path);
// A file that can't be opened is skipped silently; a failed write is
// reported. True when the whole text was written.
bool write_string_to_file(const std::string& path, const std::string& text);
// A whole file is written to path + ".tmp", synced, and only then renamed
// over the target, so a full disk or a failed write never costs the old
// contents (a failed ".tmp" is deleted). Reports nothing.
enum class WholeFileWrite { Written, OpenFailed, WriteFailed };
WholeFileWrite replace_whole_file(const std::string& path, std::string_view text);
// Stores a short text as record `record` of 40 16-bit values: byte 0 holds
// its length clamped to 0..15, the text follows from byte 1 (two bytes an
// element, low byte first). buffer is the caller's record buffer.
bool write_string_record(const std::string& path, BoundedArray<int32_t>& buffer, const std::string& text,
                         int32_t record);
// Memory-dump file: 0xFD, segment (2 bytes), offset (2), length in bytes
// (2, unsigned little-endian), then signed 16-bit little-endian values.
void bload_into_array(const std::string& path, std::span<std::int32_t> array, const std::string& error_message);
// The lines of the arguments file (when given and readable), blank lines
// skipped.
void read_arguments_file(std::vector<std::string>& arguments, const std::string& arguments_file);
// The lines of the arguments file (when given and readable), then the
// program's own arguments; blank lines and empty arguments are skipped.
void read_args_with_file(std::vector<std::string>& arguments, const std::string& arguments_file);
std::string array_element_or_invalid(const std::vector<std::string>& strings, int index, const std::string& what);

// Forgets the folders this program created, the run's temporary folder, the
// temporary base chosen and the random hook.
void reset_filesys();
