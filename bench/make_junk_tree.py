#!/usr/bin/env python3
"""Writes a tree of empty files in leaf folders (TOPS x 10 x 100), ten files a
folder: by default 200 000 files in 20 000 folders, one file in a hundred with
a junk name, spread over the 23 patterns, some in upper case. A few
dot-folders hold junk that must be skipped. --big-folder N adds one folder of
N junk files in the middle of the walk; --tops and --junk-every change the
size and the share of junk."""
import argparse
import os

parser = argparse.ArgumentParser()
parser.add_argument("root")
parser.add_argument("--tops", type=int, default=20)
parser.add_argument("--junk-every", type=int, default=100)
parser.add_argument("--big-folder", type=int, default=0)
args = parser.parse_args()

junk = ["x{n}.tmp", "x{n}.GID", "x{n}.old", "x{n}.ab$", "x{n}.~ab", "x{n}.bak", "chklist.{n}", "chk.{n}",
        "x{n}.ftg", "x{n}.FTS", "~x{n}.doc", "x{n}._mp", "x{n}.syd", "x{n}.wbk", "x{n}.xlx", "x{n}.cdr_",
        "x{n}.#Res", "x{n}.$$$", "x{n}.@@@", "x{n}.---", "mscreate.dir", "0{n7}.nch", "~hh"]
plain = ["doc{n}.txt", "img{n}.png", "lib{n}.so", "data{n}.csv", "note{n}.md", "tmp{n}.dat", "chk{n}.log",
         "x{n}.chk", "x{n}.xlk", "x{n}.ab~"]


def touch(path):
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))


n = 0
for a in range(args.tops):
    for b in range(10):
        for c in range(100):
            d = os.path.join(args.root, f"a{a:02d}", f"b{b}", f"c{c:02d}")
            os.makedirs(d)
            for i in range(10):
                if n % args.junk_every == 37 % args.junk_every:
                    name = junk[(n // args.junk_every) % len(junk)]
                else:
                    name = plain[i]
                touch(os.path.join(d, name.format(n=n, n7=f"{n % 10**7:07d}")))
                n += 1
    hidden = os.path.join(args.root, f"a{a:02d}", ".cache")
    os.makedirs(hidden)
    touch(os.path.join(hidden, "skipped.tmp"))
if args.big_folder:
    big = os.path.join(args.root, f"a{args.tops // 2:02d}", "big")
    os.makedirs(big)
    for i in range(args.big_folder):
        touch(os.path.join(big, f"junk{i:07d}.tmp"))
    n += args.big_folder
print(n)
