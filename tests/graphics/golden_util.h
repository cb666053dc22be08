// Rendered scenes compared pixel for pixel with reference pictures in
// golden/ (header only: every test file is its own program). Set
// MVL_UPDATE_GOLDEN=1 to write the references anew (then look at them before
// committing); a scene whose picture differs also leaves what it drew beside
// the build, as <name>.actual.png.
#pragma once

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx_test_util.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "kit/fixtures.h"

namespace golden {

// 0 a dark blue background, 1-15 clear hues, 16-31 greys, the rest a ramp.
inline void set_scene_master() {
  const std::uint32_t hues[16] = {0x101830, 0xE04040, 0x40C040, 0x4060E0, 0xE0D040, 0xC040C0, 0x40C0C0, 0xF0F0F0,
                                  0xF08020, 0x804020, 0x80E080, 0xA0A0F0, 0xF0A0A0, 0x206020, 0x602060, 0x000000};
  RGBcolor* m = library_master_palette();
  for (int i = 0; i < 256; i++) {
    std::uint32_t rgb;
    if (i < 16)
      rgb = hues[i];
    else if (i < 32)
      rgb = std::uint32_t(i - 16) * 0x111111;
    else
      rgb = std::uint32_t(i) << 16 | std::uint32_t((i * 7) & 255) << 8 | std::uint32_t(255 - i);
    m[i] = rgbcolor_from_value(0xFF000000 | rgb);
  }
  rebuild_palette_lookup();
}

// RGBA bytes of a Frame as shown: 8-bit through the master palette.
inline std::vector<unsigned char> rgba_of(const Frame* f) {
  std::vector<unsigned char> out;
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++) {
      RGBcolor c = f->surf ? gfxtest::pix32(f, x, y) : library_master_palette()[gfxtest::pix(f, x, y)];
      out.insert(out.end(), {c.r, c.g, c.b, c.a});
    }
  return out;
}

inline void compare_with_golden(const std::string& name, const Frame* f) {
  std::string path = testkit::test_source_dir() + "/graphics/golden/" + name + ".png";
  std::vector<unsigned char> got = rgba_of(f);
  const char* update = std::getenv("MVL_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_EQ(lodepng::encode(path, got, f->w, f->h), 0u) << path;
    return;
  }
  std::vector<unsigned char> want;
  unsigned w = 0, h = 0;
  unsigned err = lodepng::decode(want, w, h, path);
  ASSERT_EQ(err, 0u) << path << ": " << lodepng_error_text(err) << " (MVL_UPDATE_GOLDEN=1 writes it)";
  bool same = w == unsigned(f->w) && h == unsigned(f->h) && want == got;
  if (!same) {
    lodepng::encode(name + ".actual.png", got, f->w, f->h);
    std::size_t diff = 0, first = got.size();
    for (std::size_t i = 0; i < got.size() && i < want.size(); i += 4)
      if (std::memcmp(&got[i], &want[i], 4) != 0) {
        diff++;
        if (first == got.size()) first = i / 4;
      }
    ADD_FAILURE() << name << ": " << diff << " pixels differ, the first at (" << first % f->w << ", "
                  << first / f->w << "); size " << w << "*" << h << " vs " << f->w << "*" << f->h;
  }
}

struct Scene {
  const char* name;
  int w, h;
  bool is32;
  std::function<void(Frame*)> draw;
};

}  // namespace golden
