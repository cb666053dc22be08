#include "core/digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>

#include "core/messages.h"

std::uint32_t hash_bytes(const void* p, int n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  std::uint32_t h = 0xBAAD1DEA;
  auto mix = [&h](std::uint32_t w) {
    h += w;
    h *= 31;
    h ^= std::rotr(h, 13);
  };
  int words = n > 0 ? n / 4 : 0;
  for (int i = 0; i < words; ++i, b += 4) {
    // Little-endian whatever the machine, so stored hashes stay comparable.
    mix(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  }
  int rest = n > 0 ? n % 4 : 0;
  if (rest > 0) {
    std::uint32_t r = 0;
    for (int i = rest - 1; i >= 0; --i) r = r << 8 | b[i];
    mix(r);
  }
  h += std::rotl(h, 2);
  h ^= std::rotr(h, 5);
  h += std::rotl(h, 16);
  return h;
}

namespace {

// Until the file layer lands, files are read with plain POSIX calls here.
// Hashes the descriptor from its start; false when a read yields nothing.
bool hash_open_file(int fd, SHA1Digest& digest) {
  struct stat st;
  off_t remaining = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
  if (::lseek(fd, 0, SEEK_SET) < 0) remaining = 0;
  SHA1Context ctx;
  sha1_start(ctx);
  std::uint8_t buf[4096];
  while (remaining > 0) {
    std::size_t want = remaining < static_cast<off_t>(sizeof buf) ? static_cast<std::size_t>(remaining) : sizeof buf;
    ssize_t got = ::read(fd, buf, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      debug_at_errlvl(ErrorLevel::DebugLine, "file_hash: fgetiob failed!");
      digest.fill(0);
      return false;
    }
    sha1_feed(ctx, buf, static_cast<std::size_t>(got));
    remaining -= got;
  }
  sha1_finish(ctx, digest);
  return true;
}

}  // namespace

void file_hash(const std::string& name, SHA1Digest& digest) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "file_hash: couldn't open " + name);
    digest.fill(0);
    return;
  }
  hash_open_file(fd, digest);
  ::close(fd);
}

std::uint64_t file_hash64(const std::string& name) {
  SHA1Digest digest;
  file_hash(name, digest);
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | digest[i];
  return v;
}
