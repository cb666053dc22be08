// gzip streams (RFC 1952) around the deflate and inflate of LodePNG.
#pragma once

#include <cstddef>

// Error codes of our own; any other nonzero code is the deflate library's.
constexpr int GZIP_BAD_PARAMETER = -1;
constexpr int GZIP_CORRUPT = -2;
constexpr int GZIP_UNSUPPORTED = -3;

// Both return 0 and set out to a new buffer of outlen bytes, which the
// caller releases with std::free; on failure out is null and outlen 0.
// The large window (32768 bytes, else 16384) compresses better and slower.
int gzip_compress(const void* bytes, std::size_t n, unsigned char** out, std::size_t* outlen,
                  bool large_window);
int gzip_decompress(const void* gz, std::size_t n, unsigned char** out, std::size_t* outlen);

const char* gzip_error_text(int code);
