#!/usr/bin/env python3
"""Builds the test game, or dumps one of its lumps: see testgame/cli.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from testgame.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
