#!/usr/bin/env python3
"""An independent reader and writer of RELD documents, for checking ours.

RELD layout (all little-endian):
  0  "RELD"   4  version byte 1   5  int32 header size 13
  9  int32 offset of the name table   13  the root node
  node: int32 size of what follows (children included), varint name index,
        type byte (0 null, 1/2/3/4 int8/16/32/64, 5 double, 6 string:
        varint length + bytes), varint child count, the children
  name table: varint N, then N names (varint length + bytes), indices 1..N;
        index 0 is the empty name and is not stored
  varint: first byte bit 7 more, bit 6 negative (the complement is stored),
        6 low bits; then 7 bits a byte, lowest group first

Usage:
  reld.py dump FILE              one line per node: depth, name in hex, value
  reld.py rewrite IN OUT [--wide] [--misstate N D]
                                 read IN, write it anew as OUT (--wide:
                                 every integer in 8 bytes, and an unused name;
                                 --misstate: the size field of the N-th node
                                 in file order, the root being 0, says D bytes
                                 more than the node holds)
"""
import struct
import sys


class Node:
    def __init__(self, name, kind, value, children):
        self.name, self.kind, self.value, self.children = name, kind, value, children


def read_varint(data, pos):
    b = data[pos]
    pos += 1
    negative = b & 0x40
    value = b & 0x3F
    shift = 6
    while b & 0x80:
        b = data[pos]
        pos += 1
        value |= (b & 0x7F) << shift
        shift += 7
    return (~value if negative else value), pos


def read_node(data, pos, names):
    (size,) = struct.unpack_from("<i", data, pos)
    pos += 4
    start = pos
    index, pos = read_varint(data, pos)
    kind = data[pos]
    pos += 1
    if kind == 0:
        value = None
    elif kind in (1, 2, 3, 4):
        fmt = {1: "<b", 2: "<h", 3: "<i", 4: "<q"}[kind]
        (value,) = struct.unpack_from(fmt, data, pos)
        pos += struct.calcsize(fmt)
    elif kind == 5:
        (value,) = struct.unpack_from("<d", data, pos)
        pos += 8
    elif kind == 6:
        length, pos = read_varint(data, pos)
        value = bytes(data[pos:pos + length])
        if len(value) != length:
            raise ValueError("string cut short")
        pos += length
    else:
        raise ValueError("bad type %d" % kind)
    count, pos = read_varint(data, pos)
    children = []
    for _ in range(count):
        child, pos = read_node(data, pos, names)
        children.append(child)
    if pos - start != size:
        raise ValueError("node size %d, read %d" % (size, pos - start))
    category = {0: "null", 5: "float", 6: "string"}.get(kind, "int")
    return Node(names[index], category, value, children), pos


def read_document(data):
    if data[:4] != b"RELD" or data[4] != 1:
        raise ValueError("not a RELD version 1 file")
    header, table = struct.unpack_from("<ii", data, 5)
    if header != 13:
        raise ValueError("header size %d" % header)
    count, pos = read_varint(data, table)
    names = [b""]
    for _ in range(count):
        length, pos = read_varint(data, pos)
        names.append(bytes(data[pos:pos + length]))
        pos += length
    root, _ = read_node(data, 13, names)
    return root


def write_varint(value):
    first = 0
    if value < 0:
        value = ~value
        first = 0x40
    out = bytearray()
    pending = first | (value & 0x3F)
    value >>= 6
    while value:
        out.append(pending | 0x80)
        pending = value & 0x7F
        value >>= 7
    out.append(pending)
    return bytes(out)


def encode_node(node, index_of, wide, misstate):
    """The node's bytes, its size computed before it is written.

    misstate is [nodes before the one to misstate, bytes to add to its size]."""
    wrong = misstate[1] if misstate[0] == 0 else 0
    misstate[0] -= 1
    body = bytearray(write_varint(index_of[node.name]))
    if node.kind == "null":
        body.append(0)
    elif node.kind == "int":
        v = node.value
        if wide:
            body += b"\x04" + struct.pack("<q", v)
        elif -128 <= v <= 127:
            body += b"\x01" + struct.pack("<b", v)
        elif -32768 <= v <= 32767:
            body += b"\x02" + struct.pack("<h", v)
        elif -2**31 <= v < 2**31:
            body += b"\x03" + struct.pack("<i", v)
        else:
            body += b"\x04" + struct.pack("<q", v)
    elif node.kind == "float":
        body += b"\x05" + struct.pack("<d", node.value)
    else:
        body += b"\x06" + write_varint(len(node.value)) + node.value
    body += write_varint(len(node.children))
    for child in node.children:
        body += encode_node(child, index_of, wide, misstate)
    return struct.pack("<i", len(body) + wrong) + bytes(body)


def write_document(root, wide, misstate):
    # Names numbered in the order of a depth-first walk, the last one first:
    # deliberately not the order our writer uses.
    order = []

    def collect(n):
        for c in n.children:
            collect(c)
        if n.name and n.name not in order:
            order.append(n.name)

    collect(root)
    order.reverse()
    if wide:
        order.insert(0, b"never used by a node")
    index_of = {b"": 0}
    for i, name in enumerate(order):
        index_of[name] = i + 1
    nodes = encode_node(root, index_of, wide, list(misstate))
    table = bytearray(write_varint(len(order)))
    for name in order:
        table += write_varint(len(name)) + name
    header = b"RELD" + b"\x01" + struct.pack("<ii", 13, 13 + len(nodes))
    return header + nodes + bytes(table)


def dump(node, depth=0, out=None):
    if node.kind == "null":
        value = "null"
    elif node.kind == "int":
        value = "int %d" % node.value
    elif node.kind == "float":
        value = "float %016x" % struct.unpack("<Q", struct.pack("<d", node.value))[0]
    else:
        value = "string " + node.value.hex()
    out.append("%d %s %s" % (depth, node.name.hex(), value))
    for child in node.children:
        dump(child, depth + 1, out)
    return out


def main(argv):
    if len(argv) >= 3 and argv[1] == "dump":
        with open(argv[2], "rb") as f:
            root = read_document(f.read())
        sys.stdout.write("\n".join(dump(root, 0, [])) + "\n")
        return 0
    if len(argv) >= 4 and argv[1] == "rewrite":
        with open(argv[2], "rb") as f:
            root = read_document(f.read())
        options = argv[4:]
        misstate = [-1, 0]
        if "--misstate" in options:
            at = options.index("--misstate")
            misstate = [int(options[at + 1]), int(options[at + 2])]
        with open(argv[3], "wb") as f:
            f.write(write_document(root, "--wide" in options, misstate))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
