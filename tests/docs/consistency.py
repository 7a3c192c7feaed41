#!/usr/bin/env python3
"""What the pages say about the checkout as a whole, checked against it.

- The by-hand build: every page (and example) that tells a native build
  into build/native gives one of the README's two commands word for word,
  so that none drifts to a slower or different build.
- The README's layout table names every top-level folder of the sources,
  and its rows of tools/ and bindings/ every folder inside them.

  consistency.py --source SRC
"""
import argparse
import glob
import os
import re
import sys

NATIVE = "cmake -S . -B build/native"


def words(text):
    """The text with every run of white space as one space."""
    return " ".join(text.split())


def readme_builds(readme):
    """The commands of the README's by-hand native builds, in its order."""
    section = readme.split("\n## Building by hand\n", 1)[1].split("\n## ", 1)[0]
    return [words(line) for block in re.findall(r"```sh\n(.*?)```", section, re.S)
            for line in block.splitlines() if line.startswith(NATIVE)]


def check_builds(source, readme):
    builds = readme_builds(readme)
    problems = [] if builds else ["README.md: no native by-hand build command"]
    pages = [os.path.join(source, "README.md")]
    for pattern in ("docs/*.md", "bindings/*/README.md", "examples/*.py", "examples/*.c"):
        pages += sorted(glob.glob(os.path.join(source, pattern)))
    for page in pages:
        with open(page, encoding="utf-8") as f:
            text = words(f.read().replace("`", " "))
        for at in [m.start() for m in re.finditer(re.escape(NATIVE), text)]:
            if not any(text.startswith(build, at) for build in builds):
                problems.append("%s: %r is not one of the README's by-hand builds %r"
                                % (os.path.relpath(page, source), text[at:at + 90], builds))
    return problems


def check_layout(source, readme):
    section = readme.split("\n## Layout\n", 1)[1].split("\n## ", 1)[0]
    rows = {}
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 2:
            rows[cells[0]] = cells[1]
    named = " ".join(rows)
    problems = []
    for name in sorted(os.listdir(source)):
        if name.startswith((".", "build")) or not os.path.isdir(os.path.join(source, name)):
            continue
        if "`%s/" % name not in named:
            problems.append("README.md: the layout table has no row for %s/" % name)
    for parent in ("tools", "bindings"):
        row = rows.get("`%s/`" % parent, "")
        for name in sorted(os.listdir(os.path.join(source, parent))):
            if os.path.isdir(os.path.join(source, parent, name)) and name != "__pycache__" \
                    and "`%s/`" % name not in row:
                problems.append("README.md: the layout row of %s/ does not name %s/" % (parent, name))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    with open(os.path.join(args.source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    problems = check_builds(args.source, readme) + check_layout(args.source, readme)
    for p in problems:
        print("FAIL " + p)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
