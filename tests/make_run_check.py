#!/usr/bin/env python3
"""Checks the Makefile's `run` and the test game's rule: without a display
`make run` says so in one line and fails before anything is installed or
built, and build/demo/demo.rpg counts as stale once anything it is made
from is newer. Every make here writes into a temporary BUILD folder only.

Run by ctest; standard library only, plus make."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINE = "make run needs a display (DISPLAY or WAYLAND_DISPLAY is not set)\n"


def make(build, *args, env=None):
    return subprocess.run(["make", "--no-print-directory", "-C", SOURCE, "BUILD=" + build] + list(args),
                          capture_output=True, text=True, env=env, check=False)


class MakeRun(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.build = os.path.join(tmp.name, "build")

    def test_without_a_display_one_line_and_nothing_built(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for extra in [[], ["GAME=elsewhere.rpg"]]:
            with self.subTest(extra=extra):
                r = make(self.build, "run", *extra, env=env)
                self.assertNotEqual(r.returncode, 0)
                self.assertEqual(r.stdout, LINE)
                self.assertFalse(os.path.exists(self.build), "something was built")

    def test_the_demo_is_written_when_missing_or_older_than_its_sources(self):
        demo = os.path.join(self.build, "demo", "demo.rpg")
        self.assertEqual(make(self.build, "-q", demo).returncode, 1, "a missing demo is up to date")
        r = make(self.build, demo)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.isfile(demo))
        self.assertFalse(os.path.exists(demo + ".part"))
        self.assertTrue(os.path.isfile(os.path.join(self.build, "demo", "demo.rpgdir", "archinym.lmp")))
        self.assertEqual(make(self.build, "-q", demo).returncode, 0, "a fresh demo is stale")
        for source in ["tests/gamedata/testgame.py", "tests/gamedata/testgame/scripts.py",
                       "tests/gamedata/testgame/newgame.qs", "tests/gamedata/testgame/mapauto.qs",
                       "tests/gamedata/testgame/menuscript.qs", "tests/gamedata/testgame/npcmap.qs",
                       "tests/gamedata/testgame/npcmap.py",
                       "tests/script/qsasm.py", "tests/storage/lumps.py"]:
            with self.subTest(source=source):
                # The demo made just before the source was last changed.
                when = os.path.getmtime(os.path.join(SOURCE, source)) - 1
                os.utime(demo, (when, when))
                self.assertEqual(make(self.build, "-q", demo).returncode, 1)


if __name__ == "__main__":
    unittest.main(verbosity=1)
