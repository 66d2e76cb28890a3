#!/usr/bin/env python3
"""Writes a tree of 200 000 empty files in 20 000 leaf folders (20 x 10 x 100),
ten files a folder; one file in a hundred has a junk name, spread over the 23
patterns, some in upper case. A few dot-folders hold junk that must be skipped."""
import os
import sys

root = sys.argv[1]
junk = ["x{n}.tmp", "x{n}.GID", "x{n}.old", "x{n}.ab$", "x{n}.~ab", "x{n}.bak", "chklist.{n}", "chk.{n}",
        "x{n}.ftg", "x{n}.FTS", "~x{n}.doc", "x{n}._mp", "x{n}.syd", "x{n}.wbk", "x{n}.xlx", "x{n}.cdr_",
        "x{n}.#Res", "x{n}.$$$", "x{n}.@@@", "x{n}.---", "mscreate.dir", "0{n7}.nch", "~hh"]
plain = ["doc{n}.txt", "img{n}.png", "lib{n}.so", "data{n}.csv", "note{n}.md", "tmp{n}.dat", "chk{n}.log",
         "x{n}.chk", "x{n}.xlk", "x{n}.ab~"]
n = 0
for a in range(20):
    for b in range(10):
        for c in range(100):
            d = os.path.join(root, f"a{a:02d}", f"b{b}", f"c{c:02d}")
            os.makedirs(d)
            for i in range(10):
                if n % 100 == 37:
                    name = junk[(n // 100) % len(junk)]
                else:
                    name = plain[i]
                name = name.format(n=n, n7=f"{n % 10**7:07d}")
                os.close(os.open(os.path.join(d, name), os.O_CREAT | os.O_WRONLY, 0o644))
                n += 1
    hidden = os.path.join(root, f"a{a:02d}", ".cache")
    os.makedirs(hidden)
    os.close(os.open(os.path.join(hidden, "skipped.tmp"), os.O_CREAT | os.O_WRONLY, 0o644))
print(n)
