#!/usr/bin/env python3
"""Checks, from Linux, what the Windows build did under wine.

  wine_checks.py headless WIN_ROOT LINUX_ROOT SOURCE_DIR FFMPEG_ZIP
      WIN_ROOT and LINUX_ROOT each hold Music/ and data/ of the same two headless runs (the demo
      purchase as FLAC, the two-disc one as MP3), made by the Windows and by the Linux program.
      SOURCE_DIR holds the demo store's source files; FFMPEG_ZIP is the archive it served.
  wine_checks.py picture PNG light|dark
      A rendered window: of the window's size, not one flat colour, and as bright as its theme.
  wine_checks.py brightness PNG
      Prints the mean brightness (0-255) of a picture.

Audio and pictures are read with the real ffmpeg/ffprobe; a failed check prints what differs and
ends with status 1.
"""
import hashlib
import json
import os
import subprocess
import sys
import zipfile

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
    return ok


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def files_under(root):
    found = []
    for base, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(base, n), root) for n in names]
    return sorted(found)


def tags(path):
    info = json.loads(run("ffprobe", "-v", "error", "-show_entries", "format_tags:stream=codec_type,disposition",
                          "-of", "json", path))
    fields = {k.lower(): v for k, v in info.get("format", {}).get("tags", {}).items()}
    # The encoder names the ffmpeg build, which differs between the systems by design.
    fields.pop("encoder", None)
    cover = any(s.get("codec_type") == "video" for s in info.get("streams", []))
    return fields, cover


def decoded_md5(path):
    out = run("ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-c:a", "pcm_s32le", "-f", "md5", "-")
    return out.strip()


def duration(path):
    return float(run("ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path))


def stored_albums(data):
    with open(os.path.join(data, "downloader.gs"), encoding="utf-8") as f:
        store = json.load(f)
    history = json.loads(store["history"])
    return [json.loads(a) for a in json.loads(history["albums"])], json.loads(store["settings"])


def headless(win_root, linux_root, source_dir, ffmpeg_zip):
    win_music, linux_music = os.path.join(win_root, "Music"), os.path.join(linux_root, "Music")
    win_files, linux_files = files_under(win_music), files_under(linux_music)
    check(win_files == linux_files,
          "the Windows program's files and folders differ from the Linux program's:\n  windows %s\n  linux   %s"
          % (win_files, linux_files))
    flacs = [f for f in win_files if f.endswith(".flac")]
    mp3s = [f for f in win_files if f.endswith(".mp3")]
    check(len(flacs) == 3 and len(mp3s) == 4, "expected 3 FLAC and 4 MP3 files, found %s" % win_files)
    check(any(f.endswith(os.path.join("goodies", "Digital Booklet.pdf")) for f in win_files), "no booklet")
    check(not any(f.endswith(".partial") or "original" in f.split(os.sep) for f in win_files),
          "partial files or originals left: %s" % win_files)

    sources = {decoded_md5(os.path.join(source_dir, n)) for n in os.listdir(source_dir) if n.endswith(".flac")}
    flac_md5s = set()
    for rel in win_files:
        win, linux = os.path.join(win_music, rel), os.path.join(linux_music, rel)
        if not os.path.exists(linux):
            continue
        if rel.endswith((".flac", ".mp3")):
            win_tags, win_cover = tags(win)
            linux_tags, linux_cover = tags(linux)
            check(win_tags == linux_tags, "tags of %s differ:\n  windows %s\n  linux   %s" % (rel, win_tags, linux_tags))
            check(win_tags.get("title") and win_tags.get("artist") and win_tags.get("album"),
                  "%s lacks title, artist or album: %s" % (rel, win_tags))
            check(win_cover and linux_cover, "%s has no cover picture" % rel)
        if rel.endswith(".flac"):
            md5 = decoded_md5(win)
            flac_md5s.add(md5)
            check(md5 in sources, "the decoded audio of %s is none of the source files'" % rel)
        elif rel.endswith(".mp3"):
            check(abs(duration(win) - duration(linux)) < 0.1, "%s: duration differs from Linux's" % rel)
            run("ffmpeg", "-v", "error", "-xerror", "-i", win, "-f", "null", "-")
        elif rel.endswith((".jpg", ".pdf")):
            with open(win, "rb") as a, open(linux, "rb") as b:
                check(a.read() == b.read(), "%s differs from the Linux program's" % rel)
    check(len(flac_md5s) == len(flacs), "two FLAC files hold the same audio")

    albums, settings = stored_albums(os.path.join(win_root, "data"))
    found = sorted((a["zavroId"], a["format"], a["currentState"]) for a in albums)
    check(found == [("demo-alb-1001", "FLAC", "ProductState.finished"),
                    ("demo-alb-1002", "MP3", "ProductState.finished")],
          "the store's history holds %s" % found)
    for a in albums:
        for t in a["tracks"]:
            track = json.loads(t) if isinstance(t, str) else t
            check(track.get("currentState") == "ProductState.finished",
                  "track %s stored as %s" % (track.get("trackId"), track.get("currentState")))
    check(settings.get("language") is not None, "the store holds no settings record")

    data = os.path.join(win_root, "data")
    check(os.path.isfile(os.path.join(data, "tagger.exe")), "the tagger was not installed into the data folder")
    with zipfile.ZipFile(ffmpeg_zip) as z:
        for name in ("ffmpeg.exe", "ffprobe.exe"):
            installed = os.path.join(data, "ffmpeg", "ffmpeg-master-latest-win64-gpl", "bin", name)
            if check(os.path.isfile(installed), "ffmpeg was not provisioned: no " + installed):
                with open(installed, "rb") as f:
                    check(hashlib.sha256(f.read()).digest() ==
                          hashlib.sha256(z.read("ffmpeg-master-latest-win64-gpl/bin/" + name)).digest(),
                          installed + " is not the served archive's")


def brightness(png):
    out = run("ffprobe", "-v", "error", "-f", "lavfi", "-i", "movie=%s,signalstats" % png.replace(":", "\\:"),
              "-show_entries", "frame_tags=lavfi.signalstats.YAVG,lavfi.signalstats.YMIN,lavfi.signalstats.YMAX",
              "-of", "json")
    t = json.loads(out)["frames"][0]["tags"]
    return float(t["lavfi.signalstats.YAVG"]), float(t["lavfi.signalstats.YMIN"]), float(t["lavfi.signalstats.YMAX"])


def picture(png, theme):
    size = run("ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0", png).strip()
    width, height = (int(v) for v in size.split(","))
    check(width >= 1200 and height >= 800, "%s is %dx%d, smaller than the window's minimum" % (png, width, height))
    mean, low, high = brightness(png)
    check(high - low > 100, "%s is nearly one flat colour" % png)
    if theme == "light":
        check(mean > 150, "%s is too dark for the light theme (mean %.0f)" % (png, mean))
    else:
        check(mean < 110, "%s is too bright for the dark theme (mean %.0f)" % (png, mean))


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "headless" and len(sys.argv) == 6:
        headless(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "picture":
        picture(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "brightness":
        print("%.0f" % brightness(sys.argv[2])[0])
        return 0
    else:
        print(__doc__)
        return 2
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
