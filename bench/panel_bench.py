#!/usr/bin/env python3
"""kmc2615-panel on the simulated card: how many states a second reach each
of 1 and 10 event-stream clients, what each client costs the panel in
processor time, and how long a jog request takes to its library call.

Usage: bench/panel_bench.py PANEL [SECONDS]
  PANEL    the program (a Release build: build/bench/tools/panel/kmc2615-panel)
  SECONDS  how long each measurement runs (5)

A jog request is timed at the client, from sending it to its answer: the
panel answers after the library call, so this bounds the time to the call
from above. Linux only (the processor time comes from /proc).
"""
import http.client
import json
import os
import re
import socket
import statistics
import subprocess
import sys
import threading
import time


def start(panel):
    p = subprocess.Popen([panel, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE, text=True)
    for line in p.stdout:
        m = re.search(r"open http://127\.0\.0\.1:(\d+)/", line)
        if m:
            return p, int(m.group(1))
    raise SystemExit("the panel did not start")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Client(threading.Thread):
    """An event-stream client that counts the states it receives."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.sendall(b"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port)
        self.states = 0
        self.counting = False
        self.stopped = False

    def run(self):
        buf = b""
        while not self.stopped:
            try:
                data = self.sock.recv(65536)
            except OSError:
                return
            if not data:
                return
            buf += data
            while b"\n\n" in buf:
                frame, buf = buf.split(b"\n\n", 1)
                if self.counting and frame.startswith(b"event: state"):
                    self.states += 1

    def close(self):
        self.stopped = True
        self.sock.close()


def streams(proc, port, n, seconds):
    clients = [Client(port) for _ in range(n)]
    for c in clients:
        c.start()
    time.sleep(0.5)
    cpu0 = cpu_seconds(proc.pid)
    for c in clients:
        c.counting = True
    time.sleep(seconds)
    for c in clients:
        c.counting = False
    cpu = cpu_seconds(proc.pid) - cpu0
    rates = [c.states / seconds for c in clients]
    for c in clients:
        c.close()
    return min(rates), statistics.mean(rates), cpu / seconds


def request(conn, path, body, cookie):
    conn.request("POST", path, json.dumps(body),
                 {"Content-Type": "application/json", "Cookie": cookie})
    r = conn.getresponse()
    data = r.read()
    return r.status, json.loads(data), r.getheader("Set-Cookie")


def jog_latency(port, count=300):
    conn = http.client.HTTPConnection("127.0.0.1", port)
    conn.request("GET", "/api/state")
    r = conn.getresponse()
    r.read()
    cookie = r.getheader("Set-Cookie").split(";")[0]
    request(conn, "/api/control", {}, cookie)
    times = []
    for i in range(count):
        t0 = time.perf_counter()
        status, answer, _ = request(conn, "/api/jog",
                                    {"card": 0, "axis": 1 + i % 4, "direction": "plus"}, cookie)
        times.append(time.perf_counter() - t0)
        assert status == 200, answer
        request(conn, "/api/stop", {"card": 0, "axis": 1 + i % 4, "sudden": True}, cookie)
        time.sleep(0.02)  # the sudden stop ends the drive at once; the next jog finds it idle
    conn.close()
    return statistics.median(times), max(times)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    panel = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    proc, port = start(panel)
    try:
        time.sleep(0.5)
        cpu0 = cpu_seconds(proc.pid)
        time.sleep(seconds)
        base = (cpu_seconds(proc.pid) - cpu0) / seconds
        print("no client: the panel uses %.2f %% of a core (sampling the card)" % (100 * base))
        for n in (1, 10):
            low, mean, cpu = streams(proc, port, n, seconds)
            print("%2d clients: %.1f states/s to each (lowest %.1f); %.2f %% of a core per client"
                  % (n, mean, low, 100 * max(0.0, cpu - base) / n))
        median, worst = jog_latency(port)
        print("jog request to its answer (after the library call): median %.2f ms, worst %.2f ms"
              % (1000 * median, 1000 * worst))
    finally:
        proc.terminate()
        proc.wait()


if __name__ == "__main__":
    main()
