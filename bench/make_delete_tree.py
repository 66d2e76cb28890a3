#!/usr/bin/env python3
"""Writes 50 000 small files named NNNNN.tmp in 500 folders of 100, with one
plain file per folder that must stay."""
import os
import sys

root = sys.argv[1]
n = 0
for a in range(500):
    d = os.path.join(root, f"f{a:03d}")
    os.makedirs(d)
    with open(os.path.join(d, "keep.txt"), "wb") as f:
        f.write(b"k")
    for i in range(100):
        fd = os.open(os.path.join(d, f"{n:05d}.tmp"), os.O_CREAT | os.O_WRONLY, 0o644)
        os.write(fd, b"junk")
        os.close(fd)
        n += 1
print(n)
