# Map 0's command corner. guide is the Guide's script (on use): the
# player's control held, the leader walked two tiles east and waited
# for, 3 herbs (item 3) got and counted into global 60, tile 7 on
# layer 0 and pass bits 15 written at (10, 3), the camera focused on
# that tile at 4 pixels a tick and waited for, save slot 2 written and
# the last save slot read into global 61, the control given back.
#   3 waitforhero (rank)                  6 suspendplayer
#   8 resumeplayer                        10 walkhero (rank, dir, tiles)
#   17 getitem (item, count)              41 focuscamera (x, y, speed)
#   42 waitforcamera                      82 inventory (item)
#   98 writemapblock (x, y, tile)         100 writepassblock (x, y, bits)
#   166 saveinslot (slot)                 167 lastsaveslot
script 11 name guide
code do(cmd(6), cmd(10, 0, 1, 2), cmd(3, 0), cmd(17, 3, 3), setvar(gref(60), cmd(82, 3)),
        cmd(98, 10, 3, 7), cmd(100, 10, 3, 15), cmd(41, 10, 3, 4), cmd(42),
        cmd(166, 2), setvar(gref(61), cmd(167)), cmd(8))
# One small script for each family of the world's commands, for runs
# that make one of them the new-game script (general word 41); each
# keeps what it reads in globals 70 on.
#   12 checktag (tag)                     13 settag (tag, value)
script 12 name controlrow
code do(cmd(13, 0, 1), cmd(13, 1, 0), setvar(gref(70), add(1, cmd(12, 1))))
script 13 name partyrow
code do(cmd(10, 0, 1, 2))
script 14 name itemsrow
code do(cmd(17, 3, 15), setvar(gref(70), cmd(82, 3)))
#   101 npcdirection (npc)                122 getnpcid (npc)
#   125 createnpc (id, x, y, dir)
script 15 name npcsrow
code do(setvar(gref(70), cmd(125, 0, 3, 4, -3)), setvar(gref(71), cmd(101, global(70))),
        setvar(gref(72), cmd(122, global(70))))
#   178 readgmap (word)                   179 writegmap (word, value)
script 16 name mapsrow
code do(cmd(179, 20, 5), setvar(gref(70), add(cmd(178, 20), 1)))
#   64 getherostat (slot, stat, type)     83 setherostat (slot, stat, value, type)
script 17 name heroesrow
code do(cmd(83, 0, 3, 50, 1), setvar(gref(70), cmd(64, 0, 3, 2)), setvar(gref(71), cmd(64, 0, 3, 1)))
#   40 pancamera (dir, tiles, step)
script 18 name camerarow
code do(cmd(40, 0, 5, 0), cmd(42), setvar(gref(70), 1))

# The names commands.bin gives every command the game's scripts use.
command 3 waitforhero
command 6 suspendplayer
command 8 resumeplayer
command 10 walkhero
command 11 showtextbox
command 12 checktag
command 13 settag
command 17 getitem
command 40 pancamera
command 41 focuscamera
command 42 waitforcamera
command 64 getherostat
command 66 addhero
command 71 lockhero
command 82 inventory
command 83 setherostat
command 97 readmapblock
command 98 writemapblock
command 99 readpassblock
command 100 writepassblock
command 101 npcdirection
command 115 writeglobal
command 122 getnpcid
command 125 createnpc
command 166 saveinslot
command 167 lastsaveslot
command 172 importglobals
command 173 exportglobals
command 178 readgmap
command 179 writegmap
command 220 positionstring
command 221 setstringbit
command 251 setstringfromtable
command 260 settimer
command 441 setitemidinslot
command 443 setitemcountinslot
command 566 scripterror
# For runs that look at the Guide's tile, as the load script (general
# word 57, one argument) or the each-step script (word 216, three): the
# tile and pass bits at (10, 3) into globals 62 and 63.
#   97 readmapblock (x, y)                99 readpassblock (x, y)
script 19 name readback
variables 3
arguments 3
code do(setvar(gref(62), cmd(97, 10, 3)), setvar(gref(63), cmd(99, 10, 3)))
