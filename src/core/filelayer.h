// The file layer: every data file is opened through OPENFILE, which checks
// the flag word, asks the installed open filter, keeps a record per file
// number and can hold closed files open for the next identical open (lazy
// closing). Copying and renaming pass the same filter. The numbered files
// themselves are those of core/fileio.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/fileio.h"

using OpenFileFlags = std::uint32_t;

constexpr OpenFileFlags OR_ERROR = 0x1;
constexpr OpenFileFlags FOR_BINARY = 0x10000;
constexpr OpenFileFlags FOR_INPUT = 0x20000;
constexpr OpenFileFlags FOR_OUTPUT = 0x40000;
constexpr OpenFileFlags FOR_APPEND = 0x80000;
constexpr OpenFileFlags ACCESS_ANY = 0x100000;
constexpr OpenFileFlags ACCESS_READ = 0x200000;
constexpr OpenFileFlags ACCESS_WRITE = 0x400000;
constexpr OpenFileFlags ACCESS_READ_WRITE = 0x800000;
constexpr OpenFileFlags ENCODING_ASCII = 0x1000000;
constexpr OpenFileFlags ENCODING_UTF8 = 0x2000000;
constexpr OpenFileFlags ENCODING_UTF16 = 0x4000000;
constexpr OpenFileFlags ENCODING_UTF32 = 0x8000000;

enum FilterVerdict : int { HOOK = 1, DONT_HOOK = 2, DENY = 3, HIDE = 4 };

// (name, opening for writing, writes allowed) -> verdict.
using OpenFilter = FilterVerdict (*)(const std::string& name, bool opening_for_writing, bool writes_allowed);

// 0 success with fnum set; 1 refused; 2 not opened by the system or hidden
// by the filter. fnum is 0 on failure.
int OPENFILE(const std::string& name, OpenFileFlags flags, int& fnum);
// 0 lazily closed, 1 double close, else the result of a plain close.
int lazyclose(int fnum);
void close_lazyclosed_files();

// Holds a file number OPENFILE gave and closes it once (plainly or lazily)
// however the reader's scope is left. For files only read: a writer checks
// its own close, which is where a full disk shows.
class OpenedFile {
 public:
  enum class Close { Plainly, Lazily };
  explicit OpenedFile(int fnum, Close how = Close::Plainly) : fnum_(fnum), how_(how) {}
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  int get() const { return fnum_; }

 private:
  int fnum_;
  Close how_;
};
void set_OPEN_hook(OpenFilter filter, bool writes_allowed, bool lazy_close_enabled);

// The installed filter's verdict on changing a path (creating, deleting,
// renaming), DONT_HOOK when no filter is installed. The file-system
// operations ask it before they change anything.
FilterVerdict check_path_change(const std::string& name);

bool copyfile(const std::string& source, const std::string& destination);
bool copy_file_writable(const std::string& source, const std::string& destination);
bool renamefile(const std::string& source, const std::string& destination);

// The record's name, or "<Non-OPENFILE file>".
std::string openfile_name(int fnum);

void record_recent_file(const std::string& name);
// i in 0..5; seconds since program start.
bool get_recent_file(int i, std::string& name, double& seconds);

// The filter the editor link installs. Names are compared as the system
// resolves them (absolute, "." and ".." resolved, symbolic links followed)
// and on whole path components.
FilterVerdict apply_editor_write_guard(const std::string& name, bool opening_for_writing, bool writes_allowed);

// Hook: the editor's working folder (the folder received in the editor
// handshake). Default: "".
using EditorWorkingDirHook = std::string (*)();
void set_editor_working_dir_hook(EditorWorkingDirHook hook);

// Really closes every lazily closed file, removes the filter and the editor
// folder hook, turns lazy closing on and writes on, and empties the
// recent-files table. Files still held open by callers stay open.
void reset_file_layer();
int lazily_closed_count();
