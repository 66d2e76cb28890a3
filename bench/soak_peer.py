#!/usr/bin/env python3
"""gst-play-1.0 given the soak's list: FILE_A FILE_B FILE_A ... COUNT long,
stepped to the next file a gap after each one starts, as the player is sent
the next open. Prints "open N rss_kB fds threads" every EVERY files, read a
gap after file N began, as the soak reads the player after open N.

    soak_peer.py COUNT EVERY GAP FILE_A FILE_B
"""
import os
import pty
import select
import sys
import time


def reading(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            fields[key] = value.split()[0] if value.split() else ""
    if "VmRSS" not in fields:
        sys.exit("gst-play-1.0 ended early")
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    return f"{fields['VmRSS']} {fds} {fields['Threads']}"


def main():
    count, every, gap = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    files = sys.argv[4:6]
    playlist = [files[i % 2] for i in range(count)]
    # Its keys work only on a terminal: it gets one of its own.
    pid, terminal = pty.fork()
    if pid == 0:
        os.execvp("gst-play-1.0", ["gst-play-1.0", *playlist])
    seen = b""
    started = 0
    print(f"open 0 {reading(pid)}", flush=True)
    deadline = time.monotonic() + 30
    while started < count:
        ready, _, _ = select.select([terminal], [], [], 0.5)
        if ready:
            try:
                seen += os.read(terminal, 65536)
            except OSError:
                sys.exit("gst-play-1.0 ended early")
        now = seen.count(b"Now playing ")
        if now > started:
            started = now
            deadline = time.monotonic() + 30
            time.sleep(gap)
            if started % every == 0:
                print(f"open {started} {reading(pid)}", flush=True)
            os.write(terminal, b">")
        elif time.monotonic() > deadline:
            sys.exit(f"gst-play-1.0 did not start file {started + 1}")
    os.write(terminal, b"q")
    os.kill(pid, 15)
    os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
