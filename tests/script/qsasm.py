#!/usr/bin/env python3
"""Script assembler: writes compiled scripts from a compact text form.

    qsasm.py build SOURCE OUT_FOLDER      one <id>.qsx (or .qsz) per script
    qsasm.py archive SOURCE ARCHIVE.qsp   the scripts and tables as a lump archive
    qsasm.py --dump FILE                  prints a .qsx/.qsz/.qsp back

Written from the layouts of the compiled file and of the node tree alone.

Source text, one statement a line ("#" starts a comment):

    script ID [ext qsz|qsx] [name NAME]   starts a script; later lines set its fields
    header H          header length in bytes (default 18); fields that do not
                      fit in H are left out, bytes past 18 are zero
    format F          0 writes 16-bit code words, 1..3 32-bit (default 3)
    variables N       arguments N     (absent from a header shorter than 6)
    parent ID         depth D         nonlocals N
    stringtable BYTES the string-table offset as written (default: after the
                      code, or 0 when the script has no string literals)
    code TREE         the node tree; may run over several lines
    words W W ...     the code as raw words instead of a tree
    bytes XX XX ...   the whole file as raw hexadecimal bytes
    trim N            drop N bytes from the end of the file

    plotscr VERSION   library version in the "qs" lump as written (default 4.0;
                      quote it to keep blanks: "3U ")
    command ID NAME   a commands.bin record (also an alias usable in trees)
    commandsversion V version word of commands.bin (default 0)
    commandsfile      write commands.bin even with no command line
    trigger NAME ID   the next lookup1.bin record (trigger 16384, 16385, ...)

Trees are prefix calls: flow constructs by name (do, return, if, then, else,
for, while, break, continue, exit, exitreturn, switch), math functions by
name (random, exponent, mod, divide, multiply, subtract, add, xor, or, and,
equal, !equal, <<, >>, <=, >=, setvar, inc, dec, not, &&, ||, ^^, abs,
sign, sqrt), cmd(ID, args...), call(SCRIPT, args...), node(KIND, ID, args...)
for any kind, flow(ID, args...). Leaves: a number; global(ID); local(SLOT);
nonlocal(FRAME, SLOT); variable references gref(ID), lref(SLOT),
nref(FRAME, SLOT) (numbers); "text" (a number: the literal's string-table
offset).
"""
import os
import struct
import subprocess
import sys
import tempfile

FLOW = {"do": 0, "return": 3, "if": 4, "then": 5, "else": 6, "for": 7, "while": 10,
        "break": 11, "continue": 12, "exit": 13, "exitreturn": 14, "switch": 15}
MATH = ["random", "exponent", "mod", "divide", "multiply", "subtract", "add", "xor", "or",
        "and", "equal", "!equal", "<<", ">>", "<=", ">=", "setvar", "inc", "dec", "not",
        "&&", "||", "^^", "abs", "sign", "sqrt"]
KIND_NAMES = ["noop", "number", "flow", "global", "local", "math", "command", "call", "nonlocal"]
COMMANDS = {"noop": 0, "wait": 1, "readglobal": 114, "writeglobal": 115, "runscriptbyid": 176,
            "callingscriptid": 568, "multdiv": 649, "scriptidfromtrigger": 691}
HERE = os.path.dirname(os.path.abspath(__file__))
LUMPS = os.path.join(HERE, "..", "storage", "lumps.py")


class Error(Exception):
    pass


# ---- the tree text ----

def tokens(text):
    i, out = 0, []
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
        elif c in "(),":
            out.append(c)
            i += 1
        elif c == '"':
            j, s = i + 1, bytearray()
            while j < len(text) and text[j] != '"':
                if text[j] == "\\" and j + 1 < len(text):
                    j += 1
                    s += {"n": b"\n", "t": b"\t"}.get(text[j], text[j].encode("latin-1"))
                else:
                    s += text[j].encode("latin-1")
                j += 1
            if j >= len(text):
                raise Error("unterminated string")
            out.append(("str", bytes(s)))
            i = j + 1
        else:
            j = i
            while j < len(text) and not text[j].isspace() and text[j] not in "(),\"":
                j += 1
            out.append(text[i:j])
            i = j
    return out


def parse(toks, pos=0):
    """(tree, next position); a tree is ("str", bytes), int, or (name, [args])."""
    t = toks[pos]
    if isinstance(t, tuple):
        return t, pos + 1
    if t in "(),":
        raise Error("unexpected " + t)
    pos += 1
    if pos < len(toks) and toks[pos] == "(":
        pos += 1
        args = []
        while toks[pos] != ")":
            a, pos = parse(toks, pos)
            args.append(a)
            if toks[pos] == ",":
                pos += 1
        return (t, args), pos + 1
    try:
        return int(t, 0), pos
    except ValueError:
        raise Error("not a number: " + t)


class Script:
    def __init__(self, sid):
        self.id, self.ext, self.name = sid, "qsx", None
        self.h, self.format, self.variables, self.arguments = 18, 3, 0, 0
        self.parent = self.depth = self.nonlocals = 0
        self.stringtable = None
        self.code = None
        self.words = None
        self.raw = None
        self.trim = 0


class Assembler:
    def __init__(self, aliases):
        self.aliases = aliases
        self.words = []
        self.strings = []  # words of the string table

    def literal(self, data):
        at = len(self.strings)
        self.strings.append(len(data))
        padded = data + b"\0" * (-len(data) % 4)
        for k in range(0, len(padded), 4):
            self.strings.append(struct.unpack("<i", padded[k:k + 4])[0])
        return at

    def leaf(self, value):
        if isinstance(value, tuple) and value[0] == "str":
            value = self.literal(value[1])
        return value

    def number(self, t):
        """The number a leaf or reference stands for, else None."""
        if isinstance(t, int) or (isinstance(t, tuple) and t[0] == "str"):
            return self.leaf(t)
        name, args = t
        if name == "gref":
            return self.number(args[0])
        if name == "lref":
            return ~self.number(args[0])
        if name == "nref":
            return ~(self.number(args[0]) * 256 + self.number(args[1]))
        return None

    def emit(self, t):
        at = len(self.words)
        n = self.number(t)
        if n is not None:
            self.words += [1, n, 0]
            return at
        name, args = t
        kind = None
        if name in FLOW:
            kind, nid = 2, FLOW[name]
        elif name in MATH:
            kind, nid = 5, MATH.index(name)
        elif name in ("global", "local"):
            self.words += [3 if name == "global" else 4, self.number(args[0]), 0]
            return at
        elif name == "nonlocal":
            self.words += [8, self.number(args[1]) + 256 * self.number(args[0]), 0]
            return at
        elif name in ("cmd", "call", "flow"):
            kind, nid = {"cmd": 6, "call": 7, "flow": 2}[name], self.number(args[0])
            args = args[1:]
        elif name == "node":
            kind, nid = self.number(args[0]), self.number(args[1])
            args = args[2:]
        elif name in self.aliases:
            kind, nid = 6, self.aliases[name]
        else:
            raise Error("unknown node " + name)
        self.words += [kind, nid, len(args)] + [0] * len(args)
        for i, a in enumerate(args):
            self.words[at + 3 + i] = self.emit(a)
        return at


def file_bytes(s, aliases):
    if s.raw is not None:
        data = bytes(s.raw)
        return data[:len(data) - s.trim] if s.trim else data
    asm = Assembler(aliases)
    if s.words is not None:
        words = list(s.words)
    elif s.code is not None:
        toks = tokens(s.code)
        tree, end = parse(toks)
        if end != len(toks):
            raise Error("text after the tree of script %d" % s.id)
        asm.emit(tree)
        words = asm.words
    else:
        words = []
    wsize = 2 if s.format <= 0 else 4
    table_index = len(words)
    words += asm.strings
    if s.stringtable is not None:
        table = s.stringtable
    else:
        table = s.h + wsize * table_index if asm.strings else 0
    head = bytearray(max(s.h, 18))
    struct.pack_into("<h", head, 0, s.h)
    struct.pack_into("<h", head, 2, s.variables)
    fields = [(6, 4, "<h", s.arguments), (8, 6, "<h", s.format), (14, 12, "<h", s.parent),
              (16, 14, "<h", s.depth), (18, 16, "<h", s.nonlocals)]
    for need, at, fmt, value in fields:
        if s.h >= need:
            struct.pack_into(fmt, head, at, value)
    if s.h >= 12:
        struct.pack_into("<i", head, 8, table)
    elif s.h == 10:
        struct.pack_into("<h", head, 8, table)
    head = head[:s.h] if s.h >= 2 else head[:2]
    if wsize == 2:
        code = b"".join(struct.pack("<H", w & 0xFFFF) for w in words)
    else:
        code = b"".join(struct.pack("<I", w & 0xFFFFFFFF) for w in words)
    data = bytes(head) + code
    return data[:len(data) - s.trim] if s.trim else data


def read_source(paths):
    """One source file, or several read as one text in their order (a path,
    or an open text file read to its end)."""
    scripts, commands, triggers = [], {}, []
    meta = {"plotscr": "4.0", "commandsversion": 0, "commandsfile": False}
    cur = None
    if isinstance(paths, str):
        paths = [paths]
    lines = []
    for path in paths:
        if hasattr(path, "read"):
            lines += path.read().split("\n")
            continue
        with open(path, encoding="latin-1") as f:
            lines += f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i].split("#")[0].strip() if '"' not in lines[i] else lines[i].strip()
        i += 1
        if not line:
            continue
        word, _, rest = line.partition(" ")
        rest = rest.strip()
        if word == "script":
            parts = rest.split()
            cur = Script(int(parts[0], 0))
            for k in range(1, len(parts) - 1, 2):
                if parts[k] == "ext":
                    cur.ext = parts[k + 1]
                elif parts[k] == "name":
                    cur.name = parts[k + 1]
            scripts.append(cur)
        elif cur is None and word in ("header", "format", "variables", "arguments", "parent", "depth",
                                      "nonlocals", "stringtable", "trim", "code", "words", "bytes"):
            raise Error(word + " before any script")
        elif word in ("header", "format", "variables", "arguments", "parent", "depth", "nonlocals",
                      "stringtable", "trim"):
            attr = {"header": "h"}.get(word, word)
            setattr(cur, attr, int(rest, 0))
        elif word == "code":
            text = rest
            while text.count("(") > text.count(")") and i < len(lines):
                text += " " + lines[i]
                i += 1
            cur.code = text
        elif word == "words":
            cur.words = [int(w, 0) for w in rest.split()]
        elif word == "bytes":
            cur.raw = [int(b, 16) for b in rest.split()]
        elif word == "plotscr":
            meta["plotscr"] = rest
        elif word == "command":
            cid, name = rest.split(None, 1)
            commands[int(cid, 0)] = name.encode("latin-1")
        elif word == "commandsversion":
            meta["commandsversion"] = int(rest, 0)
        elif word == "commandsfile":
            meta["commandsfile"] = True
        elif word == "trigger":
            name, sid = rest.rsplit(None, 1)
            triggers.append((name, int(sid, 0)))
        else:
            raise Error("unknown statement " + word)
    return scripts, commands, triggers, meta


def commands_bin(commands, version):
    count = max(commands) + 1 if commands else 0
    table = 6
    out = bytearray(struct.pack("<hhh", table, version, count))
    out += bytes(2 * count)
    for cid in sorted(commands):
        name = commands[cid]
        struct.pack_into("<h", out, table + 2 * cid, len(out))
        out += struct.pack("<hh", 0, len(name)) + name + b"\0" * (len(name) % 2)
    return bytes(out)


def name_record(sid, name):
    name = name.encode("latin-1")[:36]
    rec = struct.pack("<hh", sid, len(name)) + name
    return rec + bytes(40 - len(rec))


def outputs(path):
    scripts, commands, triggers, meta = read_source(path)
    aliases = dict(COMMANDS)
    for cid, name in commands.items():
        aliases[name.decode("latin-1")] = cid
    files = {}
    for s in scripts:
        files["%d.%s" % (s.id, s.ext)] = file_bytes(s, aliases)
    tables = {}
    if commands or meta["commandsfile"]:
        tables["commands.bin"] = commands_bin(commands, meta["commandsversion"])
    named = [s for s in scripts if s.name]
    if named:
        tables["plotscr.lst"] = b"".join(name_record(s.id, s.name) for s in named)
    if triggers:
        tables["lookup1.bin"] = b"".join(name_record(sid, name) for name, sid in triggers)
    qs = ("QuillSpindle\nqsasm\n1\n%s\n3\n726\n" % meta["plotscr"]).encode("latin-1")
    return files, tables, qs


def build(source, folder):
    files, tables, _ = outputs(source)
    os.makedirs(folder, exist_ok=True)
    for name, data in list(files.items()) + list(tables.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def archive_lumps(source):
    """The lumps of the archive of a source, in archive order: (name, bytes)."""
    files, tables, qs = outputs(source)
    return [("qs", qs)] + list(files.items()) + list(tables.items())


def archive(source, target):
    with tempfile.TemporaryDirectory() as tmp:
        args = []
        for name, data in archive_lumps(source):
            p = os.path.join(tmp, name)
            with open(p, "wb") as f:
                f.write(data)
            args += [name, p]
        subprocess.run([sys.executable, LUMPS, target] + args, check=True)


# ---- dump ----

def header_of(data):
    def i16(at):
        return struct.unpack_from("<h", data, at)[0] if at + 2 <= len(data) else 0
    h = i16(0)
    f = {"header": h, "variables": i16(2)}
    f["arguments"] = i16(4) if h >= 6 else "absent"
    f["format"] = i16(6) if h >= 8 else 0
    if h >= 12:
        f["stringtable"] = struct.unpack_from("<i", data, 8)[0] if len(data) >= 12 else 0
        f["parent"] = i16(12) if h >= 14 else 0
        f["depth"] = i16(14) if h >= 16 else 0
        f["nonlocals"] = i16(16) if h >= 18 else 0
    elif h == 10:
        f["stringtable"] = i16(8)
    return f


def node_text(words, at, depth=0, seen=None):
    seen = seen or set()
    if at < 0 or at + 3 > len(words):
        return "<node at %d outside the code>" % at
    if depth > 200 or at in seen:
        return "<loop at %d>" % at
    kind, nid, argc = words[at:at + 3]
    if kind == 1:
        return str(nid)
    if kind == 3:
        return "global(%d)" % nid
    if kind == 4:
        return "local(%d)" % nid
    if kind == 8:
        return "nonlocal(%d, %d)" % (nid // 256, nid % 256)
    if kind == 2:
        name = next((k for k, v in FLOW.items() if v == nid), "flow(%d" % nid)
    elif kind == 5 and 0 <= nid < len(MATH):
        name = MATH[nid]
    elif kind == 6:
        name = "cmd(%d" % nid
    elif kind == 7:
        name = "call(%d" % nid
    else:
        name = "node(%d, %d" % (kind, nid)
    if argc < 0 or at + 3 + argc > len(words):
        return name + ("" if "(" in name else "(") + "<%d arguments past the code>)" % argc
    inner = [node_text(words, w, depth + 1, seen | {at}) for w in words[at + 3:at + 3 + argc]]
    if "(" in name:
        return name + "".join(", " + a for a in inner) + ")"
    return name + "(" + ", ".join(inner) + ")"


def dump_script(data, out):
    f = header_of(data)
    out.write(" ".join("%s %s" % kv for kv in f.items()) + "\n")
    h = f["header"]
    if h <= 3 or len(data) <= 9:
        out.write("(corrupt)\n")
        return
    wsize = 2 if f["format"] <= 0 else 4
    n = max(0, (len(data) - h) // wsize)
    fmt = "<h" if wsize == 2 else "<i"
    words = [struct.unpack_from(fmt, data, h + wsize * k)[0] for k in range(n)]
    out.write("words %s\n" % " ".join(map(str, words)))
    out.write("code %s\n" % node_text(words, 0))


def lumps_of(data):
    at, out = 0, []
    while at < len(data):
        end = data.index(b"\0", at)
        name = data[at:end].decode("latin-1")
        hi, lo = struct.unpack_from("<HH", data, end + 1)
        size = (hi << 16) | lo
        out.append((name, data[end + 5:end + 5 + size]))
        at = end + 5 + size
    return out


def dump(path, out=sys.stdout):
    dump_data(open(path, "rb").read(), path.lower().endswith(".qsp"), out)


def dump_data(data, archive, out):
    if archive:
        for name, body in lumps_of(data):
            out.write("lump %s (%d bytes)\n" % (name, len(body)))
            if name.lower().endswith((".qsx", ".qsz")):
                dump_script(body, out)
            elif name == "qs":
                out.write(body.decode("latin-1"))
    else:
        dump_script(data, out)


def main(argv):
    try:
        if len(argv) == 2 and argv[0] == "--dump":
            dump(argv[1])
        elif len(argv) == 3 and argv[0] == "build":
            build(argv[1], argv[2])
        elif len(argv) == 3 and argv[0] == "archive":
            archive(argv[1], argv[2])
        else:
            sys.stderr.write(__doc__)
            return 2
    except (Error, IndexError, ValueError) as e:
        sys.stderr.write("qsasm: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
