// The buffered reader of RELD files. Documents are opened directly, never
// through the file layer: they are not filtered, hooked or lazily closed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/messages.h"
#include "storage/reload_internal.h"

namespace RELOAD {

namespace {

std::unique_ptr<Reader> out_of_memory(const std::string& path, int& error) {
  error = ENOMEM;
  debug_at_errlvl(ErrorLevel::DebugLine, "RELOAD.Reader: out of memory opening " + path);
  return nullptr;
}

}  // namespace

std::unique_ptr<Reader> Reader::open(const std::string& path, std::size_t buffer_size, int& error) {
  // The reader holds the descriptor from the start, so that every refusal
  // below closes it.
  std::unique_ptr<Reader> reader(new (std::nothrow) Reader);
  if (!reader) return out_of_memory(path, error);
  // Non-blocking so that a FIFO named as a document can't stall the open;
  // only regular files are read.
  errno = 0;
  reader->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (reader->fd_ < 0) {
    error = errno;
    return nullptr;
  }
  struct stat st;
  if (fstat(reader->fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = errno ? errno : EINVAL;
    return nullptr;
  }
  reader->size_ = st.st_size;
  // No more than a small file needs.
  std::size_t wanted = st.st_size < static_cast<off_t>(buffer_size) ? static_cast<std::size_t>(st.st_size) : buffer_size;
  reader->capacity_ = wanted < 4096 ? 4096 : wanted;
  reader->buffer_ = static_cast<std::uint8_t*>(std::malloc(reader->capacity_));
  if (!reader->buffer_) return out_of_memory(path, error);
  return reader;
}

Reader::~Reader() {
  if (fd_ >= 0) ::close(fd_);
  std::free(buffer_);
}

void Reader::seek(std::int64_t position) {
  if (position >= base_ && position <= base_ + static_cast<std::int64_t>(len_)) {
    cur_ = static_cast<std::size_t>(position - base_);
    return;
  }
  base_ = position;
  cur_ = len_ = 0;
}

bool Reader::refill() {
  base_ = tell();
  cur_ = len_ = 0;
  if (base_ < 0 || base_ >= size_) return false;
  for (;;) {
    ssize_t n = pread(fd_, buffer_, capacity_, base_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    len_ = static_cast<std::size_t>(n);
    return true;
  }
}

std::uint8_t Reader::slow_u8() {
  if (!refill()) {
    eof = true;
    return 0;
  }
  return buffer_[cur_++];
}

std::size_t Reader::read(void* data, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < count) {
    if (cur_ < len_) {
      std::size_t n = len_ - cur_ < count - done ? len_ - cur_ : count - done;
      std::memcpy(out + done, buffer_ + cur_, n);
      cur_ += n;
      done += n;
      continue;
    }
    std::size_t left = count - done;
    if (left >= capacity_) {
      // Long strings go straight to their buffer.
      std::int64_t at = tell();
      if (at < 0 || at >= size_) break;
      ssize_t n = pread(fd_, out + done, left, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      base_ = at + n;
      cur_ = len_ = 0;
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (!refill()) break;
  }
  if (done < count) eof = true;
  return done;
}

std::int64_t Reader::slow_le(int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(u8()) << (8 * i);
  if (bytes < 8 && (value >> (8 * bytes - 1)) & 1) value |= ~0ull << (8 * bytes);
  return static_cast<std::int64_t>(value);
}

}  // namespace RELOAD
