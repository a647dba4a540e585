#!/usr/bin/env python3
"""Packs the page's content (a staged copy of the content the game plays) into packages the
page downloads in the order the day reaches its scenes.

  pack_content.py --content DIR --out DIR --order A,B,... --first A,B,... [--start A,...]
                  [--code FILE...] [--later-code FILE...] [--file PATH=SOURCE...]
                  [--sounds-after-first]

A scene needs its file (scenes/NAME.json), its bot replay (replays/NAME.txt) and every
picture, sound and prefab its files name as quoted content paths ("art/...", "sounds/...",
"prefabs/....json"), with what those prefabs name in turn: the rule the content check holds
the content to. The first package, "content", holds what the page needs before the program
starts: project.json and settings.json, every file the code names (--code), the extra files
(--file, e.g. the font), and what the --start scenes need (by default every --first scene).
Each later scene in --order gets a package of its own, "content-<scene>", of the files no
earlier package holds (none when it has no such file); scenes that --order leaves out follow
in name order. Files no scene needs go into the first package.

With --sounds-after-first, the compressed sounds the --first scenes need (not the WAV clicks)
go into a package of their own, "content-coming", after the packages of the --first scenes:
no scene waits for it (a page plays no sound before the first touch, and the mixer waits for
a clip that is still coming), and packages.json lists its files with their sizes under
"coming" ({"content-coming": {"/content/sounds/x.ogg": N}}), so that the program can tell a
file on its way from a missing one. The pictures that the --later-code files name (the
adverts' overlay, shown after the first scenes) go there too: the overlay draws a picture
once it is here.

A package file, NAME.data: a 4-byte little-endian length, that many bytes of a JSON index,
[{"path": "/content/art/...", "size": N}, ...], then the files' bytes in that order.
packages.json lists the packages in order, [{"name", "first", "scenes"}], and "needs", the
packages each scene needs ({"Washing": ["content", "content-washing"]}) and "coming" (above;
empty without --sounds-after-first).
"""
import argparse
import json
import os
import re
import struct
import sys

NAMED = re.compile(r'"((?:art|sounds|prefabs)/[^"]+)"')
MOUNT = "/content"


def named_paths(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return NAMED.findall(f.read())


def closure(content, roots):
    """The files under `content` that `roots` (content paths) need, the roots included."""
    found, queue = set(), [r for r in roots if os.path.isfile(os.path.join(content, r))]
    found.update(queue)
    while queue:
        current = queue.pop()
        for path in named_paths(os.path.join(content, current)):
            if path in found or not os.path.isfile(os.path.join(content, path)):
                continue
            found.add(path)
            if path.endswith(".json"):
                queue.append(path)
    return found


def write_package(out, name, files):
    """files: [(path in the page's file system, source path)]."""
    index = [{"path": at, "size": os.path.getsize(source)} for at, source in files]
    head = json.dumps(index, separators=(",", ":")).encode("utf-8")
    with open(os.path.join(out, name + ".data"), "wb") as f:
        f.write(struct.pack("<I", len(head)))
        f.write(head)
        for _, source in files:
            with open(source, "rb") as part:
                f.write(part.read())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--content", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--order", required=True)
    parser.add_argument("--first", required=True)
    parser.add_argument("--start", default=None)
    parser.add_argument("--code", nargs="*", default=[])
    parser.add_argument("--later-code", nargs="*", default=[])
    parser.add_argument("--file", nargs="*", default=[])
    parser.add_argument("--sounds-after-first", action="store_true")
    args = parser.parse_args()
    content = args.content

    everything = set()
    for folder, _, names in os.walk(content):
        for n in names:
            everything.add(os.path.relpath(os.path.join(folder, n), content).replace(os.sep, "/"))
    scenes = sorted(p[len("scenes/"):-len(".json")] for p in everything if re.fullmatch(r"scenes/[^/]+\.json", p))
    order = [s for s in args.order.split(",") if s in scenes]
    order += [s for s in scenes if s not in order]
    first = [s for s in args.first.split(",") if s in scenes]
    start = first if args.start is None else [s for s in args.start.split(",") if s in first]

    def needs(scene):
        return closure(content, [f"scenes/{scene}.json", f"replays/{scene}.txt"])

    def named_by(sources):
        found = set()
        for source in sources:
            found.update(p for p in named_paths(source) if p in everything)
        return found

    later_code = named_by(args.later_code) if args.sounds_after_first else set()
    held = {"project.json", "settings.json"} & everything
    held |= closure(content, sorted(named_by(args.code) - later_code))
    for scene in start:
        held |= needs(scene)
    # The WAV clips (a button's click, a few kB) stay: a tap before the package has come
    # clicks at once rather than late.
    coming = set()
    if args.sounds_after_first:
        early = set().union(*(needs(scene) for scene in first)) if first else set()
        coming = {p for p in early if p.startswith("sounds/") and not p.endswith(".wav")} - held
        coming |= {p for p in held if p.startswith("sounds/") and not p.endswith(".wav")}
        coming |= later_code - held
        held -= coming
    claimed = held | coming
    later = []
    for scene in order:
        if scene in start:
            continue
        new = needs(scene) - claimed
        claimed |= new
        later.append((scene, new))
    held |= everything - claimed  # what no scene names stays with the first

    os.makedirs(args.out, exist_ok=True)
    listing = {"packages": [], "needs": {}, "coming": {}}
    extra = []
    for spec in args.file:
        at, _, source = spec.partition("=")
        extra.append((at, source))
    files = [(f"{MOUNT}/{p}", os.path.join(content, p)) for p in sorted(held)] + extra
    write_package(args.out, "content", files)
    listing["packages"].append({"name": "content", "first": True, "scenes": first})
    owner = {p: "content" for p in held}
    owner.update({p: "content" for p in coming})  # no scene waits for them

    def write_coming():
        files = [(f"{MOUNT}/{p}", os.path.join(content, p)) for p in sorted(coming)]
        write_package(args.out, "content-coming", files)
        listing["packages"].append({"name": "content-coming", "first": False, "scenes": []})
        listing["coming"] = {"content-coming": {at: os.path.getsize(source) for at, source in files}}

    for scene, new in later:
        if coming and scene not in first and "content-coming" not in listing["coming"]:
            write_coming()
        if not new:
            continue
        name = "content-" + scene.lower()
        write_package(args.out, name, [(f"{MOUNT}/{p}", os.path.join(content, p)) for p in sorted(new)])
        listing["packages"].append({"name": name, "first": False, "scenes": [scene]})
        owner.update({p: name for p in new})
    if coming and "content-coming" not in listing["coming"]:
        write_coming()
    position = {p["name"]: i for i, p in enumerate(listing["packages"])}
    for scene in order:
        wanted = {owner[p] for p in needs(scene)} | {"content"}
        listing["needs"][scene] = sorted(wanted, key=position.get)
    with open(os.path.join(args.out, "packages.json"), "w", encoding="utf-8") as f:
        json.dump(listing, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
