# Map 0's autorun script (map word 7). On the first arrival (tag 6 off) it
# brings heroes 1-3 into the party, writes tile 7 on layer 0 at (3, 3) and
# pass bits 15 at (12, 3) and sets tag 6; on every later arrival it reads
# both back into globals 20 and 21. Tag 5, which picks map 0's door link,
# is set each time. Last it shows text box 2 (the builder's --quiet-autorun
# takes that statement, the last line, out).
#   11 showtextbox (box)
#   12 checktag (tag)                     13 settag (tag, value)
#   66 addhero (hero)                     97 readmapblock (x, y[, layer])
#   98 writemapblock (x, y, tile)         99 readpassblock (x, y)
#   100 writepassblock (x, y, bits)       115 writeglobal (global, value)
script 2 name mapauto
code do(if(cmd(12, -6),
           then(cmd(66, 1), cmd(66, 2), cmd(66, 3), cmd(98, 3, 3, 7), cmd(100, 12, 3, 15), cmd(13, 6, 1)),
           else(cmd(115, 20, cmd(97, 3, 3)), cmd(115, 21, cmd(99, 12, 3)))),
        cmd(13, 5, 1),
        cmd(11, 2))
