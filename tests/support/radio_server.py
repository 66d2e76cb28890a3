#!/usr/bin/env python3
"""A radio station and its bad neighbours on 127.0.0.1, for the net bar's tests.

    radio_server.py --media DIR [--port N] [--title-seconds S] [--until-stdin-closes]

Makes its sound files in DIR with gst-launch-1.0 the first time (tones, so
nothing is taken from anywhere), listens on N (0: any free port), prints
"port N" once it listens, and serves until it is killed:

  /live.mp3          an endless 128 kbit/s MP3 stream paced in real time, after a
                     first burst as radio servers send; with "Icy-MetaData: 1"
                     a title every 16 000 bytes ("Song 1", "Song 2", ... one a
                     second, changing every `--title-seconds`), "icy-name: Test FM"
  /shoutcast.mp3     the same, answered "ICY 200 OK" as old servers do
  /gbk.mp3           the same, its titles in GBK
  /live.ogg, /live.opus, /live.aac
                     Ogg Vorbis, Ogg Opus and AAC (ADTS) streams, paced, no length
  /tone.mp3, /tone.flac, /tone.ogg
                     whole files with their length, at once
  /hls/vod.m3u8      an HTTP live stream of a finished programme (MPEG-TS segments)
  /hls/live.m3u8     a live one: a window of three segments moving on in real time
  /list.pls, /list.m3u, /list.xspf
                     lists whose first entry is dead and whose second is /live.mp3
  /typeless          a PLS list served as application/octet-stream
  /nest1.m3u         a list of a list of a list of /live.mp3 (three deep)
  /deep1.m3u         four lists deep
  /self.m3u          a list that names itself
  /relative.m3u      a list with a relative entry
  /to-file.m3u       a list that names a file on this machine, then nothing else
  /big.pls           50 MB of PLS
  /redirect/N        N redirects, then /live.mp3
  /loop              redirects to itself
  /redirect-file     redirects to file:///etc/hostname
  /404, /500         those statuses
  /page.html         a web page
  /garbage           audio/mpeg that is random bytes, endlessly
  /silent            takes the connection and never answers
  /stall.mp3         the MP3 stream that stops sending after a few seconds
"""
import argparse
import fcntl
import hashlib
import os
import random
import socket
import subprocess
import tempfile
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

RATE = 16000  # bytes a second: 128 kbit/s
BURST = 2 * RATE
METAINT = 16000
SEGMENT_SECONDS = 2.0

SOUND = ("audiotestsrc num-buffers={buffers} samplesperbuffer=1024 wave=sine freq=330 volume=0.3 "
         "! audio/x-raw,rate=44100,channels=2 ! audioconvert ! ")
RECIPES = {
    "tone.mp3": "lamemp3enc target=bitrate cbr=true bitrate=128 ! filesink location={out}",
    "tone.ogg": "taginject tags=title=Tone,artist=Zelko ! vorbisenc ! oggmux ! filesink location={out}",
    "tone.opus": "audioresample ! opusenc ! oggmux ! filesink location={out}",
    "tone.flac": "flacenc ! filesink location={out}",
    "tone.aac": "avenc_aac ! aacparse ! audio/mpeg,stream-format=adts ! filesink location={out}",
    "seg%05d.ts": ("avenc_aac ! aacparse ! mpegtsmux ! multifilesink next-file=max-duration "
                   "max-file-duration=2000000000 location={out}"),
}


def make_media(folder, seconds=20):
    os.makedirs(folder, exist_ok=True)
    # Tests that run at once share the folder: one makes, the others wait.
    with open(os.path.join(folder, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        make_missing(folder, seconds)


def make_missing(folder, seconds):
    # The mark names the recipes, so that changed recipes make the files again.
    ready = os.path.join(folder, "ready-" + hashlib.sha1(repr((RECIPES, SOUND, seconds)).encode()).hexdigest()[:12])
    if os.path.exists(ready):
        return
    # Made aside and moved in whole, so that a run cut short leaves nothing half made.
    work = tempfile.mkdtemp(dir=folder, prefix=".making-")
    buffers = int(seconds * 44100 / 1024)
    for name, recipe in RECIPES.items():
        pipeline = SOUND.format(buffers=buffers) + recipe.format(out=os.path.join(work, name))
        subprocess.run(["gst-launch-1.0", "-q"] + pipeline_words(pipeline), check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
    for name in os.listdir(work):
        os.replace(os.path.join(work, name), os.path.join(folder, name))
    os.rmdir(work)
    open(ready, "w").close()


def pipeline_words(pipeline):
    words, word, quoted = [], "", False
    for c in pipeline:
        if c == '"':
            quoted = not quoted
        elif c == " " and not quoted:
            if word:
                words.append(word)
            word = ""
        else:
            word += c
    return words + ([word] if word else [])


def segments(folder):
    return sorted(f for f in os.listdir(folder) if f.startswith("seg") and f.endswith(".ts"))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "TestRadio/1.0"

    def log_message(self, *args):
        pass

    # --- answers -----------------------------------------------------------------

    def head(self, status, headers, reason=None):
        self.send_response(status, reason)
        for key, value in headers:
            self.send_header(key, value)
        self.end_headers()

    def whole(self, body, content_type, status=200):
        """All of `body`, or the part a "Range: bytes=N-[M]" asks for, as file servers do."""
        wanted = self.headers.get("Range", "")
        if status == 200 and wanted.startswith("bytes=") and "," not in wanted:
            first, _, last = wanted[6:].partition("-")
            start = int(first or 0)
            end = min(int(last), len(body) - 1) if last else len(body) - 1
            if start < len(body):
                self.head(206, [("Content-Type", content_type), ("Content-Length", str(end + 1 - start)),
                                ("Content-Range", f"bytes {start}-{end}/{len(body)}"), ("Accept-Ranges", "bytes")])
                self.wfile.write(body[start:end + 1])
                return
        self.head(status, [("Content-Type", content_type), ("Content-Length", str(len(body))),
                           ("Accept-Ranges", "bytes")])
        self.wfile.write(body)

    def redirect(self, location):
        self.head(302, [("Location", location), ("Content-Length", "0")])

    def paced(self, data, chunk_titles=None, stop_after=None, icy_status=False, content_type="audio/mpeg",
              loop=True, encoding="utf-8"):
        """Sends `data` (looped) in real time after a burst; ICY titles when asked for."""
        metadata = self.headers.get("Icy-MetaData") == "1" and chunk_titles is not None
        lines = [("Content-Type", content_type), ("icy-name", "Test FM"), ("Cache-Control", "no-cache")]
        if metadata:
            lines.append(("icy-metaint", str(METAINT)))
        if icy_status:
            self.wfile.write(b"ICY 200 OK\r\n" + b"".join(
                f"{k}: {v}\r\n".encode() for k, v in lines) + b"\r\n")
        else:
            self.head(200, lines)
        started = time.monotonic()
        sent = 0
        until_meta = METAINT
        position = 0
        while True:
            due = BURST + int((time.monotonic() - started) * RATE) - sent
            if stop_after is not None and time.monotonic() - started > stop_after:
                time.sleep(3600)  # keeps the connection, sends nothing
            if due <= 0:
                time.sleep(0.05)
                continue
            piece = b""
            while len(piece) < due:
                if position >= len(data):
                    if not loop:
                        self.wfile.write(piece)
                        return
                    position = 0
                take = min(due - len(piece), len(data) - position)
                if metadata:
                    take = min(take, until_meta)
                piece += data[position:position + take]
                position += take
                if metadata:
                    until_meta -= take
                    if until_meta == 0:
                        piece += self.icy_block(chunk_titles(time.monotonic() - started), encoding)
                        until_meta = METAINT
            self.wfile.write(piece)
            sent += len(piece)

    @staticmethod
    def icy_block(title, encoding):
        text = f"StreamTitle='{title}';".encode(encoding)
        text += b"\0" * (-len(text) % 16)
        return bytes([len(text) // 16]) + text

    def titles(self):
        seconds = self.server.title_seconds
        return lambda elapsed: f"Song {int(elapsed // seconds) + 1}"

    # --- the station's pages --------------------------------------------------------

    def do_GET(self):
        path = self.path.split("?")[0]
        media = self.server.media
        base = f"http://127.0.0.1:{self.server.server_address[1]}"
        dead = f"http://127.0.0.1:{self.server.dead_port}/gone.mp3"
        try:
            if path in ("/live.mp3", "/shoutcast.mp3", "/gbk.mp3"):
                gbk = path == "/gbk.mp3"
                titles = (lambda e: f"第{int(e // self.server.title_seconds) + 1}首 歌") if gbk else self.titles()
                self.paced(media["tone.mp3"], titles, icy_status=path == "/shoutcast.mp3",
                           encoding="gbk" if gbk else "utf-8")
            elif path == "/stall.mp3":
                self.paced(media["tone.mp3"], self.titles(), stop_after=3)
            elif path == "/live.ogg":
                self.paced(media["tone.ogg"], None, content_type="application/ogg", loop=False)
            elif path == "/live.opus":
                self.paced(media["tone.opus"], None, content_type="audio/ogg", loop=False)
            elif path == "/live.aac":
                self.paced(media["tone.aac"], None, content_type="audio/aac")
            elif path in ("/tone.mp3", "/tone.flac", "/tone.ogg"):
                types = {"mp3": "audio/mpeg", "flac": "audio/flac", "ogg": "audio/ogg"}
                self.whole(media[path[1:]], types[path.rsplit(".", 1)[1]])
            elif path.startswith("/hls/"):
                self.hls(path[5:])
            else:
                self.lists(path, base, dead)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def lists(self, path, base, dead):
        pls = f"[playlist]\nNumberOfEntries=2\nFile1={dead}\nTitle1=Dead\nFile2={base}/live.mp3\nTitle2=Test FM\nVersion=2\n"
        pages = {
            "/list.pls": (pls, "audio/x-scpls"),
            "/typeless": (pls, "application/octet-stream"),
            "/list.m3u": (f"#EXTM3U\n#EXTINF:-1,Dead\n{dead}\n#EXTINF:-1,Test FM\n{base}/live.mp3\n", "audio/x-mpegurl"),
            "/list.xspf": ('<?xml version="1.0" encoding="UTF-8"?>\n<playlist version="1" xmlns="http://xspf.org/ns/0/">'
                           f"<trackList><track><location>{dead}</location></track>"
                           f"<track><title>Test FM</title><location>{base}/live.mp3</location></track></trackList></playlist>",
                           "application/xspf+xml"),
            "/nest1.m3u": (f"{base}/nest2.pls\n", "audio/x-mpegurl"),
            "/nest2.pls": (f"[playlist]\nFile1={base}/nest3.m3u\n", "audio/x-scpls"),
            "/nest3.m3u": (f"{base}/live.mp3\n", "audio/x-mpegurl"),
            "/deep1.m3u": (f"{base}/nest1.m3u\n", "audio/x-mpegurl"),
            "/self.m3u": (f"#EXTM3U\n{base}/self.m3u\n", "audio/x-mpegurl"),
            "/relative.m3u": ("#EXTM3U\nlive.mp3\n", "audio/x-mpegurl"),
            "/to-file.m3u": ("#EXTM3U\nfile:///etc/hostname\n", "audio/x-mpegurl"),
            "/page.html": ("<!DOCTYPE html><html><head><title>Radio</title></head><body>Listen here</body></html>",
                           "text/html; charset=utf-8"),
            "/404": ("<html><body>Not Found</body></html>", "text/html"),
            "/500": ("<html><body>Server Error</body></html>", "text/html"),
        }
        if path in pages:
            text, kind = pages[path]
            status = int(path[1:]) if path in ("/404", "/500") else 200
            return self.whole(text.encode(), kind, status)
        if path.startswith("/redirect/"):
            left = int(path.split("/")[2])
            return self.redirect(f"/redirect/{left - 1}" if left > 1 else "/live.mp3")
        if path == "/loop":
            return self.redirect("/loop")
        if path == "/redirect-file":
            return self.redirect("file:///etc/hostname")
        if path == "/big.pls":
            return self.big_list()
        if path == "/garbage":
            self.head(200, [("Content-Type", "audio/mpeg")])
            rng = random.Random(7)
            while True:
                self.wfile.write(bytes(rng.getrandbits(8) for _ in range(4096)))
                time.sleep(0.05)
        if path == "/silent":
            time.sleep(3600)
            return
        self.whole(b"no such page", "text/plain", 404)

    def big_list(self):
        size = 50 * 1024 * 1024
        self.head(200, [("Content-Type", "audio/x-scpls"), ("Content-Length", str(size))])
        line = b"File1=http://127.0.0.1:9/nothing.mp3\n"
        self.wfile.write(b"[playlist]\n")
        sent = 11
        block = line * 1024
        while sent < size:
            piece = block[:size - sent]
            self.wfile.write(piece)
            sent += len(piece)

    def hls(self, name):
        folder = self.server.media_dir
        segs = segments(folder)
        if name == "vod.m3u8":
            lines = ["#EXTM3U", "#EXT-X-VERSION:3", "#EXT-X-TARGETDURATION:2", "#EXT-X-MEDIA-SEQUENCE:0",
                     "#EXT-X-PLAYLIST-TYPE:VOD"]
            for s in segs:
                lines += [f"#EXTINF:{SEGMENT_SECONDS:.3f},", s]
            lines.append("#EXT-X-ENDLIST")
            return self.whole(("\n".join(lines) + "\n").encode(), "application/vnd.apple.mpegurl")
        if name == "live.m3u8":
            # A window that moves on one segment every two seconds, round and round.
            sequence = int((time.monotonic() - self.server.started) / SEGMENT_SECONDS)
            lines = ["#EXTM3U", "#EXT-X-VERSION:3", "#EXT-X-TARGETDURATION:2", f"#EXT-X-MEDIA-SEQUENCE:{sequence}"]
            for n in range(sequence, sequence + 3):
                if n > 0 and n % len(segs) == 0:
                    lines.append("#EXT-X-DISCONTINUITY")
                lines += [f"#EXTINF:{SEGMENT_SECONDS:.3f},", f"{segs[n % len(segs)]}?n={n}"]
            return self.whole(("\n".join(lines) + "\n").encode(), "application/vnd.apple.mpegurl")
        if name in segs:
            with open(os.path.join(folder, name), "rb") as f:
                return self.whole(f.read(), "video/mp2t")
        self.whole(b"no such segment", "text/plain", 404)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--media", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--title-seconds", type=float, default=1.0)
    parser.add_argument("--until-stdin-closes", action="store_true",
                        help="end when standard input ends (the test that started it went away)")
    args = parser.parse_args()
    make_media(args.media)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.media_dir = args.media
    server.media = {name: open(os.path.join(args.media, name), "rb").read()
                    for name in ("tone.mp3", "tone.ogg", "tone.opus", "tone.flac", "tone.aac")}
    server.title_seconds = args.title_seconds
    server.started = time.monotonic()
    server.dead_port = free_port()  # nobody listens there
    print(f"port {server.server_address[1]}", flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        if args.until_stdin_closes:
            sys.stdin.read()
        else:
            threading.Event().wait()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
