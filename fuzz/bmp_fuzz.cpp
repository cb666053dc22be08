// The bitmap reader on arbitrary bytes as a .bmp file: its description, the
// raw 8-bit import with its palette and both Surface imports. Whatever the
// header, an import that succeeds has the header's size and indices that
// fit the bit count. Seeds: the hand-built files of tests/graphics/bmpfix.py
// and ImageMagick's BMP2, BMP3 and bit-field bitmaps.
#include <cstdint>

#include "fuzz_files.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/surface.h"
#include "graphics/images/image_import.h"

using fuzzfiles::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  const std::string path = dir.file("input.bmp");
  dir.write(path, data, size);

  ImageFileInfo info = image_file_info(path);
  BitmapFileHeader fh;
  BitmapInfoHeader ih;
  std::string err;
  int fnum = open_bmp_and_read_header(path, fh, ih, err);
  check(info.supported == (fnum >= 0) || info.size.x > 4096 || info.size.y > 4096);
  if (fnum < 0) {
    check(frame_import_bmp_raw(path) == nullptr && SURFACE_IMPORT_BMP(path, true) == nullptr);
    return 0;
  }
  lazyclose(fnum);
  const int bits = ih.biBitCount;
  if (bits <= 8) {
    RGBcolor pal[256];
    check(loadbmppal(path, pal) == bits);
    Frame* f = frame_import_bmp_raw(path);
    if (f) {
      check(f->w == ih.biWidth && f->h == ih.biHeight);
      for (int y = 0; y < f->h; y++)
        for (int x = 0; x < f->w; x++) check(f->image[y * f->pitch + x] < (1 << bits));
      frame_unload(&f);
    }
  }
  for (bool always_32bit : {true, false}) {
    Surface* s = SURFACE_IMPORT_BMP(path, always_32bit);
    if (!s) continue;
    check(s->width == ih.biWidth && s->height == ih.biHeight);
    check((s->format == SF_8bit) == (bits <= 8 && !always_32bit));
    gfx_surfaceDestroy(&s);
  }
  return 0;
}
