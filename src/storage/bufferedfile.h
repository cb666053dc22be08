// BufferedFile: a write-behind output file with a 64 KB buffer and random
// positioning, through which documents are written. Writes and seeks inside
// the current 64 KB window never touch the file; bytes before the window go
// straight to the file.
//
// Every write to the file is checked. The first failure is reported and
// makes the file failed: from then on nothing more is written, every write
// routine returns false, and BufferedFile_close returns false, so a caller
// replacing a document can tell a complete file from a truncated one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BufferedFile {
  int fnum = 0;
  // Next write position and the highest position written so far, in bytes
  // from the file's start.
  std::int64_t position = 0;
  std::int64_t length = 0;
  // The file's bytes from buffer_start up to length; those before
  // buffer_start are already in the file.
  std::vector<std::uint8_t> buffer;
  std::int64_t buffer_start = 0;
  std::string name;
  bool failed = false;
};

// Creates or empties the file; nullptr when it can't be opened.
BufferedFile* BufferedFile_open(const std::string& name);

// These return false once the file has failed (in this call or earlier).
bool BufferedFile_putc(BufferedFile* bf, std::uint8_t byte);
bool BufferedFile_write(BufferedFile* bf, const void* bytes, std::size_t count);
bool BufferedFile_seek(BufferedFile* bf, std::int64_t position);
std::int64_t BufferedFile_tell(const BufferedFile* bf);

// Writes what is buffered, with sync also forces the file's data to the
// disk, closes the file and frees the record (bf becomes nullptr). True only
// when every write, the sync and the close succeeded.
bool BufferedFile_close(BufferedFile*& bf, bool sync = false);
