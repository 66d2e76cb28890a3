#!/usr/bin/env python3
"""Prints the wall-clock milliseconds at which the first sound (a sample
louder than a whisper) reaches the null sink's monitor, then exits.

    first_sample.py READY_FILE [LIMIT_SECONDS]

Touches READY_FILE once it listens, so the caller starts the player after."""
import array
import subprocess
import sys
import time

ready, limit = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
rec = subprocess.Popen(["parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                        "--latency-msec=5", "-d", "nullsink.monitor"], stdout=subprocess.PIPE)
first = rec.stdout.read(4)  # the monitor sends silence as soon as it is connected
open(ready, "w").close()
deadline = time.time() + limit
while time.time() < deadline:
    chunk = rec.stdout.read(441 * 4)
    if not chunk:
        break
    samples = array.array("h", chunk[: len(chunk) // 2 * 2])
    if any(abs(s) > 64 for s in samples):
        print(int(time.time() * 1000), flush=True)
        break
rec.kill()
