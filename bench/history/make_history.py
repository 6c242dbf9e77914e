#!/usr/bin/env python3
"""Writes a store whose history holds N finished albums of 12 tracks, each a copy of the first
album of a store left by a real run (so every field is what the program writes).
Usage: make_history.py SEED_STORE OUT_FOLDER N"""
import copy
import json
import sys

seed, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
compact = {"separators": (",", ":"), "ensure_ascii": False}
store = json.load(open(seed, encoding="utf-8"))
pattern = json.loads(json.loads(json.loads(store["history"])["albums"])[0])
if pattern["currentState"] != "ProductState.finished":
    sys.exit("the seed run did not finish its album")
albums = []
if count == 0:
    store.pop("history", None)
for i in range(count):
    album = copy.deepcopy(pattern)
    album["id"] = "history-%d" % i
    album["title"] = "%s %d" % (pattern["title"], i)
    tracks = []
    for t in range(12):
        track = copy.deepcopy(pattern["tracks"][t % len(pattern["tracks"])])
        track["trackId"] = "%d-%d" % (i, t)
        tracks.append(track)
    album["tracks"] = tracks
    albums.append(json.dumps(album, **compact))
if count:
    store["history"] = json.dumps({"albums": json.dumps(albums, **compact)}, **compact)
text = json.dumps(store, **compact).encode("utf-8")
for name in ("downloader.gs", "downloader.bak"):
    with open("%s/%s" % (folder, name), "wb") as f:
        f.write(text)
print(len(text))
