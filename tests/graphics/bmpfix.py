#!/usr/bin/env python3
"""Writes hand-built Windows bitmaps into the folder given as the argument,
straight from the file layout (14-byte file header, then the info header of
the size each file needs), for the forms ImageMagick does not write:
RLE4 with moves, 52- and 56-byte headers, 16 and 12 bits, top-down rows,
and broken headers. Also a few PNG files with chosen palettes."""
import os
import struct
import sys
import zlib


def bmp(bits, w, h, pixels, palette=(), header=40, compression=0, masks=(), clr_used=0, height=None):
    info = struct.pack('<IiiHhIIiiII', header, w, h if height is None else height, 1, bits, compression,
                       len(pixels), 2834, 2834, clr_used, 0)
    info += b''.join(struct.pack('<I', m) for m in masks)
    info = info.ljust(header, b'\0')[:header]
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    off = 14 + header + len(pal)
    return struct.pack('<HIHHI', 19778, off + len(pixels), 0, 0, off) + info + pal + pixels


def rows(data_rows, bits, w):
    """Bottom row first, each padded to 4 bytes; data_rows top first."""
    out = b''
    for r in reversed(data_rows):
        if bits == 4:
            r = list(r) + [0] * (len(r) % 2)
            b = bytes(r[i] << 4 | r[i + 1] for i in range(0, len(r), 2))
        else:
            b = bytes(r)
        out += b.ljust((w * bits + 31) // 32 * 4, b'\0')
    return out


GREYS = [(i * 16, i * 16, i * 16) for i in range(16)]


def png(w, h, colortype, raw_rows, plte=None, trns=None):
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, colortype, 0, 0, 0))
    if plte:
        out += chunk(b'PLTE', b''.join(bytes(c) for c in plte))
    if trns:
        out += chunk(b'tRNS', bytes(trns))
    out += chunk(b'IDAT', zlib.compress(b''.join(b'\0' + bytes(r) for r in raw_rows)))
    return out + chunk(b'IEND', b'')


def main(folder):
    files = {}
    # RLE4: a run, an absolute run of 3 (two bytes + padding), a move of
    # (2, 1), a run, end of line, a run, end of bitmap. 8 by 3 pixels.
    rle4 = bytes([4, 0x12, 0, 3, 0x34, 0x50, 0, 2, 2, 1, 2, 0x66, 0, 0, 3, 0x77, 0, 1])
    files['rle4.bmp'] = bmp(4, 8, 3, rle4, GREYS, compression=2)
    # RLE8: two pixels, a move of (1, 1), one pixel, end of bitmap. 4 by 3.
    rle8 = bytes([2, 5, 0, 2, 1, 1, 1, 9, 0, 1])
    files['rle8move.bmp'] = bmp(8, 4, 3, rle8, GREYS, compression=1)
    # 32-bit bit fields, 2 by 1: words 0xAARRGGBB by the masks below.
    px32 = struct.pack('<II', 0x80102030, 0x40A0B0C0)
    files['bf52.bmp'] = bmp(32, 2, 1, px32, header=52, compression=3, masks=(0xFF0000, 0xFF00, 0xFF))
    files['bf56.bmp'] = bmp(32, 2, 1, px32, header=56, compression=3,
                            masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000))
    files['bf40.bmp'] = bmp(32, 2, 1, px32, header=40, compression=3)
    files['bgr52.bmp'] = bmp(32, 2, 1, px32, header=52, compression=3, masks=(0xFF, 0xFF00, 0xFF0000))
    files['bad_masks.bmp'] = bmp(32, 2, 1, px32, header=56, compression=3,
                                 masks=(0xF800, 0x7E0, 0x1F, 0))
    files['b16.bmp'] = bmp(16, 2, 1, b'\0' * 4)
    files['b12.bmp'] = bmp(12, 2, 1, b'\0' * 4)
    files['topdown.bmp'] = bmp(8, 2, 2, rows([[1, 2], [3, 4]], 8, 2), GREYS, height=-2)
    files['core20.bmp'] = bmp(8, 2, 1, b'\0' * 4, header=20)
    files['rle_on_24.bmp'] = bmp(24, 2, 1, b'\0' * 8, compression=1)
    files['comp5.bmp'] = bmp(8, 2, 1, b'\0' * 4, GREYS, compression=5)
    files['notbmp.bmp'] = b'PK\3\4' + b'\0' * 60
    # 4 bits with biClrUsed 3: sixteen palette entries are still read.
    files['clr3.bmp'] = bmp(4, 4, 1, rows([[0, 5, 10, 15]], 4, 4), GREYS, clr_used=3)
    # 320 by 200 at 8 bits.
    files['big8.bmp'] = bmp(8, 320, 200, bytes(320 * 200), GREYS)
    # A 24-bit file cut short inside its second row (rows are 8 bytes).
    full = bmp(24, 2, 2, rows([[1, 2, 3, 4, 5, 6], [7, 8, 9, 10, 11, 12]], 8, 6))
    files['short24.bmp'] = full[:-5]
    # A header that claims 60000 by 60000 pixels with no data behind it.
    files['huge.bmp'] = bmp(8, 60000, 60000, b'\0' * 4, GREYS)
    files['hugerle.bmp'] = bmp(8, 60000, 60000, bytes([0, 1]), GREYS, compression=1)
    # Row length times height beyond 64 bits.
    files['overflow.bmp'] = bmp(24, 0x7FFFFFFF, 0x7FFFFFFF, bytes(8))

    # Paletted PNG, 3 by 1: indices 0, 1, 2 of a palette whose entry 0 is
    # a dark colour that is not black.
    files['pal.png'] = png(3, 1, 3, [[0, 1, 2]], plte=[(10, 20, 30), (200, 0, 0), (0, 0, 0)],
                           trns=[255, 128])
    # RGB PNG, 2 by 1: black and a colour.
    files['rgb.png'] = png(2, 1, 2, [[0, 0, 0, 250, 100, 50]])
    files['wide.png'] = png(5000, 100, 6, [[0] * 20000] * 100)
    good = png(4, 4, 2, [[9] * 12] * 4)
    files['badcrc.png'] = good[:45] + bytes([good[45] ^ 0xFF]) + good[46:]
    files['cut.png'] = good[:60]

    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
