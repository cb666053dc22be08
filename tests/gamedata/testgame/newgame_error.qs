# A new-game script that fails at once, for runs that must stop at the
# first script error: 566 scripterror with -1, no message.
script 1 name newgame
code do(cmd(566, -1))
