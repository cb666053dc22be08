#!/usr/bin/env python3
"""Checks the default-collection fixture writer against the collection
tables: the keyboard pages' key counts, the texts whose widths and heights
the tables give (the writer refuses a tree whose texts disagree), nodes in
order, and the dump's form.

Run by ctest; standard library only."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import default_collections as fixture  # noqa: E402


class Keyboard(unittest.TestCase):
    def test_pages_have_29_29_and_31_keys(self):
        counts = [len(line.split()) for line in fixture.page_keys().splitlines()]
        self.assertEqual(counts, [29, 29, 31])

    def test_each_row_has_its_cells(self):
        for rows, _ in fixture.KEYBOARD_PAGES:
            self.assertEqual([len(r) for r in rows], [10, 9, 9, 9])


class Tables(unittest.TestCase):
    def test_every_kind_builds_and_its_texts_agree_with_the_table(self):
        for kind in fixture.COLLECTIONS:
            fixture.build(fixture.COLLECTIONS[kind])

    def test_a_wrong_text_width_is_refused(self):
        rows = [("1", "Text", 0, "w 48, h 10", "", "${ITEM}")]
        with self.assertRaises(ValueError):
            fixture.build(rows)

    def test_nodes_out_of_order_are_refused(self):
        rows = [("1", "Container", 0, "", "", None), ("1.2", "Container", 0, "", "", None)]
        with self.assertRaises(ValueError):
            fixture.build(rows)

    def test_dump_lines(self):
        lines = fixture.dump_collection(2).splitlines()
        self.assertEqual(lines[0], "0  null")
        # The root: a filling Container with one child, the plank holder.
        self.assertIn("1 66696c6c int -1", lines)
        self.assertIn("3 6c6f6f6b7570 int -102008", lines)
        # Every text of the item plank is a plank menu selectable.
        self.assertEqual(sum(1 for l in lines if l == "5 6c6f6f6b7570 int -102014"), 3)


if __name__ == "__main__":
    unittest.main()
