#!/usr/bin/python3
# Checks a MIDI file converted from a BAM song, reading it with mido, against
# the events the song's commands stand for, worked out here from the BAM
# command table: usage bam_midi.py song.bam song.mid; prints "ok" or what
# differs. Needs Debian's python3-mido.
import sys

import mido

STANDARD = {
    bytes.fromhex("21314F80F27252730000 06".replace(" ", "")): 0,
    bytes.fromhex("01014B83F29250760000 06".replace(" ", "")): 1,
    bytes.fromhex("1311C605F2F1F5F50100 00".replace(" ", "")): 2,
}
ALTERNATE = {
    bytes.fromhex("0201500EF1D250760000 06".replace(" ", "")): 1,
    bytes.fromhex("3201928BFFFF11130000 0A".replace(" ", "")): 5,
    bytes.fromhex("2821CF0BF8C0E5FF0000 00".replace(" ", "")): 16,
}


def program(patch):
    if patch in STANDARD:
        return STANDARD[patch]
    return ALTERNATE.get(patch, 0)


def expected(song):
    """(absolute tick, event) for every event the song plays."""
    assert song[:4] == b"CBMF"
    events = [(0, ("tempo", 500000))]
    now = 0
    last = [0] * 16
    labels = [4] + [None] * 15
    repeats = [None] * 16
    back = None
    i = 4
    while i < len(song):
        cmd, ch = song[i] >> 4, song[i] & 15
        i += 1
        if cmd >= 8:
            now += (song[i - 1] - 127) * 4
        elif cmd == 1:
            if i >= len(song):
                break
            last[ch] = song[i]
            events.append((now, ("note_on", ch, song[i], 96)))
            i += 1
        elif cmd == 2:
            events.append((now, ("note_off", ch, last[ch], 64)))
        elif cmd == 3:
            if i + 11 > len(song):
                break
            events.append((now, ("program", ch, program(song[i:i + 11]))))
            i += 11
        elif cmd == 5:
            if ch == 0:
                events.append((now, ("control", 0, 111, 127)))
            labels[ch] = i
        elif cmd == 6:
            if i >= len(song):
                break
            count = song[i]
            i += 1
            if labels[ch] is None:
                continue
            if count == 255:
                if back is None:
                    back, i = i, labels[ch]
            elif count == 254:
                break
            else:
                if repeats[ch] is None:
                    repeats[ch] = count
                if repeats[ch]:
                    repeats[ch] -= 1
                    i = labels[ch]
                else:
                    repeats[ch] = None
        elif cmd == 7 and back is not None:
            i, back = back, None
    events.append((now, ("end",)))
    return events


def long_deltas(path):
    """Offsets of delta times longer than the 4 bytes a MIDI file allows,
    walking the track by the event layouts (no running status is written)."""
    data = open(path, "rb").read()
    i = 22  # past the header chunk and the track's tag and length
    bad = []

    def quantity(i):
        start, value = i, 0
        while True:
            value = (value << 7) | (data[i] & 0x7F)
            i += 1
            if data[i - 1] < 0x80:
                return value, i, i - start

    while i < len(data):
        at = i
        _, i, size = quantity(i)
        if size > 4:
            bad.append(at)
        status = data[i]
        i += 1
        if status == 0xFF:
            i += 1
            length, i, _ = quantity(i)
            i += length
        elif status >> 4 == 0xC:
            i += 1
        else:
            i += 2
    return bad


def read(path):
    mid = mido.MidiFile(path)
    assert mid.type == 0 and len(mid.tracks) == 1, (mid.type, len(mid.tracks))
    assert mid.ticks_per_beat == 37, mid.ticks_per_beat
    now = 0
    events = []
    for msg in mid.tracks[0]:
        now += msg.time
        if msg.type == "set_tempo":
            events.append((now, ("tempo", msg.tempo)))
        elif msg.type == "note_on":
            events.append((now, ("note_on", msg.channel, msg.note, msg.velocity)))
        elif msg.type == "note_off":
            events.append((now, ("note_off", msg.channel, msg.note, msg.velocity)))
        elif msg.type == "program_change":
            events.append((now, ("program", msg.channel, msg.program)))
        elif msg.type == "control_change":
            events.append((now, ("control", msg.channel, msg.control, msg.value)))
        elif msg.type == "end_of_track":
            events.append((now, ("end",)))
        elif msg.type == "text" and msg.text == "":
            pass  # spends a wait too long for one delta time
        else:
            events.append((now, ("unexpected", str(msg))))
    return events


def main():
    with open(sys.argv[1], "rb") as f:
        want = expected(f.read())
    got = read(sys.argv[2])
    bad = long_deltas(sys.argv[2])
    if bad:
        print("delta times longer than 4 bytes at", bad)
    elif got == want:
        print("ok")
    else:
        print("want", want)
        print("got ", got)


main()
