"""kmc2615-panel.exe under Wine, on the simulator's KMC2615.dll beside it,
serving its page and API to this (Linux) machine's client."""
import json
import time

import requests

from conftest import Panel


def test_the_windows_panel_serves_the_simulated_card():
    panel = Panel()
    try:
        assert any("1 simulated card" in line for line in panel.lines), panel.lines
        r = requests.get(panel.url("/"), timeout=10)
        assert r.status_code == 200 and "<title>KMC2615 panel</title>" in r.text
        assert requests.get(panel.url("/vendor/uplot/uPlot.iife.min.js"), timeout=10).ok
        c = panel.client(control=True)
        assert panel.state(c)["simulator"] is True
        body = {"card": 0, "axis": 1}
        r = c.post(panel.url("/api/jog"), json=dict(body, direction="plus"), timeout=10)
        assert r.status_code == 200, r.text
        lease = r.json()["lease"]
        for _ in range(5):
            time.sleep(0.1)
            assert c.post(panel.url("/api/jog"), json=dict(body, lease=lease), timeout=10).ok
        assert panel.axis()["state"] == "driving"
        # No more renewals: the lease ends the jog.
        a = panel.wait_axis(lambda x: x["state"] == "idle", timeout=5)
        assert a["command"] > 0 and a["ended"] == "ended on a stop command"
        r = c.post(panel.url("/api/move"), data='{"card":0,"axis":9}',
                   headers={"Content-Type": "application/json"}, timeout=10)
        assert r.status_code == 400 and "axis 9 is out of range" in json.loads(r.text)["error"]
        with c.get(panel.url("/api/events"), stream=True, timeout=10) as s:
            assert s.headers["Content-Type"] == "text/event-stream"
            assert next(s.iter_lines()) == b"retry: 1000"
    finally:
        panel.stop()
