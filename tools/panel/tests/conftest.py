"""The panel program on the simulated card, for the API and page tests.

KMC_PANEL names the program; it finds the simulator library through its
run path. Every panel listens on a free port of 127.0.0.1 unless a test
says otherwise, and only 127.0.0.0/8 is ever sent to.
"""
import json
import os
import re
import queue
import signal
import subprocess
import threading
import time

import pytest
import requests

PANEL = os.environ.get("KMC_PANEL", "kmc2615-panel")
# Words before the program: the emulator of a cross build (Wine).
PREFIX = json.loads(os.environ.get("KMC_PANEL_PREFIX", "[]"))
START_SECONDS = float(os.environ.get("KMC_PANEL_START_SECONDS", "20"))


class Panel:
    """A running kmc2615-panel: its address and the lines it printed."""

    def __init__(self, *args, listen="127.0.0.1:0"):
        self.args = [*PREFIX, PANEL, "--listen", listen, *args]
        self.proc = subprocess.Popen(self.args, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.sessions = []
        self.port = None
        self.link = None
        # The lines come through a thread: a buffered pipe does not tell
        # select() about lines it already holds.
        lines = queue.Queue()
        threading.Thread(target=self._read, args=(lines,), daemon=True).start()
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            try:
                line = lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                break
            self.lines.append(line.rstrip("\r\n"))
            m = re.search(r"open (http://\S+?:(\d+)/\S*)", line)
            if m:
                self.link = m.group(1)
                self.port = int(m.group(2))
            if "Ctrl-C" in line:
                break
        self._rest = lines
        if self.port is None:
            self.proc.kill()
            self.proc.wait()
            err = self.proc.stderr.read()
            out = ""
            raise RuntimeError("the panel did not start: %s %s %s" % (self.lines, out, err))
        self.base = "http://127.0.0.1:%d" % self.port

    def _read(self, lines):
        for line in self.proc.stdout:
            lines.put(line)
        self.proc.stdout.close()
        lines.put(None)

    def url(self, path):
        return self.base + path

    def client(self, control=False):
        """A client with a session of its own; with control, it takes control."""
        s = requests.Session()
        self.sessions.append(s)
        s.get(self.url("/api/state"), timeout=5)
        if control:
            r = s.post(self.url("/api/control"), json={}, timeout=5)
            assert r.status_code == 200, r.text
        return s

    def state(self, session=None):
        r = (session or requests).get(self.url("/api/state"), timeout=5)
        assert r.status_code == 200, r.text
        return r.json()

    def axis(self, card=0, axis=1, session=None):
        return self.state(session)["cards"][card]["axes"][axis - 1]

    def wait_axis(self, test, timeout=3.0, card=0, axis=1):
        """Polls the state until test(axis) holds; returns that axis."""
        deadline = time.monotonic() + timeout
        while True:
            a = self.axis(card, axis)
            if test(a):
                return a
            if time.monotonic() > deadline:
                raise AssertionError("axis never got there: %s" % json.dumps(a))
            time.sleep(0.01)

    def stop(self, sig=signal.SIGTERM):
        """Ends the panel as a user would; returns (status, output)."""
        if getattr(self, "result", None):
            return self.result
        for s in self.sessions:
            s.close()
        self.sessions = []
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        try:
            self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        out = []
        while True:
            line = self._rest.get(timeout=5)
            if line is None:
                break
            out.append(line)
        err = self.proc.stderr.read()
        self.proc.stderr.close()
        self.result = (self.proc.returncode,
                       "\n".join(self.lines) + "\n" + "".join(out) + err)
        return self.result


@pytest.fixture
def panel():
    p = Panel()
    yield p
    p.stop()


@pytest.fixture
def start_panel():
    """Starts panels with the arguments given; ends them after the test."""
    started = []

    def start(*args, **kw):
        p = Panel(*args, **kw)
        started.append(p)
        return p

    yield start
    for p in started:
        p.stop()


def run_panel(*args, timeout=20):
    """The panel run to its end (one that refuses to start)."""
    return subprocess.run([*PREFIX, PANEL, *args], capture_output=True, text=True,
                          timeout=timeout)
