"""The panel's page in headless Chromium (Selenium, Debian's chromium and
chromedriver), against the program on the simulated card."""
import base64
import os
import time

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from conftest import Panel

SOURCE = os.environ.get("KMC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../../.."))
SCREENSHOT = os.path.join(SOURCE, "docs", "panel.png")


def browser():
    o = webdriver.ChromeOptions()
    o.binary_location = os.environ.get("KMC_CHROMIUM", "/usr/bin/chromium")
    for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
              "--window-size=1400,1000", "--force-device-scale-factor=1", "--hide-scrollbars"]:
        o.add_argument(a)
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(os.environ.get("KMC_CHROMEDRIVER", "/usr/bin/chromedriver"))
    return webdriver.Chrome(service=service, options=o)


@pytest.fixture
def browsers():
    """Opens browsers, each with a profile (and so a session) of its own."""
    opened = []

    def open_one():
        d = browser()
        opened.append(d)
        return d

    yield open_one
    for d in opened:
        d.quit()


@pytest.fixture
def panel():
    """The panel with a lease of 1 s instead of 300 ms. The browser shares a
    loaded machine with the other builds' tests, and a page whose timers are
    held up past 300 ms loses its jog to the lease: right for a machine, but
    not what these tests look at. Each hold below outlasts the lease, so the
    page's renewals still carry it; the 300 ms lease itself is shown by the
    API tests, whose client renews on time."""
    p = Panel("--lease-ms", "1000")
    yield p
    p.stop()


@pytest.fixture
def page(panel, browsers):
    d = browsers()
    load(d, panel)
    return d


def load(d, panel):
    d.get(panel.base + "/")
    wait(lambda: d.find_element(By.ID, "link").text == "live", "the page never went live")


def wait(test, what, timeout=5.0):
    deadline = time.monotonic() + timeout
    while not test():
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(0.02)


def take_control(d):
    d.find_element(By.ID, "take-control").click()
    wait(lambda: d.find_element(By.ID, "control-state").text == "you have control", "no control")


def script_errors(d):
    # Refused calls show as failed loads ("network"); those are expected.
    return [e for e in d.get_log("browser")
            if e["level"] in ("SEVERE", "ERROR") and e.get("source") != "network"]


def field(d, card, axis, name):
    return d.find_element(By.CSS_SELECTOR, "#axis-%d-%d [data-field=%s]" % (card, axis, name)).text


def jog_button(d, axis, direction):
    return d.find_element(By.CSS_SELECTOR, '#axis-0-%d [data-jog="%s"]' % (axis, direction))


def test_the_page_shows_every_axis_without_script_errors(panel, page):
    axes = page.find_elements(By.CSS_SELECTOR, ".axis")
    assert [a.get_attribute("id") for a in axes] == ["axis-0-%d" % i for i in range(1, 5)]
    for a in axes:
        lamps = [l.text for l in a.find_elements(By.CSS_SELECTOR, ".lamps .lamp")]
        assert lamps[:7] == ["LMT+", "LMT−", "STOP0", "STOP1", "STOP2", "ALARM", "IN−POS"]
        assert len(a.find_elements(By.CSS_SELECTOR, "[data-output]")) == 4
        assert len(a.find_elements(By.CSS_SELECTOR, "[data-sim]")) == 6
    assert len(page.find_elements(By.CSS_SELECTOR, ".general [data-output]")) == 16
    assert page.find_element(By.ID, "stop-all").is_displayed()
    assert field(page, 0, 1, "state") == "idle"
    assert script_errors(page) == []


@pytest.mark.parametrize("how", ["mouse", "touch", "keys"])
def test_holding_jog_moves_the_axis_and_releasing_stops_it(panel, page, how):
    take_control(page)
    b = jog_button(page, 1, "plus")
    if how == "touch":
        # One touch, held for a second within one action sequence.
        touch = ActionBuilder(page, mouse=PointerInput("touch", "finger"))
        touch.pointer_action.move_to(b).pointer_down().pause(1.5).pointer_up()
        touch.perform()
        # It drove past the lease: the page renewed it.
        wait(lambda: int(field(page, 0, 1, "command")) > 1000, "the touch jog ended early")
    else:
        if how == "mouse":
            ActionChains(page).click_and_hold(b).perform()
        else:
            page.find_element(By.CSS_SELECTOR, "#axis-0-1 .name").click()
            ActionChains(page).key_down(Keys.ARROW_RIGHT).perform()
        # Held past the lease: the page renews it.
        time.sleep(1.5)
        a = panel.axis()
        assert a["state"] == "driving" and a["doing"] == "jog", a
        assert int(field(page, 0, 1, "command")) > 0
        if how == "mouse":
            ActionChains(page).release().perform()
        else:
            ActionChains(page).key_up(Keys.ARROW_RIGHT).perform()
    released = time.monotonic()
    panel.wait_axis(lambda x: x["state"] in ("stopping", "idle"), timeout=1.0)
    assert time.monotonic() - released < 0.4
    a = panel.wait_axis(lambda x: x["state"] == "idle")
    assert a["ended"] == "ended on a stop command"
    wait(lambda: field(page, 0, 1, "state") == "idle", "the page does not show the stop")
    assert script_errors(page) == []


def test_closing_the_tab_during_a_jog_stops_the_axis(panel, page):
    take_control(page)
    first = page.current_window_handle
    page.switch_to.new_window("tab")
    other = page.current_window_handle
    page.switch_to.window(first)
    ActionChains(page).click_and_hold(jog_button(page, 2, "minus")).perform()
    time.sleep(0.6)
    assert panel.axis(axis=2)["state"] == "driving"
    page.close()
    closed = time.monotonic()
    page.switch_to.window(other)
    panel.wait_axis(lambda x: x["state"] in ("stopping", "idle"), timeout=1.0, axis=2)
    assert time.monotonic() - closed < 0.5
    panel.wait_axis(lambda x: x["state"] == "idle", axis=2)


def test_a_second_browser_watches_its_jog_is_refused_its_stop_all_works(panel, page, browsers):
    take_control(page)
    other = browsers()
    load(other, panel)
    assert other.find_element(By.ID, "control-state").text == "watching: another client has control"
    ActionChains(other).click_and_hold(jog_button(other, 3, "plus")).perform()
    time.sleep(0.5)
    ActionChains(other).release().perform()
    assert panel.axis(axis=3)["state"] == "idle" and panel.axis(axis=3)["command"] == 0
    wait(lambda: "jog refused: another client has control" in
         other.find_element(By.ID, "messages").text, "the refusal is not shown")
    # The controller moves; STOP ALL in the watching browser stops it.
    axis = page.find_element(By.ID, "axis-0-3")
    value = axis.find_element(By.CSS_SELECTOR, ".move-value")
    value.clear()
    value.send_keys("500000")
    axis.find_element(By.CSS_SELECTOR, ".move-go").click()
    panel.wait_axis(lambda x: x["state"] == "driving", axis=3)
    other.find_element(By.ID, "stop-all").click()
    a = panel.wait_axis(lambda x: x["state"] == "idle", axis=3)
    assert 0 < a["command"] < 500000 and a["ended"] == "ended on a stop command"
    # Escape is STOP ALL too.
    axis.find_element(By.CSS_SELECTOR, ".move-go").click()
    panel.wait_axis(lambda x: x["state"] == "driving", axis=3)
    ActionChains(other).send_keys(Keys.ESCAPE).perform()
    panel.wait_axis(lambda x: x["state"] == "idle", axis=3)
    assert script_errors(page) == [] and script_errors(other) == []


def test_lamps_follow_the_simulated_inputs_and_outputs_switch(panel, page):
    take_control(page)
    lamp = page.find_element(By.CSS_SELECTOR, '#axis-0-2 [data-lamp="LMT+"]')
    assert "on" not in lamp.get_attribute("class").split()
    page.find_element(By.CSS_SELECTOR, '#axis-0-2 [data-sim="KMCSIM_IN_LMT_PLUS"]').click()
    wait(lambda: "on" in lamp.get_attribute("class").split(), "LMT+ does not light")
    assert panel.axis(axis=2)["inputs"]["LMT+"] == 1
    stop1 = page.find_element(By.CSS_SELECTOR, '#axis-0-2 [data-lamp="STOP1"]')
    assert "on" in stop1.get_attribute("class").split()  # high at rest
    page.find_element(By.CSS_SELECTOR, '#axis-0-2 [data-sim="KMCSIM_IN_STOP1"]').click()
    wait(lambda: "on" not in stop1.get_attribute("class").split(), "STOP1 does not go low")
    emg = page.find_element(By.CSS_SELECTOR, '#card-0 [data-lamp="EMG"]')
    page.find_element(By.CSS_SELECTOR, '[data-sim="KMCSIM_IN_EMG"]').click()
    wait(lambda: "on" in emg.get_attribute("class").split(), "EMG does not light")
    page.find_element(By.CSS_SELECTOR, '[data-output="KMC_OUT1_4"]').click()
    wait(lambda: panel.state()["cards"][0]["outputs"]["KMC_OUT1_4"] == 1, "OUT1 of axis 4")
    assert script_errors(page) == []


def test_the_chart_draws_and_the_link_loss_shows(start_panel, browsers):
    panel = start_panel()
    d = browsers()
    load(d, panel)
    wait(lambda: d.execute_script("return window.kmcPanel.chartDrawn()"), "no chart")
    assert d.find_elements(By.CSS_SELECTOR, "#chart canvas")
    wait(lambda: d.execute_script("return window.kmcPanel.samples.length") > 10, "few samples")
    panel.stop()
    wait(lambda: d.find_element(By.ID, "lost").is_displayed(), "LINK LOST is not shown", 2.0)
    assert d.find_element(By.ID, "link").text == "LINK LOST"


def png_difference(d, a, b):
    """The share of pixels that differ clearly between two PNGs, measured
    in the browser's own canvas."""
    return d.execute_async_script("""
        const [a, b, done] = arguments;
        const load = (src) => new Promise((ok, bad) => {
          const i = new Image(); i.onload = () => ok(i); i.onerror = bad; i.src = src; });
        Promise.all([load(a), load(b)]).then(([x, y]) => {
          if (x.width !== y.width || x.height !== y.height) { done(1); return; }
          const px = (img) => { const c = document.createElement('canvas');
            c.width = img.width; c.height = img.height; const g = c.getContext('2d');
            g.drawImage(img, 0, 0); return g.getImageData(0, 0, c.width, c.height).data; };
          const p = px(x), q = px(y);
          let n = 0;
          for (let i = 0; i < p.length; i += 4)
            if (Math.abs(p[i] - q[i]) + Math.abs(p[i+1] - q[i+1]) + Math.abs(p[i+2] - q[i+2]) > 60) n++;
          done(n / (p.length / 4));
        }, () => done(1));
    """, "data:image/png;base64," + a, "data:image/png;base64," + b)


def test_the_screenshot_of_the_docs_is_current(tmp_path, browsers):
    """docs/panel.png is the page as it is: the simulated card after a jog
    and a move, in control. KMC_PANEL_SCREENSHOT=update writes it anew."""
    panel = Panel()
    try:
        d = browsers()
        load(d, panel)
        take_control(d)
        c = panel.client(control=False)
        d.find_element(By.CSS_SELECTOR, '#axis-0-2 .chart-on').click()
        axis = d.find_element(By.ID, "axis-0-2")
        axis.find_element(By.CSS_SELECTOR, ".move-go").click()
        panel.wait_axis(lambda x: x["state"] == "idle" and x["command"] == 1000, axis=2)
        ActionChains(d).click_and_hold(jog_button(d, 1, "plus")).perform()
        time.sleep(0.7)
        ActionChains(d).release().perform()
        panel.wait_axis(lambda x: x["state"] == "idle")
        d.find_element(By.CSS_SELECTOR, '#axis-0-1 [data-sim="KMCSIM_IN_LMT_MINUS"]').click()
        wait(lambda: field(d, 0, 1, "ended") == "ended on a stop command", "no end shown")
        time.sleep(0.3)
        shot = d.get_screenshot_as_base64()
        assert c is not None
    finally:
        panel.stop()
    (tmp_path / "panel.png").write_bytes(base64.b64decode(shot))
    if os.environ.get("KMC_PANEL_SCREENSHOT") == "update":
        with open(SCREENSHOT, "wb") as f:
            f.write(base64.b64decode(shot))
    with open(SCREENSHOT, "rb") as f:
        kept = base64.b64encode(f.read()).decode()
    # The chart's curves and the times differ from run to run; the page's
    # parts must not.
    diff = png_difference(d, kept, shot)
    assert diff < 0.03, "docs/panel.png is not the page as it is (%.1f %% of pixels differ): " \
        "run with KMC_PANEL_SCREENSHOT=update" % (100 * diff)
