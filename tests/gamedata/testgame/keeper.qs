# Map 0's party corner. keeper is the Keeper's script (on use): hero 4
# joins (into the reserve, the four active slots being full), hero 2 is
# locked in its slot, inventory slots 0-6 hold 3 herbs, nothing, the
# sword, a herb, the mail, the tome and the key, the heroes in slots 0
# and 3 lose 7 HP and the one in slot 1 holds 7 MP above its maximum.
#   64 getherostat (slot, stat, type)     66 addhero (hero)
#   71 lockhero (hero)                    83 setherostat (slot, stat, value, type)
#   441 setitemidinslot (slot, item)      443 setitemcountinslot (slot, count)
script 20 name keeper
code do(cmd(66, 4), cmd(71, 2),
        cmd(441, 0, 3), cmd(443, 0, 3), cmd(441, 1, -1), cmd(441, 2, 2), cmd(441, 3, 3),
        cmd(441, 4, 4), cmd(441, 5, 5), cmd(441, 6, 6),
        cmd(83, 0, 0, subtract(cmd(64, 0, 0, 1), 7), 0), cmd(83, 3, 0, subtract(cmd(64, 3, 0, 1), 7), 0),
        cmd(83, 1, 1, add(cmd(64, 1, 1, 1), 7), 0))
