"""The test-game builder: writes one small complete game from the lump
layouts alone, as a folder of lumps and as a lumped archive."""
