/*
 * Computes a quick 32-bit hash of memory and SHA-1 digests of files. The file routines build on
 * each other: a name is opened and passed on as a file number, whose contents are fed piecewise to
 * one SHA-1 context, and the 64-bit forms shorten the finished digest. Failures travel as an
 * all-zero digest, not as a return value.
 */
#include "core/digest.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "core/filelayer.h"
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
  // The one to three bytes left over form a word in the same little-endian order, with zeros on
  // top: 01 02 03 gives 0x030201.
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

std::uint64_t first_eight_big_endian(const SHA1Digest& digest) {
  std::uint64_t v = 0;
  // The first byte ends up highest: 01 02 03 04 05 06 07 08 gives 0x0102030405060708.
  for (int i = 0; i < 8; ++i) v = v << 8 | digest[i];
  return v;
}

}  // namespace

void file_hash(int fnum, SHA1Digest& digest) {
  // A number that is not an open file would otherwise pass for an empty one.
  std::int64_t remaining = file_is_open(fnum) ? file_length(fnum) : -1;
  if (remaining < 0 || !file_seek(fnum, 0)) {
    debug_at_errlvl(ErrorLevel::DebugLine, "file_hash: fgetiob failed!");
    digest.fill(0);
    return;
  }
  SHA1Context ctx;
  sha1_start(ctx);
  // At least one byte, so buf.data() is usable for an empty file too, and at most 65536. A
  // 100-byte file gets a 100-byte buffer.
  std::vector<std::uint8_t> buf(std::size_t(std::min<std::int64_t>(std::max<std::int64_t>(remaining, 1), 1 << 16)));
  while (remaining > 0) {
    auto want = static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(buf.size())));
    std::size_t got = file_read(fnum, buf.data(), want);
    // No bytes while some are still due means the read failed or the file ended early; the digest
    // is zeroed so that a partial hash is not returned.
    if (got == 0) {
      debug_at_errlvl(ErrorLevel::DebugLine, "file_hash: fgetiob failed!");
      digest.fill(0);
      return;
    }
    sha1_feed(ctx, buf.data(), got);
    remaining -= static_cast<std::int64_t>(got);
  }
  sha1_finish(ctx, digest);
}

void file_hash(const std::string& name, SHA1Digest& digest) {
  int fnum;
  if (OPENFILE(name, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "file_hash: couldn't open " + name);
    digest.fill(0);
    return;
  }
  OpenedFile held(fnum);
  file_hash(fnum, digest);
}

std::uint64_t file_hash64(const std::string& name) {
  SHA1Digest digest;
  file_hash(name, digest);
  return first_eight_big_endian(digest);
}

std::uint64_t file_hash64(int fnum) {
  SHA1Digest digest;
  file_hash(fnum, digest);
  return first_eight_big_endian(digest);
}
