// A baseline JPEG (sequential DCT, Huffman coded, JFIF) writer for
// screenshots and exported images: three components, none subsampled,
// the standard tables scaled by the quality.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Receives every piece of output in order; false stops the encoding.
using JpegWriteFn = bool (*)(void* context, const std::uint8_t* bytes, std::size_t count);

// Pixels are packed rows of components bytes: grey, or red, green, blue
// with an optional ignored fourth byte. Quality 0 means 90, others are
// limited to 1..100. False, with nothing written, for null pixels, an empty
// or too large picture (over 65535 a side) or components other than 1, 3, 4.
bool jpeg_write(JpegWriteFn write_fn, void* context, const std::uint8_t* pixels, std::int32_t width,
                std::int32_t height, std::int32_t components, std::int32_t quality);
// Through the file layer. A failed write or close removes the partial file
// and gives false.
bool jpeg_write_file(const std::string& filename, const std::uint8_t* pixels, std::int32_t width,
                     std::int32_t height, std::int32_t components, std::int32_t quality);
