#!/usr/bin/env python3
"""Writes a RELD document from an indented text tree, through
tests/storage/reld.py's writer, for the save readers' tests.

One node a line, two spaces of indent a level: its name, then its value:
nothing (null), an integer of any size, "f:" and a float ("f:nan" too), or
a string in double quotes (Python's escapes). The name '' is the empty
name.

Usage: savedoc.py write OUT < TREE
"""
import ast
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "storage"))
import reld  # noqa: E402


def value_of(text):
    if text is None:
        return "null", None
    if text.startswith('"'):
        return "string", ast.literal_eval(text).encode("latin-1")
    if text.startswith("f:"):
        return "float", float(text[2:])
    return "int", int(text)


def parse(lines):
    root = None
    stack = []  # (depth, node)
    for line in lines:
        if not line.strip():
            continue
        depth = (len(line) - len(line.lstrip(" "))) // 2
        parts = line.strip().split(None, 1)
        kind, value = value_of(parts[1] if len(parts) > 1 else None)
        name = b"" if parts[0] == "''" else parts[0].encode("latin-1")
        node = reld.Node(name, kind, value, [])
        while stack and stack[-1][0] >= depth:
            stack.pop()
        if stack:
            stack[-1][1].children.append(node)
        elif root is None:
            root = node
        else:
            raise ValueError("a second root: " + line)
        stack.append((depth, node))
    return root


def main(argv):
    if len(argv) != 3 or argv[1] != "write":
        sys.stderr.write(__doc__)
        return 2
    root = parse(sys.stdin.read().splitlines())
    with open(argv[2], "wb") as f:
        f.write(reld.write_document(root, False, [-1, 0]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
