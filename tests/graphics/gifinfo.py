#!/usr/bin/env python3
"""Reads a GIF89a file's block structure from the file layout alone and
prints it as JSON: screen size, global table, and per image its control
byte, delay, descriptor, local table and LZW minimum code size, and whether
a NETSCAPE2.0 extension is present, one fact a line. Each image's LZW data is decoded;
the distinct indices of a frame with at most four are printed, and with a
second argument every frame's indices are written to that prefix + its
number."""
import struct
import sys


def table(data, pos, packed):
    if not packed & 0x80:
        return None, pos
    n = 2 << (packed & 7)
    entries = [list(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
    return entries, pos + 3 * n


def lzw_decode(data, mincode, count):
    clear, end = 1 << mincode, (1 << mincode) + 1
    size, bits, nbits, pos = mincode + 1, 0, 0, 0
    table = [[i] for i in range(clear)] + [None, None]
    prev, out = None, []
    while True:
        while nbits < size:
            bits |= data[pos] << nbits
            pos += 1
            nbits += 8
        code = bits & ((1 << size) - 1)
        bits >>= size
        nbits -= size
        if code == clear:
            size, table, prev = mincode + 1, table[:end + 1], None
            continue
        if code == end:
            break
        if prev is None:
            entry = table[code]
        elif code < len(table):
            entry = table[code]
            table.append(prev + entry[:1])
        else:
            assert code == len(table), 'bad code %d' % code
            entry = prev + prev[:1]
            table.append(entry)
        out.extend(entry)
        prev = entry
        if len(table) == (1 << size) and size < 12:
            size += 1
    assert len(out) == count, 'decoded %d of %d' % (len(out), count)
    return bytes(out)


def main(path, dump=None):
    data = open(path, 'rb').read()
    assert data[:6] == b'GIF89a', 'signature'
    w, h, packed, bg, aspect = struct.unpack_from('<HHBBB', data, 6)
    glob, pos = table(data, 13, packed)
    out = {'width': w, 'height': h, 'packed': packed, 'global': glob, 'netscape': False,
           'frames': [], 'trailer': False}
    gce = None
    while pos < len(data):
        b = data[pos]
        if b == 0x3B:
            out['trailer'] = pos == len(data) - 1
            break
        if b == 0x21:
            label = data[pos + 1]
            pos += 2
            blocks = []
            while data[pos]:
                blocks.append(data[pos + 1:pos + 1 + data[pos]])
                pos += 1 + data[pos]
            pos += 1
            if label == 0xF9:
                gce = {'control': blocks[0][0], 'delay': struct.unpack_from('<H', blocks[0], 1)[0],
                       'transparent': blocks[0][3]}
            elif label == 0xFF and blocks[0] == b'NETSCAPE2.0':
                out['netscape'] = True
            continue
        assert b == 0x2C, 'block 0x%02x at %d' % (b, pos)
        left, top, fw, fh, fpacked = struct.unpack_from('<HHHHB', data, pos + 1)
        local, pos = table(data, pos + 10, fpacked)
        mincode = data[pos]
        pos += 1
        lzw = b''
        while data[pos]:
            lzw += data[pos + 1:pos + 1 + data[pos]]
            pos += 1 + data[pos]
        pos += 1
        indices = lzw_decode(lzw, mincode, fw * fh)
        if dump:
            open('%s%d' % (dump, len(out['frames'])), 'wb').write(indices)
        out['frames'].append({'gce': gce, 'left': left, 'top': top, 'width': fw, 'height': fh,
                              'local': local, 'mincode': mincode,
                              'indices': sorted(set(indices))})
        gce = None
    print('screen %d %d' % (w, h))
    print('global %s' % (len(glob) if glob else 'none'))
    if glob:
        print('global0 %d %d %d' % tuple(glob[0]))
    print('netscape %s' % ('yes' if out['netscape'] else 'no'))
    for f in out['frames']:
        g = f['gce']
        print('frame control %s delay %s size %dx%d at %d,%d local %s mincode %d' % (
            g['control'] if g else '-', g['delay'] if g else '-', f['width'], f['height'], f['left'], f['top'],
            len(f['local']) if f['local'] else 'none', f['mincode']))
        if len(f['indices']) <= 4:
            print('indices %s' % ' '.join(str(i) for i in f['indices']))
    print('trailer %s' % ('yes' if out['trailer'] else 'no'))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
