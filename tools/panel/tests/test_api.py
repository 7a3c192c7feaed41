"""The panel's JSON API on the simulated card: bad input, the one
controller, the jog lease, lost contact, Host and Origin, the token."""
import json
import os
import signal
import threading
import time

import pytest
import requests

from conftest import Panel, run_panel

JSON = {"Content-Type": "application/json"}


def post(session, panel, path, body, headers=None):
    """POSTs `body` (an object, or bytes/str as they are) to the panel."""
    data = body if isinstance(body, (bytes, str)) else json.dumps(body)
    h = dict(JSON)
    h.update(headers or {})
    return session.post(panel.url(path), data=data, headers=h, timeout=5)


def at_rest(panel):
    """What must not change when a call is refused: positions, drives,
    outputs, inputs."""
    s = panel.state()
    return [(c["outputs"], [(a["command"], a["state"], a["inputs"]) for a in c["axes"]], c["emg"])
            for c in s["cards"]]


BIG = "x" * 5000
BAD = [
    # (path, body, content type, status, part of the error)
    ("/api/jog", '{"card":0,', None, 400, "malformed JSON"),
    ("/api/jog", "", None, 400, "must be a JSON object"),
    ("/api/jog", "[0, 1]", None, 400, "must be a JSON object, not array"),
    ("/api/jog", '{"card":0,"axis":1,"direction":"plus","speeed":5}', None, 400,
     "unknown field 'speeed'"),
    ("/api/jog", '{"card":0,"card":0,"axis":1,"direction":"plus"}', None, 400, "given twice"),
    ("/api/jog", {"card": 1, "axis": 1, "direction": "plus"}, None, 404, "card 1 does not exist"),
    ("/api/jog", {"card": -1, "axis": 1, "direction": "plus"}, None, 404, "does not exist"),
    ("/api/jog", {"card": "0", "axis": 1, "direction": "plus"}, None, 400,
     "card must be an integer"),
    ("/api/jog", {"card": 0, "axis": 0, "direction": "plus"}, None, 400, "axis 0 is out of range"),
    ("/api/jog", {"card": 0, "axis": 5, "direction": "plus"}, None, 400, "axis 5 is out of range"),
    ("/api/jog", {"card": 0, "axis": 1.0, "direction": "plus"}, None, 400,
     "axis must be an integer"),
    ("/api/jog", {"card": 0, "axis": True, "direction": "plus"}, None, 400,
     "axis must be an integer"),
    ("/api/jog", {"card": 0, "axis": 1}, None, 400, "'direction' is missing"),
    ("/api/jog", {"card": 0, "axis": 1, "direction": "up"}, None, 400,
     "must be \"plus\" or \"minus\""),
    ("/api/jog", {"card": 0, "axis": 1, "direction": 1}, None, 400, "direction must be a string"),
    ("/api/jog", {"card": 0, "axis": 1, "direction": "plus", "speed": 8001}, None, 400,
     "speed 8001 is out of range: 0 to 8000"),
    ("/api/jog", {"card": 0, "axis": 1, "direction": "plus", "startv": 0}, None, 400,
     "startv 0 is out of range"),
    ("/api/jog", {"card": 0, "axis": 1, "direction": "plus", "acc": 0}, None, 400,
     "acc 0 is out of range"),
    ("/api/jog", '{"card":0,"axis":1,"direction":"plus","speed":99999999999999999999999}', None,
     400, "speed must be an integer"),
    ("/api/jog", '{"card":0,"axis":1,"direction":"plus","speed":18446744073709551615}', None,
     400, "out of range"),
    ("/api/jog", b'{"card":0,"axis":1,"direction":"pl\xffus"}', None, 400, "malformed JSON"),
    ("/api/jog", {"card": 0, "axis": 1, "direction": "plus"}, "text/plain", 415,
     "Content-Type: application/json"),
    ("/api/jog", '{"card":0,"pad":"%s"}' % BIG, None, 413, "larger than 4096 bytes"),
    ("/api/move", {"card": 0, "axis": 1}, None, 400, "either 'pulses' (relative) or 'target'"),
    ("/api/move", {"card": 0, "axis": 1, "pulses": 5, "target": 5}, None, 400, "either"),
    ("/api/move", {"card": 0, "axis": 1, "pulses": 2147483648}, None, 400,
     "pulses 2147483648 is out of range"),
    ("/api/move", {"card": 0, "axis": 1, "target": -2147483649}, None, 400,
     "target -2147483649 is out of range"),
    ("/api/move", {"card": 0, "axis": 1, "pulses": "100"}, None, 400, "pulses must be an integer"),
    ("/api/move", {"card": 0, "axis": 1, "pulses": 1e3}, None, 400, "not the number 1000.0"),
    ("/api/home", {"card": 0, "axis": 1, "home_speed": 0}, None, 400, "home_speed 0 is out of range"),
    ("/api/home", {"card": 0, "axis": 1, "index": 1}, None, 400, "index must be true or false"),
    ("/api/home", {"card": 0, "axis": 1, "direction": "down"}, None, 400, "plus\" or \"minus"),
    ("/api/output", {"card": 0, "output": "KMC_OUT_GEN16", "value": 1}, None, 404,
     "no output 'KMC_OUT_GEN16'"),
    ("/api/output", {"card": 0, "output": "GEN0", "value": 1}, None, 404, "no output 'GEN0'"),
    ("/api/output", {"card": 0, "output": "KMC_OUT_GEN0", "value": 2}, None, 400,
     "value 2 is out of range: 0 (off) or 1 (on)"),
    ("/api/output", {"card": 0, "output": "KMC_OUT_GEN0", "value": True}, None, 400,
     "value must be an integer"),
    ("/api/output", {"card": 0, "output": ["KMC_OUT_GEN0"], "value": 1}, None, 400,
     "output must be a string, not an array"),
    ("/api/output", {"card": 0, "value": 1}, None, 400, "'output' is missing"),
    ("/api/sim/input", {"card": 0, "axis": 1, "input": "KMCSIM_IN_NOPE", "level": 0}, None, 404,
     "no input 'KMCSIM_IN_NOPE'"),
    ("/api/sim/input", {"card": 0, "axis": 1, "input": "KMCSIM_IN_EMG", "level": 0}, None, 400,
     "takes no axis"),
    ("/api/sim/input", {"card": 0, "input": "KMCSIM_IN_LMT_PLUS", "level": 0}, None, 400,
     "'axis' is missing"),
    ("/api/sim/input", {"card": 0, "axis": 1, "input": "KMCSIM_IN_LMT_PLUS", "level": -1}, None,
     400, "level -1 is out of range"),
    ("/api/stop", {"axis": 1}, None, 400, "an axis needs its card"),
    ("/api/stop", {"card": 0, "axis": 9}, None, 400, "axis 9 is out of range"),
    ("/api/stop", {"card": 0, "sudden": "yes"}, None, 400, "sudden must be true or false"),
    ("/api/stop", "{", "text/plain", 400, "malformed JSON"),
    ("/api/control", {"take": True}, None, 400, "unknown field 'take'"),
    ("/api/nothing", {}, None, 404, "no such call"),
]


@pytest.mark.parametrize("path,body,ctype,status,error", BAD,
                         ids=["%s %s" % (b[0], b[4][:30]) for b in BAD])
def test_bad_input_is_refused_and_calls_nothing(panel, path, body, ctype, status, error):
    c = panel.client(control=True)
    before = at_rest(panel)
    headers = {"Content-Type": ctype} if ctype else None
    r = post(c, panel, path, body, headers)
    assert r.status_code == status, r.text
    assert r.headers["Content-Type"] == "application/json"
    assert error in r.json()["error"]
    time.sleep(0.05)
    assert at_rest(panel) == before
    # The panel still answers.
    assert panel.state()["cards"][0]["axes"][0]["state"] == "idle"


def test_no_get_changes_anything(panel):
    c = panel.client(control=True)
    for path in ["/api/jog", "/api/move", "/api/home", "/api/stop", "/api/output",
                 "/api/sim/input", "/api/control"]:
        r = c.get(panel.url(path), timeout=5)
        assert r.status_code == 405, path
        assert r.headers["Allow"] == "POST"
        assert "takes a POST" in r.json()["error"]
    r = post(c, panel, "/api/state", {})
    assert r.status_code == 405 and r.headers["Allow"] == "GET"


def test_only_the_controller_starts_anything_anyone_stops(panel):
    a = panel.client()
    b = panel.client()
    # Nobody controls at first.
    r = post(a, panel, "/api/move", {"card": 0, "axis": 1, "pulses": 100})
    assert r.status_code == 403 and "no client has control" in r.json()["error"]
    assert post(a, panel, "/api/control", {}).json() == {"controller": True}
    assert panel.state(a)["you"] == {"controller": True}
    assert panel.state(b)["you"] == {"controller": False}
    for path, body in [("/api/jog", {"card": 0, "axis": 1, "direction": "plus"}),
                       ("/api/move", {"card": 0, "axis": 1, "pulses": 100}),
                       ("/api/home", {"card": 0, "axis": 1}),
                       ("/api/output", {"card": 0, "output": "KMC_OUT_GEN0", "value": 1}),
                       ("/api/sim/input", {"card": 0, "input": "KMCSIM_IN_EMG", "level": 0})]:
        r = post(b, panel, path, body)
        assert r.status_code == 403, path
        assert "another client has control" in r.json()["error"]
    time.sleep(0.1)
    assert panel.state()["cards"][0]["outputs"]["KMC_OUT_GEN0"] == 0
    # A moves; B, watching, may stop it.
    assert post(a, panel, "/api/move", {"card": 0, "axis": 1, "pulses": 100000}).status_code == 200
    panel.wait_axis(lambda x: x["state"] == "driving")
    r = post(b, panel, "/api/stop", {"card": 0, "axis": 1})
    assert r.status_code == 200 and r.json()["stopped"] == [{"card": 0, "axis": 1}]
    assert panel.wait_axis(lambda x: x["state"] == "idle")["ended"] == "ended on a stop command"
    # A stop from a client that has no session yet, of any content type
    # (a beacon from a closing page).
    r = requests.post(panel.url("/api/stop"), data="{}", headers={"Content-Type": "text/plain"},
                      timeout=5)
    assert r.status_code == 200 and len(r.json()["stopped"]) == 4


def test_taking_control_ends_the_old_controllers_jogs(panel):
    a = panel.client(control=True)
    b = panel.client()
    lease = post(a, panel, "/api/jog", {"card": 0, "axis": 2, "direction": "minus"}).json()["lease"]
    panel.wait_axis(lambda x: x["state"] == "driving", axis=2)
    assert post(b, panel, "/api/control", {}).json() == {"controller": True}
    panel.wait_axis(lambda x: x["state"] in ("stopping", "idle"), timeout=0.2, axis=2)
    # A's renewal is refused: it no longer controls.
    r = post(a, panel, "/api/jog", {"card": 0, "axis": 2, "lease": lease})
    assert r.status_code == 403
    assert panel.wait_axis(lambda x: x["state"] == "idle", axis=2)["command"] < 0


def renew_for(panel, session, body, lease, seconds):
    end = time.monotonic() + seconds
    last = time.monotonic()
    while time.monotonic() < end:
        r = post(session, panel, "/api/jog", dict(body, lease=lease))
        assert r.status_code == 200, r.text
        last = time.monotonic()
        time.sleep(0.1)
    return last


def test_a_jog_runs_while_renewed_and_stops_without_renewal(panel):
    c = panel.client(control=True)
    body = {"card": 0, "axis": 1}
    r = post(c, panel, "/api/jog", dict(body, direction="plus", speed=1000, startv=100, acc=50))
    assert r.status_code == 200 and r.json()["lease_ms"] == 300
    lease = r.json()["lease"]
    last = renew_for(panel, c, body, lease, 0.8)
    assert panel.axis()["state"] == "driving"
    assert panel.axis()["profile"] == {"startv": 100, "speed": 1000, "acc": 50}
    a = panel.wait_axis(lambda x: x["state"] != "driving", timeout=1.0)
    stopped_after = time.monotonic() - last
    assert 0.25 < stopped_after < 0.6, stopped_after
    panel.wait_axis(lambda x: x["state"] == "idle")
    # The lease is spent: renewing it starts nothing.
    r = post(c, panel, "/api/jog", dict(body, lease=lease))
    assert r.status_code == 409 and "has ended" in r.json()["error"]
    assert panel.axis()["state"] == "idle"
    assert a["command"] > 0


def test_a_jog_cannot_start_on_a_driving_axis(panel):
    c = panel.client(control=True)
    assert post(c, panel, "/api/move", {"card": 0, "axis": 3, "pulses": -50000}).status_code == 200
    r = post(c, panel, "/api/jog", {"card": 0, "axis": 3, "direction": "plus"})
    assert r.status_code == 409 and "is driving" in r.json()["error"]


class Stream:
    """An open event stream of a client's session."""

    def __init__(self, panel, session):
        self.r = session.get(panel.url("/api/events"), stream=True, timeout=5)
        assert self.r.status_code == 200
        assert self.r.headers["Content-Type"] == "text/event-stream"
        self.events = []
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        event = {}
        try:
            for line in self.r.iter_lines(decode_unicode=True):
                if line == "":
                    if event:
                        self.events.append(event)
                    event = {}
                elif ":" in line:
                    k, v = line.split(":", 1)
                    event[k] = v.strip()
        except Exception:  # the stream was closed under it
            pass

    def close(self):
        self.r.raw._fp.fp.raw._sock.shutdown(2)
        self.r.close()


def test_the_event_stream_sends_state_at_20_per_second_and_control(panel):
    c = panel.client(control=True)
    s = Stream(panel, c)
    time.sleep(1.0)
    s.close()
    s.events = [e for e in s.events if "data" in e]
    kinds = [e.get("event") for e in s.events]
    assert kinds[0] == "control"
    assert json.loads(s.events[0]["data"]) == {"controller": True, "controlled": True}
    states = [json.loads(e["data"]) for e in s.events if e.get("event") == "state"]
    assert len(states) >= 20
    seqs = [st["seq"] for st in states]
    assert seqs == sorted(seqs)


def test_closing_the_event_stream_stops_the_jog_at_once(panel):
    c = panel.client(control=True)
    s = Stream(panel, c)
    body = {"card": 0, "axis": 1}
    lease = post(c, panel, "/api/jog", dict(body, direction="plus")).json()["lease"]
    renew_for(panel, c, body, lease, 0.3)
    s.close()
    closed = time.monotonic()
    panel.wait_axis(lambda x: x["state"] in ("stopping", "idle"), timeout=1.0)
    assert time.monotonic() - closed < 0.25
    # The controller's page went away: it no longer controls.
    assert panel.state(c)["controlled"] is False


@pytest.mark.parametrize("keep", [False, True])
def test_a_lost_controllers_moves_stop_unless_kept(start_panel, keep):
    panel = start_panel(*(["--on-disconnect", "keep"] if keep else []))
    c = panel.client(control=True)
    s = Stream(panel, c)
    assert post(c, panel, "/api/move", {"card": 0, "axis": 4, "pulses": 20000}).status_code == 200
    panel.wait_axis(lambda x: x["state"] == "driving", axis=4)
    s.close()
    time.sleep(0.3)
    a = panel.axis(axis=4)
    if keep:
        assert a["state"] == "driving"
        assert panel.wait_axis(lambda x: x["state"] == "idle", timeout=15,
                               axis=4)["command"] == 20000
    else:
        assert a["state"] in ("stopping", "idle")
        assert panel.wait_axis(lambda x: x["state"] == "idle", axis=4)["command"] < 20000


def test_moves_homing_outputs_and_simulated_inputs(panel):
    c = panel.client(control=True)
    r = post(c, panel, "/api/move", {"card": 0, "axis": 2, "pulses": 3000, "speed": 4000})
    assert r.json() == {"pulses": 3000}
    assert panel.wait_axis(lambda x: x["state"] == "idle" and x["ended"], axis=2) == \
        panel.axis(axis=2)
    a = panel.axis(axis=2)
    assert (a["command"], a["ended"]) == (3000, "pulses done")
    r = post(c, panel, "/api/move", {"card": 0, "axis": 2, "target": -1000})
    assert r.json() == {"pulses": -4000}
    assert panel.wait_axis(lambda x: x["state"] == "idle" and x["command"] == -1000, axis=2)
    # The plus limit ends a plus drive.
    post(c, panel, "/api/sim/input", {"card": 0, "axis": 3, "input": "KMCSIM_IN_LMT_PLUS",
                                      "level": 0})
    panel.wait_axis(lambda x: x["inputs"]["LMT+"] == 1, axis=3)
    lease = post(c, panel, "/api/jog", {"card": 0, "axis": 3, "direction": "plus"}).json()
    assert panel.wait_axis(lambda x: x["state"] == "idle" and x["ended"], axis=3)["ended"] == \
        "ended on LMT+"
    post(c, panel, "/api/sim/input", {"card": 0, "axis": 3, "input": "KMCSIM_IN_LMT_PLUS",
                                      "level": 1})
    assert lease
    # Homing: near home, then home.
    assert post(c, panel, "/api/home", {"card": 0, "axis": 1}).json() == {"homing": True}
    panel.wait_axis(lambda x: x["state"] == "homing")
    for name in ("KMCSIM_IN_STOP0", "KMCSIM_IN_STOP1"):
        time.sleep(0.1)
        post(c, panel, "/api/sim/input", {"card": 0, "axis": 1, "input": name, "level": 0})
    a = panel.wait_axis(lambda x: x["state"] == "idle")
    assert a["ended"].startswith("ended on STOP") or a["ended"] == "homing done"
    assert a["command"] == 0
    # Outputs and EMG.
    r = post(c, panel, "/api/output", {"card": 0, "output": "KMC_OUT2_3", "value": 1})
    assert r.json() == {"output": "KMC_OUT2_3", "value": 1}
    post(c, panel, "/api/sim/input", {"card": 0, "input": "KMCSIM_IN_EMG", "level": 0})
    time.sleep(0.1)
    assert panel.state()["cards"][0]["outputs"]["KMC_OUT2_3"] == 1
    assert panel.state()["cards"][0]["emg"] is True


def test_host_and_origin_must_be_the_panels(panel):
    c = panel.client(control=True)
    for host in ["evil.example:%d" % panel.port, "127.0.0.1:1", "localhost.evil.example"]:
        for path in ["/", "/api/state", "/api/events"]:
            r = requests.get(panel.url(path), headers={"Host": host}, timeout=5)
            assert r.status_code == 403, (host, path)
            assert "is not this panel's address" in r.json()["error"]
        r = post(c, panel, "/api/move", {"card": 0, "axis": 1, "pulses": 10},
                 headers={"Host": host})
        assert r.status_code == 403
    r = requests.get(panel.url("/api/state"), headers={"Host": "localhost:%d" % panel.port},
                     timeout=5)
    assert r.status_code == 200
    for origin in ["http://evil.example", "http://localhost:%d" % (panel.port + 1), "null"]:
        r = post(c, panel, "/api/move", {"card": 0, "axis": 1, "pulses": 10},
                 headers={"Origin": origin})
        assert r.status_code == 403 and "Origin" in r.json()["error"]
    assert panel.axis()["state"] == "idle"
    r = post(c, panel, "/api/output", {"card": 0, "output": "KMC_OUT_GEN1", "value": 1},
             headers={"Origin": panel.base})
    assert r.status_code == 200


def test_the_page_is_served_with_a_strong_etag(panel):
    r = requests.get(panel.url("/"), timeout=5)
    assert r.status_code == 200 and "text/html" in r.headers["Content-Type"]
    assert "<title>KMC2615 panel</title>" in r.text
    tag = r.headers["ETag"]
    assert tag.startswith('"') and r.headers["Cache-Control"] == "no-cache"
    assert r.headers["X-Frame-Options"] == "DENY"
    r = requests.get(panel.url("/"), headers={"If-None-Match": tag}, timeout=5)
    assert r.status_code == 304 and r.content == b""
    for path in ["/panel.js", "/panel.css", "/vendor/uplot/uPlot.iife.min.js",
                 "/vendor/uplot/uPlot.min.css", "/vendor/uplot/LICENSE"]:
        assert requests.get(panel.url(path), timeout=5).status_code == 200, path
    assert requests.get(panel.url("/nothing.js"), timeout=5).status_code == 404


@pytest.mark.parametrize("listen", ["0.0.0.0:0", "[::]:0"])
def test_an_address_other_machines_reach_needs_a_token(listen):
    r = run_panel("--listen", listen)
    assert r.returncode == 2
    assert "is reachable from other machines: give --token-file FILE or --new-token" in r.stderr


def test_a_token_file_must_hold_a_token(tmp_path):
    f = tmp_path / "token"
    for bad in ["short", "a token with spaces in it", "token#that-breaks-links"]:
        f.write_text(bad + "\n")
        r = run_panel("--listen", "0.0.0.0:0", "--token-file", str(f))
        assert r.returncode == 2 and "16 to 256 letters, digits or - . _ ~ + / =" in r.stderr
    r = run_panel("--token-file", str(tmp_path / "absent"))
    assert r.returncode == 2 and "cannot read" in r.stderr


def test_with_a_token_every_call_needs_it(start_panel, tmp_path):
    token = "s3cret-token-0123456789"
    f = tmp_path / "token"
    f.write_text(token + "\n")
    os.chmod(f, 0o600)
    panel = start_panel("--token-file", str(f), listen="0.0.0.0:0")
    assert any("?token=TOKEN" in line for line in panel.lines)
    assert not any(token in line for line in panel.lines)
    for path in ["/", "/panel.js", "/api/state", "/api/events"]:
        r = requests.get(panel.url(path), timeout=5)
        assert r.status_code == 401 and "needs its token" in r.json()["error"], path
    r = requests.post(panel.url("/api/stop"), json={}, timeout=5)
    assert r.status_code == 401
    bad = {"Authorization": "Bearer " + token[:-1] + "x"}
    assert requests.get(panel.url("/api/state"), headers=bad, timeout=5).status_code == 401
    good = {"Authorization": "Bearer " + token}
    assert requests.get(panel.url("/api/state"), headers=good, timeout=5).status_code == 200
    s = requests.Session()
    panel.sessions.append(s)
    assert s.get(panel.url("/?token=wrong"), timeout=5).status_code == 401
    # The link: its token becomes a cookie, and the address loses it.
    r = s.get(panel.url("/?token=" + token), timeout=5, allow_redirects=False)
    assert r.status_code == 303 and r.headers["Location"] == "/"
    assert "HttpOnly" in r.headers["Set-Cookie"] and "SameSite=Strict" in r.headers["Set-Cookie"]
    assert s.get(panel.url("/"), timeout=5).status_code == 200
    assert s.post(panel.url("/api/control"), json={}, timeout=5).status_code == 200


def test_a_new_token_is_printed_once(start_panel):
    panel = start_panel("--new-token", listen="0.0.0.0:0")
    link = [line for line in panel.lines if "?token=" in line]
    assert len(link) == 1
    token = panel.link.split("?token=")[1]
    assert len(token) >= 16
    s = requests.Session()
    panel.sessions.append(s)
    url = panel.url("/?token=" + token)
    assert s.get(url, timeout=5).status_code == 200
    assert s.get(panel.url("/api/state"), timeout=5).status_code == 200
    assert requests.get(panel.url("/api/state"), timeout=5).status_code == 401


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGINT])
def test_leaving_stops_every_axis_it_started(sig):
    panel = Panel()
    c = panel.client(control=True)
    for axis in (1, 2):
        assert post(c, panel, "/api/move", {"card": 0, "axis": axis, "pulses": 10**6}).ok
    panel.wait_axis(lambda x: x["state"] == "driving", axis=2)
    status, out = panel.stop(sig)
    assert status == 0, out
    assert "stopped and left" in out


def test_bad_options_are_refused():
    for args, said in [(["--listen", "127.0.0.1"], "is not HOST:PORT"),
                       (["--listen", "nowhere:80"], "is not an IP address"),
                       (["--lease-ms", "10"], "is not a number from 50 to 5000"),
                       (["--on-disconnect", "maybe"], "is not stop or keep"),
                       (["--frobnicate"], "unknown argument"),
                       (["--library", "/nonexistent/lib.so"], "cannot load")]:
        r = run_panel(*args)
        assert r.returncode == 2, args
        assert said in r.stderr, (args, r.stderr)
