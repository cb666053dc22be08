"""Byte forms every lump writer shares.

Words are signed 16-bit little-endian. A record is a list of word values;
text fields come in three forms: one character a word (a length word, then
one byte value per word), two characters a word (a length word, then two
characters a word, the first in the low byte) and raw NUL-padded bytes.
The dump form is 0xFD, the word 0x9999, a zero word, the data length in
bytes, then the words.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "storage"))
import reld  # noqa: E402  (tests/storage/reld.py, our independent RELOAD writer)


def words_to_bytes(words, size=None):
    """Packs word values; `size` in bytes cuts or zero-pads the result."""
    data = b"".join(struct.pack("<H", w & 0xFFFF) for w in words)
    if size is not None:
        data = data[:size] + bytes(max(0, size - len(data)))
    return data


def bytes_to_words(data):
    n = len(data) // 2
    return list(struct.unpack("<%dh" % n, data[:2 * n]))


def record(nwords):
    return [0] * nwords


def put_word_string(rec, index, text, max_length, skip=0):
    """One character a word: length at index, characters from index + skip + 1."""
    text = text[:max_length]
    rec[index] = len(text)
    for i, ch in enumerate(text.encode("latin-1")):
        rec[index + skip + 1 + i] = ch


def get_word_string(rec, index, max_length, skip=0):
    length = max(0, min(rec[index], max_length))
    chars = [rec[index + skip + 1 + i] for i in range(length)]
    return bytes(c for c in chars if 0 <= c <= 255).decode("latin-1")


def put_packed_string(rec, index, text, max_length):
    """Two characters a word: length at index, pairs from index + 1."""
    raw = text.encode("latin-1")[:max_length]
    rec[index] = len(raw)
    raw = raw + bytes(max_length + (max_length & 1) - len(raw))
    for j in range(len(raw) // 2):
        rec[index + 1 + j] = raw[2 * j] | (raw[2 * j + 1] << 8)


def get_packed_string(rec, index, max_length):
    length = max(0, min(rec[index], max_length))
    out = bytearray()
    for k in range(length):
        w = rec[index + 1 + k // 2] & 0xFFFF
        out.append(w & 0xFF if k % 2 == 0 else w >> 8)
    return out.decode("latin-1")


def put_float(rec, index, value):
    """A single-precision float in two words, low 16 bits first."""
    bits = struct.unpack("<I", struct.pack("<f", value))[0]
    rec[index] = bits & 0xFFFF
    rec[index + 1] = bits >> 16


def get_float(rec, index):
    bits = (rec[index] & 0xFFFF) | ((rec[index + 1] & 0xFFFF) << 16)
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def signed(value):
    value &= 0xFFFF
    return value - 0x10000 if value & 0x8000 else value


def dump_form(words, nbytes=None):
    data = words_to_bytes(words)
    if nbytes is None:
        nbytes = len(data)
    data = data[:nbytes] + bytes(max(0, nbytes - len(data)))
    return struct.pack("<BHHH", 0xFD, 0x9999, 0, nbytes) + data


def read_dump_form(data):
    mark, magic, zero, length = struct.unpack_from("<BHHH", data, 0)
    return (mark, magic, zero, length), bytes_to_words(data[7:7 + length])


def records(data, size):
    return [data[i:i + size] for i in range(0, len(data) - size + 1, size)] if size > 0 else []


def bits_of(word):
    return [b for b in range(16) if word & (1 << b)]


# RELOAD trees, built and printed through tests/storage/reld.py.

def node(name, value=None, *children):
    if isinstance(name, str):
        name = name.encode("latin-1")
    if value is None:
        kind = "null"
    elif isinstance(value, bool):
        kind, value = "int", int(value)
    elif isinstance(value, int):
        kind = "int"
    elif isinstance(value, float):
        kind = "float"
    else:
        kind = "string"
        if isinstance(value, str):
            value = value.encode("latin-1")
    return reld.Node(name, kind, value, list(children))


def document(root):
    return reld.write_document(root, False, [-1, 0])


def read_document(data):
    return reld.read_document(data)


def tree_lines(root, out, depth=0):
    """One line a node, indented by depth: name and value; long or binary
    strings are shown by their length."""
    if root.kind == "null":
        value = ""
    elif root.kind == "string":
        text = root.value
        if all(32 <= b < 127 for b in text) and len(text) < 80:
            value = " = %r" % text.decode("latin-1")
        elif len(text) <= 32:
            value = " = bytes %s" % text.hex()
        else:
            value = " = <%d bytes>" % len(text)
    else:
        value = " = %r" % root.value
    out.append("%s%s%s" % ("  " * depth, root.name.decode("latin-1"), value))
    for child in root.children:
        tree_lines(child, out, depth + 1)
    return out
