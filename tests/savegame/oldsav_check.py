#!/usr/bin/env python3
"""The old save writer's layout table: each record's sections follow one
another without gap or overlap and fill exactly 15000 words, and a global
lands in the words its halves belong to."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oldsav  # noqa: E402


def main():
    for record in "AB":
        spans = sorted((first, count) for r, first, count in oldsav.SECTIONS.values() if r == record)
        at = 0
        for first, count in spans:
            assert first == at, "record %s: gap or overlap at word %d (section at %d)" % (record, at, first)
            at += count
        assert at == oldsav.RECORD_WORDS, "record %s ends at %d" % (record, at)
    s = oldsav.OldSave(2)
    s.global_(1, 1024, -65536)
    s.global_(1, 4095, 0x12345678)
    b = 60000 + 30000
    assert s.data[b + 2 * (5013 + 1024):][:2] == b"\0\0"
    assert s.data[b + 2 * (6513 + 1024):][:2] == b"\xff\xff"
    assert s.data[b + 2 * (7538 + 2 * 3070):][:4] == b"\x78\x56\x34\x12"
    print("ok")


main()
