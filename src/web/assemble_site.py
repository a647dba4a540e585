#!/usr/bin/env python3
"""Lays out the page's site folder from the build's outputs.

Every file whose content may change between builds gets its content's hash in its name,
<stem>.<first 16 hex digits of its SHA-256>.<ext> (laundry-day.3f9a0c1d2e4b5a6f.wasm), so a
host may keep it for ever; the files a browser asks for by a fixed address keep their names
(FIXED). The fixed files that are templates have their @NAME@ marks filled:

  @<file name>@   that file's name in the site (e.g. @page.css@ -> page.0123456789abcdef.css)
  @BUILD@         this build's identity: the first 16 hex digits of the SHA-256 of every
                  file's name and content hash (it changes whenever any file does)
  @FILES@         the site's files as a JSON list of names, the fixed ones included (but
                  not sw.js, which the browser keeps itself)
  @LATER@         the data files of the packages the page fetches after its first frame
  @SITE@          the page's description of the build as JSON (site.json: the build, the
                  name of every file, the program, the content packages in order)

  assemble_site.py --out SITE --describe SITE.json --packages PACKAGES.json FILE...

Each FILE is copied in under its own base name. PACKAGES.json (pack_content.py) lists the
content packages in the order the page loads them, {"packages": [{"name", "first",
"scenes"}, ...], "needs": {scene: [package names]}, "coming": {package name: {path: size}}}; each NAME.data is
beside PACKAGES.json. SITE.json (outside the site) gets @SITE@ for the
tests and the budgets, with the inputs of this layout ("inputs", "packageList"). Exits 1 with one line on a missing file or a mark
that names nothing.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import sys

FIXED = {"index.html", "sw.js", "deployment.json", "manifest.webmanifest"}
TEMPLATES = {"index.html", "sw.js", "manifest.webmanifest"}
MARK = re.compile(r"@([A-Za-z0-9_.-]+)@")


def hashed_name(name, data):
    stem, dot, ext = name.rpartition(".")
    if not dot:
        stem, ext = name, ""
    digest = hashlib.sha256(data).hexdigest()[:16]
    return f"{stem}.{digest}.{ext}" if ext else f"{stem}.{digest}"


def fill(template, marks, source):
    def one(match):
        key = match.group(1)
        if key not in marks:
            raise SystemExit(f"assemble_site: {source} has @{key}@, which names no file of the site")
        return marks[key]

    return MARK.sub(one, template)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--describe", required=True)
    parser.add_argument("--packages", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    sources = {}
    for path in args.files:
        sources[os.path.basename(path)] = path
    with open(args.packages, encoding="utf-8") as f:
        packages = json.load(f)
    for package in packages["packages"]:
        sources.setdefault(package["name"] + ".data", os.path.join(os.path.dirname(args.packages), package["name"] + ".data"))

    names = {}  # base name -> name in the site
    contents = {}
    for name, path in sources.items():
        if not os.path.isfile(path):
            raise SystemExit(f"assemble_site: no file {path}")
        with open(path, "rb") as f:
            contents[name] = f.read()
        names[name] = name if name in FIXED else hashed_name(name, contents[name])
    identity = "".join(f"{name} {hashlib.sha256(contents[name]).hexdigest()}\n" for name in sorted(names))
    build = hashlib.sha256(identity.encode()).hexdigest()[:16]

    def size(name):
        return len(contents[name])

    site = {
        "build": build,
        "files": {name: names[name] for name in sorted(names) if name not in FIXED},
        "program": {"js": names["laundry-day.js"], "wasm": names["laundry-day.wasm"],
                    "bytes": size("laundry-day.js") + size("laundry-day.wasm"),
                    "wasmBytes": size("laundry-day.wasm")},
        "packages": [],
        "needs": packages.get("needs", {}),
        "coming": packages.get("coming", {}),
    }
    for package in packages["packages"]:
        data = package["name"] + ".data"
        site["packages"].append({"name": package["name"], "data": names[data], "bytes": size(data),
                                 "first": bool(package.get("first")), "scenes": package.get("scenes", [])})
    marks = dict(names)
    marks["BUILD"] = build
    marks["FILES"] = json.dumps(sorted(n for n in names.values() if n != "sw.js"))
    marks["LATER"] = json.dumps([p["data"] for p in site["packages"] if not p["first"]])
    marks["SITE"] = json.dumps(site, separators=(",", ":"))

    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    os.makedirs(args.out)
    for name, data in contents.items():
        if name in TEMPLATES:
            data = fill(data.decode("utf-8"), marks, sources[name]).encode("utf-8")
        with open(os.path.join(args.out, names[name]), "wb") as f:
            f.write(data)
    with open(args.describe, "w", encoding="utf-8") as f:
        json.dump({**site, "inputs": [os.path.abspath(p) for p in args.files],
                   "packageList": os.path.abspath(args.packages)}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
