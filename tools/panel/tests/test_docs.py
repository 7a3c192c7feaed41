"""Every command of docs/panel.md and of the README's panel section, run in
order as a user types it (on a free port instead of 8615), each answer
checked against the one the text shows: the same fields and texts, numbers
of the same kind."""
import json
import os
import re
import shlex
import subprocess

from conftest import PANEL, Panel, run_panel

SOURCE = os.environ.get("KMC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../../.."))


def fenced(text):
    """The fenced blocks of a Markdown text: (language, body)."""
    return [(m.group(1), m.group(2))
            for m in re.finditer(r"^```(\w*)\n(.*?)^```$", text, re.M | re.S)]


def examples(text):
    """(command block, the block of its answer or None)."""
    blocks = fenced(text)
    out = []
    for i, (lang, body) in enumerate(blocks):
        if lang != "sh":
            continue
        answer = blocks[i + 1] if i + 1 < len(blocks) and blocks[i + 1][0] in ("json", "text") \
            else None
        out.append((body, answer))
    return out


def plain(text):
    """The library named as the loader found it: a build under a sanitizer
    loads it by its full path."""
    return re.sub(r"/[^\s\"']*/(libkmc2615\w*\.so\.\d+)", r"\1", text)


def like(doc, got, where="answer"):
    if isinstance(doc, dict):
        assert isinstance(got, dict), "%s: %r" % (where, got)
        for k, v in doc.items():
            assert k in got, "%s lacks %s: %r" % (where, k, got)
            like(v, got[k], where + "." + k)
    elif isinstance(doc, list):
        assert isinstance(got, list) and len(got) >= len(doc), "%s: %r" % (where, got)
        for i, v in enumerate(doc):
            like(v, got[i], "%s[%d]" % (where, i))
    elif isinstance(doc, bool) or isinstance(doc, str) or doc is None:
        assert got == doc, "%s: %r, the text says %r" % (where, got, doc)
    else:
        assert isinstance(got, (int, float)) and not isinstance(got, bool), \
            "%s: %r is not a number" % (where, got)


class Runner:
    def __init__(self, tmp):
        self.tmp = tmp
        self.panel = None

    def close(self):
        if self.panel:
            self.panel.stop()
        self.panel = None

    def port(self):
        return str(self.panel.port) if self.panel else "8615"

    def start(self, words, answer):
        """A panel as the text starts it: on a free port of the address it
        names."""
        args = words[1:]
        listen = "127.0.0.1:0"
        if "--listen" in args:
            i = args.index("--listen")
            listen = re.sub(r":8615$", ":0", args[i + 1])
            args = args[:i] + args[i + 2:]
        expected = answer[1].splitlines() if answer else []
        if any("reachable from other machines" in line for line in expected):
            r = run_panel("--listen", listen, *args)
            assert r.returncode == 2
            said = r.stderr.replace(":0 ", ":8615 ").splitlines()
            assert said == expected, said
            return
        self.close()
        cwd = os.getcwd()
        os.chdir(self.tmp)
        try:
            self.panel = Panel(*args, listen=listen)
        finally:
            os.chdir(cwd)
        printed = [plain(line.replace(":%d/" % self.panel.port, ":8615/"))
                   for line in self.panel.lines]
        for line in expected:
            assert line in printed, (line, printed)

    def run(self, block, answer):
        out = None
        for line in block.strip().splitlines():
            words = shlex.split(line)
            if words and words[0].endswith("kmc2615-panel"):
                self.start(words, answer)
                out = None  # the answer was the panel's
                continue
            cmd = line.replace("8615", self.port())
            r = subprocess.run(["bash", "-c", cmd], cwd=self.tmp, capture_output=True, text=True,
                               timeout=30)
            assert r.returncode == 0, (cmd, r.stdout, r.stderr)
            out = plain(r.stdout.replace(self.port(), "8615"))
        if out is None or answer is None:
            return
        lang, text = answer
        if lang == "json":
            like(json.loads(text), json.loads(out))
        else:
            got = out.splitlines()
            want = text.splitlines()
            assert got[:len(want)] == want, (got, want)


def run_all(tmp, path, section=None):
    with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
        text = f.read()
    if section:
        text = text[text.index(section):]
        text = text[:text.find("\n## ", 1)]
    found = examples(text)
    assert found, path
    runner = Runner(tmp)
    try:
        for block, answer in found:
            runner.run(block, answer)
    finally:
        runner.close()


def test_every_command_of_the_panels_document(tmp_path):
    run_all(tmp_path, "docs/panel.md")


def test_the_readmes_panel_command(tmp_path):
    run_all(tmp_path, "README.md", "## The web panel")


def test_the_help_names_every_option():
    r = subprocess.run([PANEL, "--help"], capture_output=True, text=True, timeout=10)
    assert r.returncode == 0
    for option in ["--library", "--hardware", "--listen", "--token-file", "--new-token", "--host",
                   "--lease-ms", "--on-disconnect"]:
        assert option in r.stdout, option
