# Map 0's save corner and the game's load script (general word 57).
# scribe is the Scribe's script: it keeps global 7 (1234, from the
# new-game script) in save slot 1 alone, sets it to 5, reads the kept
# value back into global 31 and sets string 2 to SAVED. loaded gets the
# loaded slot as its first argument (-1 for the quick-save) and keeps
# 100 more in global 30.
#   115 writeglobal (global, value)       251 setstringfromtable (string, text)
#   172 importglobals (slot, first[, last])
#   173 exportglobals (slot, first, last)
script 9 name scribe
code do(cmd(173, 1, 7, 7), cmd(115, 7, 5), setvar(gref(31), cmd(172, 1, 7)), cmd(251, 2, "SAVED"))
script 10 name loaded
variables 1
arguments 1
code do(setvar(gref(30), add(100, local(0))))
