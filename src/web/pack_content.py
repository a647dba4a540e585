#!/usr/bin/env python3
"""Packs the page's content (a staged copy of the content the game plays) into packages the
page downloads in the order the day reaches its scenes.

  pack_content.py --content DIR --out DIR --order A,B,... --first A,B,...
                  [--code FILE...] [--file PATH=SOURCE...] [--sounds-after-first]

A scene needs its file (scenes/NAME.json), its bot replay (replays/NAME.txt) and every
picture, sound and prefab its files name as quoted content paths ("art/...", "sounds/...",
"prefabs/....json"), with what those prefabs name in turn: the rule the content check holds
the content to. The first package, "content", holds what the page needs before the program
starts: project.json and settings.json, every file the code names (--code), the extra files
(--file, e.g. the font), and what the --first scenes need. Each later scene in --order gets a
package of its own, "content-<scene>", of the files no earlier package holds (none when it
has no such file); scenes that --order leaves out follow in name order. Files no scene needs
go into the first package.

With --sounds-after-first, the compressed sounds the first package would hold (not the WAV
clicks) go into a package of their own, "content-sounds", the first of the later ones: no scene waits for it (a page plays
no sound before the first touch, and the mixer waits for a clip that is still coming), and
packages.json lists its files with their sizes under "coming" ({"content-sounds":
{"/content/sounds/x.ogg": N}}), so that the program can tell a sound on its way from a
missing one.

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
    parser.add_argument("--code", nargs="*", default=[])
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

    def needs(scene):
        return closure(content, [f"scenes/{scene}.json", f"replays/{scene}.txt"])

    code = set()
    for source in args.code:
        code.update(p for p in named_paths(source) if p in everything)
    held = {"project.json", "settings.json"} & everything
    held |= closure(content, sorted(code))
    for scene in first:
        held |= needs(scene)
    claimed = set(held)
    later = []
    for scene in order:
        if scene in first:
            continue
        new = needs(scene) - claimed
        claimed |= new
        later.append((scene, new))
    held |= everything - claimed  # what no scene names stays with the first

    # The WAV clips (a button's click, a few kB) stay: a tap before the package has come
    # clicks at once rather than late.
    sounds = {p for p in held if p.startswith("sounds/") and not p.endswith(".wav")} if args.sounds_after_first else set()
    held -= sounds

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
    if sounds:
        files = [(f"{MOUNT}/{p}", os.path.join(content, p)) for p in sorted(sounds)]
        write_package(args.out, "content-sounds", files)
        listing["packages"].append({"name": "content-sounds", "first": False, "scenes": []})
        listing["coming"] = {"content-sounds": {at: os.path.getsize(source) for at, source in files}}
        owner.update({p: "content" for p in sounds})  # no scene waits for them
    for scene, new in later:
        if not new:
            continue
        name = "content-" + scene.lower()
        write_package(args.out, name, [(f"{MOUNT}/{p}", os.path.join(content, p)) for p in sorted(new)])
        listing["packages"].append({"name": name, "first": False, "scenes": [scene]})
        owner.update({p: name for p in new})
    position = {p["name"]: i for i, p in enumerate(listing["packages"])}
    for scene in order:
        wanted = {owner[p] for p in needs(scene)} | {"content"}
        listing["needs"][scene] = sorted(wanted, key=position.get)
    with open(os.path.join(args.out, "packages.json"), "w", encoding="utf-8") as f:
        json.dump(listing, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
