# The script of menu 0's script item, whose extras 7, 8 and 9 come in as
# its three arguments: global 9 becomes 100a + 10b + c.
script 3 name menuscript
variables 3
arguments 3
code do(setvar(gref(9), add(add(multiply(local(0), 100), multiply(local(1), 10)), local(2))))
