// Standard base64 (RFC 4648: "+/" alphabet, "=" padding, no line breaks).
#pragma once

#include <cstddef>

// Sets out to a new zero-terminated text holding the encoding of n bytes,
// which the caller releases with std::free, and returns its length. On
// failure out is null: the length does not fit (returns 0) or the buffer
// could not be had (returns the size asked for).
std::size_t base64_encode_alloc(const void* bytes, std::size_t n, char** out);
