# The demo's new-game script, named by general word 41: global 7 becomes
# 1234 and string 1 shows HELLO at (10, 10).
#   115 writeglobal (global, value)       251 setstringfromtable (string, text)
#   220 positionstring (string, x, y)     221 setstringbit (string, bit, value)
script 1 name newgame
code do(cmd(115, 7, 1234), cmd(251, 1, "HELLO"), cmd(220, 1, 10, 10), cmd(221, 1, 0, 1))
