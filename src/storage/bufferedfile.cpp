#include "storage/bufferedfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/filelayer.h"
#include "core/messages.h"

namespace {

constexpr std::int64_t kBufferSize = 65536;

// The first failure of a file is reported; later writes are skipped, so the
// report names the cause and not its echoes. err is the failure's errno, 0
// when the system gave none (a write the file layer refused is reported
// there).
void fail(BufferedFile* bf, const char* what, int err) {
  if (bf->failed) return;
  bf->failed = true;
  std::string text = std::string("BufferedFile: Could not ") + what + " " + bf->name;
  if (err) text += std::string(": ") + std::strerror(err);
  debug_at_errlvl(ErrorLevel::ErrorLine, text);
}

void write_at(BufferedFile* bf, std::int64_t offset, const std::uint8_t* bytes, std::size_t count) {
  if (bf->failed || count == 0) return;
  if (!file_seek(bf->fnum, offset)) return fail(bf, "write to", EINVAL);
  errno = 0;
  if (file_write(bf->fnum, bytes, count) != 0) fail(bf, "write to", errno);
}

void write_buffered(BufferedFile* bf, std::int64_t upto) {
  if (upto > bf->buffer_start)
    write_at(bf, bf->buffer_start, bf->buffer.data(), static_cast<std::size_t>(upto - bf->buffer_start));
}

}  // namespace

BufferedFile* BufferedFile_open(const std::string& name) {
  int fnum = 0;
  if (OPENFILE(name, FOR_OUTPUT, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "BufferedFile: Could not open " + name);
    return nullptr;
  }
  BufferedFile* bf = new (std::nothrow) BufferedFile;
  if (!bf) {
    file_close(fnum);
    debug_at_errlvl(ErrorLevel::DebugLine, "BufferedFile_open: out of memory");
    return nullptr;
  }
  bf->fnum = fnum;
  bf->buffer.assign(kBufferSize, 0);
  bf->name = name;
  return bf;
}

bool BufferedFile_putc(BufferedFile* bf, std::uint8_t byte) {
  if (!bf) return false;
  if (bf->position < bf->buffer_start) {
    write_at(bf, bf->position, &byte, 1);
  } else if (bf->position - bf->buffer_start == kBufferSize) {
    write_buffered(bf, bf->buffer_start + kBufferSize);
    bf->buffer_start = bf->position;
    bf->buffer[0] = byte;
  } else {
    bf->buffer[bf->position - bf->buffer_start] = byte;
  }
  bf->position += 1;
  bf->length = std::max(bf->length, bf->position);
  return !bf->failed;
}

bool BufferedFile_write(BufferedFile* bf, const void* data, std::size_t count) {
  if (!bf) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::int64_t end = bf->position + static_cast<std::int64_t>(count);
  if (bf->position < bf->buffer_start) {
    if (end > bf->buffer_start) {
      write_buffered(bf, bf->length);
      bf->buffer_start = std::max(bf->length, end);
    }
    write_at(bf, bf->position, bytes, count);
  } else if (end > bf->buffer_start + kBufferSize) {
    // Everything buffered from the position on is overwritten by this write.
    write_buffered(bf, bf->position);
    bf->buffer_start = bf->position;
    if (static_cast<std::int64_t>(count) >= kBufferSize) {
      write_at(bf, bf->position, bytes, count);
      bf->buffer_start = end;
    } else {
      std::memcpy(bf->buffer.data(), bytes, count);
    }
  } else if (count > 0) {
    std::memcpy(bf->buffer.data() + (bf->position - bf->buffer_start), bytes, count);
  }
  bf->position = end;
  bf->length = std::max(bf->length, bf->position);
  return !bf->failed;
}

bool BufferedFile_seek(BufferedFile* bf, std::int64_t position) {
  if (!bf) return false;
  if (position > bf->buffer_start + kBufferSize) {
    write_buffered(bf, bf->length);
    bf->length = bf->position = bf->buffer_start = position;
  } else {
    // A seek past the end inside the window leaves a gap that a later flush
    // writes out; it must read as zeros, as a hole in a file does, and not
    // as whatever an earlier window left in the buffer.
    if (position > bf->length) {
      std::fill(bf->buffer.begin() + (bf->length - bf->buffer_start),
                bf->buffer.begin() + (position - bf->buffer_start), 0);
    }
    bf->position = position;
  }
  return !bf->failed;
}

std::int64_t BufferedFile_tell(const BufferedFile* bf) { return bf ? bf->position : 0; }

bool BufferedFile_close(BufferedFile*& bf, bool sync) {
  if (!bf) return false;
  if (bf->buffer_start < bf->length) write_buffered(bf, bf->length);
  if (sync && !bf->failed) {
    errno = 0;
    if (!file_sync(bf->fnum)) fail(bf, "sync", errno);
  }
  errno = 0;
  if (file_close(bf->fnum) != 0) fail(bf, "close", errno);
  bool ok = !bf->failed;
  delete bf;
  bf = nullptr;
  return ok;
}
