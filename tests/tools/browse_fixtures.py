#!/usr/bin/env python3
"""Files for the file browser's tests, written from the layouts alone with
the project's own writers:

  browse_fixtures.py reld OUT ROOT     a RELOAD document whose root node has
                                       that name ("" for none) and one child
  browse_fixtures.py tilemap OUT W H LAYERS
                                       a tile map file of that size"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "storage"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "gamedata"))
import reld  # noqa: E402
from testgame.maps import tilemap_file  # noqa: E402


def main(argv):
    if len(argv) == 3 and argv[0] == "reld":
        root = reld.Node(argv[2].encode("latin-1"), "int", 1, [reld.Node(b"child", "string", b"text", [])])
        data = reld.write_document(root, False, [-1, 0])
    elif len(argv) == 5 and argv[0] == "tilemap":
        w, h, layers = (int(a) for a in argv[2:])
        data = tilemap_file(w, h, [bytes(w * h)] * layers)
    else:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
