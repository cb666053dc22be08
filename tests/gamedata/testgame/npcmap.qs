# Map 2's scripts. Its autorun (map word 7) brings heroes 1-3 into the
# party and starts timer 0: count 3, a count every 10 ticks, then ring
# (script 6), no string, no flags. touched is the touch NPC's script
# (its argument, then the NPC's reference), mounted and dismounted the
# boat's on-mount and on-dismount.
#   13 settag (tag, value)                66 addhero (hero)
#   260 settimer (id, count, speed, trigger, string, flags)
script 4 name npcauto
code do(cmd(66, 1), cmd(66, 2), cmd(66, 3), cmd(260, 0, 3, 10, 6, -1, 0))
script 5 name touched
variables 2
arguments 2
code do(cmd(13, 20, 1), setvar(gref(31), local(0)), setvar(gref(32), local(1)))
# A timer passes its own index as its one argument.
script 6 name ring
variables 1
arguments 1
code do(setvar(gref(33), add(100, local(0))))
script 7 name mounted
code do(setvar(gref(40), add(global(40), 1)))
script 8 name dismounted
code do(setvar(gref(41), 1))
