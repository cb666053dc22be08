// Small pieces the built-in backends share: their option arguments, texts
// written into caller buffers, and presented pages as contiguous rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/strings.h"
#include "graphics/draw/surface.h"

// An option's argument read as a number: the value when the whole text is a
// decimal integer, else -1. is_integer tells which; the option then
// consumed 2 words, else 1.
inline std::int32_t option_number(const char* arg, bool* is_integer) {
  std::int32_t value = -1;
  *is_integer = arg && parse_integer(arg, &value, false);
  return *is_integer ? value : -1;
}

// Copies text into a buffer of size bytes, cut to fit, always terminated.
inline void copy_to_buffer(char* buf, std::int32_t size, const std::string& text) {
  if (!buf || size <= 0) return;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
}

// The page's pixels with rows one width apart, as the zoom blitters read
// them: the Surface's own when its pitch is its width, else a copy in scratch.
inline const std::uint8_t* contiguous_pixels(const Surface* surf, std::vector<std::uint8_t>& scratch) {
  std::size_t bytes = surf->format == SF_8bit ? 1 : 4;
  if (surf->pitch == surf->width) return surf->pixels;
  std::size_t row = bytes * surf->width;
  scratch.resize(row * surf->height);
  for (std::int32_t y = 0; y < surf->height; ++y)
    std::memcpy(scratch.data() + row * y, surf->pixels + bytes * surf->pitch * y, row);
  return scratch.data();
}
