// A small baseline JPEG decoder (sequential DCT, Huffman coding, 8-bit
// samples, one or three components) in JFIF or Exif files. Progressive
// files are recognised and their frame header read, but not decoded. One
// module-level error code holds the result of the last operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct UjContext;

enum UjError : std::int32_t {
  UJ_OK = 0,
  UJ_NO_CONTEXT = 1,
  UJ_NOT_DECODED = 2,
  UJ_INVALID_ARG = 3,
  UJ_IO_ERROR = 4,
  UJ_OUT_OF_MEM = 5,
  UJ_NO_JPEG = 6,
  UJ_UNSUPPORTED = 7,  // a progressive frame: size and colour known, context not valid
  UJ_SYNTAX_ERROR = 8,
  UJ_INTERNAL_ERR = 9,
  UJ_UNSUPPORTED_MARKER = 0xFF00,  // + the marker byte
};

// In header-only mode a file is read no further than this.
constexpr std::size_t UJ_HEADER_READ_LIMIT = 256 * 1024;

// A new context, or null (error 5).
UjContext* ujCreate();
// Later decodes stop at the first scan without decoding pixels.
void ujSetHeaderOnly(UjContext* uj);
// Decodes the file (only its first 256 KiB in header-only mode).
void ujDecodeFile(UjContext* uj, const std::string& filename);
// The same on bytes in memory.
void ujDecode(UjContext* uj, const std::uint8_t* data, std::size_t size);
// The code of the last operation.
std::int32_t ujError();
bool ujIsValid(const UjContext* uj);
// Known once a frame header was read; code 2 when the context is not valid.
std::int32_t ujWidth(const UjContext* uj);
std::int32_t ujHeight(const UjContext* uj);
bool ujIsColour(const UjContext* uj);
// width x height x (3 or 1) bytes, rows top to bottom, kept by the context;
// dest must be null. Null with code 2 when nothing was decoded.
const std::uint8_t* ujGetImage(UjContext* uj, std::uint8_t* dest);
// Frees the context and its pixels; null does nothing.
void ujDestroy(UjContext* uj);
