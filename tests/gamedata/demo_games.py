#!/usr/bin/env python3
"""Writes a folder of games for the file browser to list:

  alpha.rpg      the test game as built by default, archived, named "Demo Quest 10"
  beta.rpgdir    the same game unpacked, named "Demo Quest 2"
  notes/readme.txt   a plain text
  old.tmp/, keep.saves/, .hidden/   empty folders the browser hides or shows

Usage: demo_games.py OUT_DIR   (made when missing; the names above are
written anew, anything else in it is left alone)"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from testgame.cli import main as build_game  # noqa: E402

README = "Notes on the demo games.\nalpha.rpg is an archive, beta.rpgdir a folder of lumps.\n"


def write(out):
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        alpha = os.path.join(out, "alpha.rpg")
        # The archive gets its name only once it is whole.
        status = build_game(["build", os.path.join(tmp, "alpha.rpgdir"), alpha + ".part", "--name", "Demo Quest 10"])
        if status:
            return status
        os.replace(alpha + ".part", alpha)
        beta = os.path.join(out, "beta.rpgdir")
        shutil.rmtree(beta, ignore_errors=True)
        status = build_game(["build", os.path.join(tmp, "beta.rpgdir"), "--name", "Demo Quest 2"])
        if status:
            return status
        shutil.move(os.path.join(tmp, "beta.rpgdir"), beta)
    for folder in ["notes", "old.tmp", "keep.saves", ".hidden"]:
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    with open(os.path.join(out, "notes", "readme.txt"), "w") as f:
        f.write(README)
    return 0


def main(argv):
    if len(argv) != 1:
        sys.stderr.write(__doc__)
        return 2
    return write(argv[0])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
