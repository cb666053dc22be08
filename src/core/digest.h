// Digests of bytes: the fast 32-bit hash behind the text-keyed hash tables,
// and SHA-1 (FIPS 180-4) of byte runs and whole files, with which the
// program notices that a file's contents changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Not cryptographic: equal bytes hash equally, whatever holds them.
// Reads four bytes a step and never allocates. A negative length hashes
// as zero bytes.
std::uint32_t hash_bytes(const void* p, int n);

// 20 bytes in the standard order. All zero stands for a file that could
// not be read.
using SHA1Digest = std::array<std::uint8_t, 20>;

struct SHA1Context {
  std::uint32_t state[5];
  std::uint64_t length;  // bytes fed so far
  std::uint8_t block[64];
  std::size_t used;  // bytes waiting in block
};

void sha1_start(SHA1Context& ctx);
void sha1_feed(SHA1Context& ctx, const void* bytes, std::size_t n);
// Pads, writes the digest and wipes the context.
void sha1_finish(SHA1Context& ctx, SHA1Digest& digest);

// SHA-1 of a whole file, read in pieces of up to 64 KiB. A file that can't be
// opened or read logs a debug line and gives an all-zero digest.
void file_hash(const std::string& name, SHA1Digest& digest);
// The same for a file number open for reading (core/filelayer.h), hashed
// from its start whatever its position; it is left positioned at its end.
void file_hash(int fnum, SHA1Digest& digest);
// The first 8 digest bytes as a big-endian number; 0 for an unreadable file.
std::uint64_t file_hash64(const std::string& name);
std::uint64_t file_hash64(int fnum);

// SHA-256 (FIPS 180-4) as 64 lower-case hex digits, with which a
// downloaded helper program is checked against its pinned digest.
std::string sha256_hex(const void* bytes, std::size_t n);
// "" when the file can't be opened or read.
std::string file_sha256_hex(const std::string& path);
