#!/usr/bin/env python3
"""Runs the commands and programs of one document as a user would.

Every fenced block of a Markdown page (```sh, ```c, ```python, and Doxygen's
@code{.c} ... @endcode) is one of:

- run: a shell block line by line in bash (stopping at the first failing
  command), a complete C program (one with a main) compiled against the
  simulator library and run, a Python block run as a script by each
  interpreter given;
- written to a file that a later block uses: the line before it is
  <!-- file: NAME -->;
- not run: the line before it is <!-- not run: why -->;
- the expected output of the block before it: the line before it is
  "Output:" (or "Output, after ...:"), and the standard output of that run
  must be the same text.

A C block without main is a fragment of a program, and a block in another
language (a transcript, a configuration file) is text: neither is run. A
shell, C or Python block that is neither run nor marked is an error, so a
new command in a document is a test from the start. The plain-text kit
README marks its commands with lines "#!not run: why", which the build
drops from the shipped file.

The blocks run in a prepared folder that looks like the source tree as a
user sees it: every top-level entry of the sources linked in, and build/
holding the build folders the document names, linked to this build.

  doctest.py DOC --source SRC --build BUILD --work DIR [--python EXE]...
             [--build-alias NAME]... [--env NAME=VALUE]... [--list]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

RUN_LANGUAGES = {"sh": "sh", "bash": "sh", "shell": "sh", "c": "c", "python": "python",
                 "py": "python"}
# Commands a user types elsewhere than on this machine: they must be marked.
MARK_LANGUAGES = {"bat", "cmd", "powershell", "ps1"}
TIMEOUT = 300


class Block:
    def __init__(self, line, language, text, before):
        self.line = line          # 1-based line of the opening fence
        self.language = language  # info string, lower case
        self.text = text
        self.before = before      # the nearest non-blank line before the fence
        self.expected = None      # the text of a following "Output:" block

    def mark(self, kind):
        m = re.match(r"<!--\s*" + kind + r":\s*(.*?)\s*-->\s*$", self.before.strip())
        return m.group(1) if m else None


def markdown_blocks(text):
    lines = text.split("\n")
    blocks = []
    i = 0
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^(\s*)(```+|~~~+)\s*([\w+.-]*)", line)
        code = re.match(r"^(\s*)@code(?:\{\.?(\w+)\})?", line)
        if not fence and not code:
            i += 1
            continue
        indent = (fence or code).group(1)
        if fence:
            language = fence.group(3).lower()
            closing = re.compile(r"^\s*" + re.escape(fence.group(2)[0]) + "{" +
                                 str(len(fence.group(2))) + r",}\s*$")
        else:
            language = (code.group(2) or "").lower()
            closing = re.compile(r"^\s*@endcode\s*$")
        before = ""
        for j in range(i - 1, -1, -1):
            if lines[j].strip():
                before = lines[j]
                break
        body = []
        j = i + 1
        while j < len(lines) and not closing.match(lines[j]):
            body.append(lines[j][len(indent):] if lines[j].startswith(indent) else lines[j])
            j += 1
        blocks.append(Block(i + 1, language, "\n".join(body) + "\n", before))
        i = j + 1
    # An "Output:" block is the expected output of the block before it.
    kept = []
    for b in blocks:
        if re.match(r"^Output\b.*:$", b.before.strip()) and kept:
            kept[-1].expected = b.text
        else:
            kept.append(b)
    return kept


def text_blocks(text):
    """The kit README: every indented line that starts with a command."""
    blocks = []
    lines = text.split("\n")
    for n, line in enumerate(lines):
        m = re.match(r"^\s+(?:[\w+ ]+:\s+)?((?:cl|i686-w64-mingw32-gcc|cmake|bin\\\S+\.exe\s+--)\s*.*)$",
                     line)
        if not m:
            continue
        before = lines[n - 1] if n > 0 else ""
        mark = re.match(r"^#!not run:\s*(.*)$", before.strip())
        b = Block(n + 1, "bat", m.group(1) + "\n",
                  "<!-- not run: %s -->" % mark.group(1) if mark else "")
        blocks.append(b)
    return blocks


def prepare(work, source, build, aliases):
    """The folder the blocks run in, as a user's checkout with its build.

    Build folders that a block made itself stay from one run to the next,
    so that a second run only rebuilds what changed."""
    os.makedirs(os.path.join(work, "build"), exist_ok=True)
    for folder in (work, os.path.join(work, "build")):
        for name in os.listdir(folder):
            entry = os.path.join(folder, name)
            if os.path.islink(entry) or os.path.isfile(entry):
                os.remove(entry)
            elif folder == work and name != "build":
                shutil.rmtree(entry)
    for name in os.listdir(source):
        if name in ("build", ".git"):
            continue
        os.symlink(os.path.join(source, name), os.path.join(work, name))
    for alias in aliases:
        os.symlink(build, os.path.join(work, "build", alias))


def run(what, command, cwd, env, stdin=None):
    try:
        p = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True,
                           timeout=TIMEOUT, **({"input": stdin} if stdin is not None
                                              else {"stdin": subprocess.DEVNULL}))
    except subprocess.TimeoutExpired as e:
        return 124, (e.stdout or ""), "%s: timed out after %d s\n" % (what, TIMEOUT)
    return p.returncode, p.stdout, p.stderr


def same(expected, got):
    def norm(s):
        return "\n".join(line.rstrip() for line in s.strip("\n").split("\n"))
    return norm(expected) == norm(got)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("doc")
    ap.add_argument("--source", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--python", action="append", default=[])
    ap.add_argument("--build-alias", action="append", default=[])
    ap.add_argument("--env", action="append", default=[])
    ap.add_argument("--python-env", action="append", default=[],
                    help="NAME=VALUE for the Python blocks only (where the package is)")
    ap.add_argument("--cc", default="cc")
    ap.add_argument("--list", action="store_true", help="list the blocks and what is done")
    args = ap.parse_args()

    path = os.path.join(args.source, args.doc)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    blocks = text_blocks(text) if args.doc.endswith(".txt.in") else markdown_blocks(text)

    def with_settings(base, items):
        result = dict(base)
        for item in items:
            name, _, value = item.partition("=")
            result[name] = value.replace("@BUILD@", args.build).replace("@SOURCE@", args.source)
        return result
    env = with_settings(os.environ, args.env)
    python_env = with_settings(env, args.python_env)
    # Each interpreter once: "python3" is the one first on PATH.
    pythons = []
    for py in args.python:
        found = shutil.which(py, path=env.get("PATH"))
        if found and os.path.realpath(found) not in [os.path.realpath(p) for p in pythons]:
            pythons.append(found)
    if not args.list:
        prepare(args.work, args.source, args.build, args.build_alias)

    failures = 0
    ran = 0
    for n, b in enumerate(blocks):
        where = "%s:%d (%s block)" % (args.doc, b.line, b.language or "text")
        kind = RUN_LANGUAGES.get(b.language)
        skip = b.mark("not run")
        name = b.mark("file")
        if skip is not None:
            print("%s: not run: %s" % (where, skip))
            continue
        if name is not None:
            print("%s: written to %s" % (where, name))
            if not args.list:
                target = os.path.join(args.work, name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w", encoding="utf-8") as f:
                    f.write(b.text)
            continue
        if b.language in MARK_LANGUAGES:
            print("FAIL %s: a command not run here, and not marked <!-- not run: why -->" % where)
            failures += 1
            continue
        if kind is None:
            continue
        if kind == "c" and not re.search(r"\bmain\s*\(", b.text):
            print("%s: a fragment (no main), not run" % where)
            continue
        print("%s: run" % where)
        if args.list:
            continue
        ran += 1
        runs = []
        if kind == "sh":
            # From a file, so that a command reading its input gets none
            # rather than the block's next lines.
            script = os.path.join(args.work, "block%d.sh" % n)
            with open(script, "w", encoding="utf-8") as f:
                f.write(b.text)
            runs.append(("bash", ["bash", "-e", "-o", "pipefail", script], None, env))
        elif kind == "c":
            src = os.path.join(args.work, "block%d.c" % n)
            exe = os.path.join(args.work, "block%d" % n)
            with open(src, "w", encoding="utf-8") as f:
                f.write(b.text)
            rc, out, err = run("cc", [args.cc, "-Wall", "-Wextra", "-Werror", src,
                                      "-I" + os.path.join(args.source, "include"),
                                      "-L" + args.build, "-Wl,-rpath," + args.build, "-lkmc2615sim", "-ldl",
                                      "-o", exe],
                               args.work, env)
            if rc != 0:
                print("FAIL %s: does not compile:\n%s%s" % (where, out, err))
                failures += 1
                continue
            runs.append(("the program", [exe], None, env))
        else:
            script = os.path.join(args.work, "block%d.py" % n)
            with open(script, "w", encoding="utf-8") as f:
                f.write(b.text)
            for py in pythons:
                runs.append((py, [py, "-B", script], None, python_env))
        for what, command, stdin, run_env in runs:
            rc, out, err = run(what, command, args.work, run_env, stdin)
            if rc != 0:
                print("FAIL %s with %s: exit status %d\n--- the block:\n%s--- output:\n%s%s"
                      % (where, what, rc, b.text, out, err))
                failures += 1
            elif b.expected is not None and not same(b.expected, out):
                print("FAIL %s with %s: the output differs from the doc's\n--- the doc:\n%s"
                      "--- printed:\n%s%s" % (where, what, b.expected, out, err))
                failures += 1
            elif b.expected is not None:
                print("  %s: output as the doc shows" % what)
    print("%s: %d blocks run, %d failed" % (args.doc, ran, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
