#!/usr/bin/env python3
"""Writes pictures past the largest size the player imports into the folder
given as the argument, each file a few kilobytes at most (all-zero rows
compress to almost nothing), and a few at the largest size allowed. Made
from the PNG and BMP layouts alone."""
import struct
import sys
import zlib

def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))


def png(name, w, h, depth, colortype):
    channels = {0: 1, 2: 3, 3: 1}[colortype]
    row = b'\0' * (1 + (w * depth * channels + 7) // 8)
    z = zlib.compressobj(9)
    idat = b''.join(z.compress(row) for _ in range(h)) + z.flush()
    plte = chunk(b'PLTE', b'\0\0\0\xff\xff\xff') if colortype == 3 else b''
    head = chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, colortype, 0, 0, 0))
    data = b'\x89PNG\r\n\x1a\n' + head + plte + chunk(b'IDAT', idat) + chunk(b'IEND', b'')
    open(folder + '/' + name, 'wb').write(data)


def bmp(name, bits, w, h):
    pixels = b'\0' * (((w * bits + 31) // 32) * 4 * h)
    pal = b'\0' * (4 << bits) if bits <= 8 else b''
    off = 54 + len(pal)
    info = struct.pack('<IiiHhIIiiII', 40, w, h, 1, bits, 0, len(pixels), 2834, 2834, 0, 0)
    head = struct.pack('<HIHHI', 19778, off + len(pixels), 0, 0, off)
    open(folder + '/' + name, 'wb').write(head + info + pal + pixels)


folder = sys.argv[1]
png('grey16000.png', 16000, 16000, 1, 0)
png('pal16000.png', 16000, 16000, 1, 3)
png('tall.png', 1, 4097, 8, 2)
png('edge.png', 4096, 4096, 1, 0)
bmp('wide8.bmp', 8, 4097, 1)
bmp('tall24.bmp', 24, 1, 4097)
bmp('edge8.bmp', 8, 4096, 3)
