// Numbered files: the file facility under the file layer. Files are
// addressed by numbers 1 to 255 (0 is no file); each open file carries a
// replaceable write and close operation, which the file layer takes over
// for the files it opens and which tests use to simulate failing disks.
// Positions are byte offsets from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileMode { Binary, Input, Output, Append };
enum class FileAccess { Read, Write, ReadWrite, Any };

// Both return 0 on success and nonzero on failure.
struct FileOps {
  int (*write)(int fnum, const void* data, std::size_t count);
  int (*close)(int fnum);
};

constexpr int kMaxFileNumber = 255;

// Opens into the lowest free number. Binary: Read needs an existing file,
// Write creates or empties it, ReadWrite and Any keep an existing file and
// create a missing one (Any falls back to reading only). Input reads an
// existing file; Output creates or empties; Append writes at the end.
// utf16_or_32: the file is meant to be read in a wide text encoding, which
// this facility does not provide.
// Result: 0 with fnum set; 2 when the system could not open the file
// (missing, not permitted, a directory); -1 when no number is free;
// 1 for any other failure. error_text gets the system's text.
int file_open(const std::string& name, FileMode mode, FileAccess access, bool utf16_or_32, int& fnum,
              std::string& error_text);
bool file_is_open(int fnum);
// The name given to file_open, "" for a free number.
std::string file_open_name(int fnum);
FileMode file_mode(int fnum);

// Through the file's write operation. 0 when every byte was written.
int file_write(int fnum, const void* data, std::size_t count);
// Through the file's close operation; frees the number once the facility's
// own close has run.
int file_close(int fnum);
// The facility's own operations, for replacements to chain to.
int file_base_write(int fnum, const void* data, std::size_t count);
int file_base_close(int fnum);
bool file_get_ops(int fnum, FileOps& ops);
bool file_set_ops(int fnum, const FileOps& ops);

// Bytes actually read (0 at the end of the file or on an error).
std::size_t file_read(int fnum, void* data, std::size_t count);
// One line without its LF or CR LF; false at the end of the file.
bool file_read_line(int fnum, std::string& line);
bool file_seek(int fnum, std::int64_t position);
// Drops the bytes read ahead, so the next read sees the file as it is now
// (another program may have changed it while the number stayed open).
void file_forget_read_ahead(int fnum);
std::int64_t file_tell(int fnum);
std::int64_t file_length(int fnum);
// What tells one state of a file from another: the file itself (device and
// inode), its length and its last change in nanoseconds since 1970.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  std::int64_t length = -1;
  std::int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
// False for a free number or when the system can't tell.
bool file_identity(int fnum, FileIdentity& out);
bool file_eof(int fnum);
// How many changes this process has made to files: each write through a
// file number, and each copy, rename or deletion through the file layer and
// the file system routines (they call file_count_change). A reader that
// holds bytes of a file knows nothing of ours changed while this stays.
std::uint64_t file_change_count();
void file_count_change();
// Writes go straight to the system, so this only forces them to the disk.
bool file_sync(int fnum);

// Test seam for full disks: when set, every write asks how many of its
// bytes the disk accepts (at most count); a write that gets fewer writes
// those and fails with ENOSPC. nullptr removes it.
using FileWriteFault = std::size_t (*)(int fnum, const std::string& name, std::size_t count);
void set_file_write_fault(FileWriteFault fault);

// Test seam for disks that fail late: when set, every sync and every close
// asks it (closing tells which); true makes that step fail with EIO. A
// failed close still releases the file. nullptr removes it.
using FileFlushFault = bool (*)(int fnum, const std::string& name, bool closing);
void set_file_flush_fault(FileFlushFault fault);
