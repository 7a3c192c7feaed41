"""Motion through the package on the simulated card's manual clock: each
figure against its analytic value, just before and just after its edge."""

import math
import re

import pytest
from conftest import constant_speed, typical

import kmc2615
from kmc2615 import HomeError, Input, StopData

EDGE = 1e-6


def test_a_move_ends_on_its_last_pulse_at_its_time(card, sim):
    # 2 x 0.056 s of ramps + 9,496 pulses at 8,000 pulses/s = 1.299 s.
    assert sim.next_event() is None
    x = typical(card.axis(1)).move(10000)
    assert sim.next_event() == pytest.approx(1.299)
    sim.advance(1.299 - EDGE)
    assert x.driving and x.position == 9999
    assert x.status & (kmc2615.Status.DECEL)
    sim.advance(2 * EDGE)
    assert not x.driving
    assert (x.position, x.actual_position) == (10000, 10000)
    assert x.stop_reason == 0 and x.status == kmc2615.Status.IDLE


def test_wait_moves_the_manual_clock_on_to_the_end_of_the_drive(card, sim):
    x = typical(card.axis(2))
    assert x.move(-10000).wait(poll=0.25) == 0
    assert sim.time() == pytest.approx(1.299, abs=EDGE)
    assert x.position == -10000
    with pytest.raises(TimeoutError, match=r"still driving after 0.5 s \(virtual time, manual clock\)"):
        x.move(10000).wait(timeout=0.5)
    x.wait()
    x.move_to(2500).wait()
    assert x.position == 2500
    x.position = -(2**31)
    with pytest.raises(OverflowError, match="more than one drive can go"):
        x.move_to(2500)


def test_a_limit_scheduled_during_a_drive_stops_it(card, sim):
    x = typical(card.axis(1)).jog(kmc2615.Direction.PLUS)
    sim.set_input(0, Input.LMT_PLUS_1, 0, at=0.5)
    sim.advance(0.5 - EDGE)
    assert x.driving and not card.read_bit(Input.LMT_PLUS_1)
    sim.advance(0.1)
    assert not x.driving
    assert x.stop_reason == StopData.LMT_PLUS
    assert x.position == 252 + round((0.5 - 0.056) * 8000)  # 3804
    assert card.read_bit(Input.LMT_PLUS_1)  # active low, read as active
    assert sim.axis(0, 1).command_pos == 3804


def test_a_line_keeps_to_the_straight_line_and_ends_on_its_end_point(card, sim):
    constant_speed(card.axis(1), 1000)  # 1,000 steps/s; the longest axis steps every step
    card.line((1, 2), (3000, -4000))
    assert card.interpolating
    for t in (0.5, 1.7, 3.3):
        sim.advance(t - sim.time())
        x, y = sim.axis(0, 1).command_pos, sim.axis(0, 2).command_pos
        assert y == -int(1000 * t)
        assert abs(x - 0.75 * -y) <= 0.5
    assert card.wait(timeout=2, poll=0.1) == {1: 0, 2: 0, 3: 0, 4: 0}
    assert sim.time() == pytest.approx(4.0, abs=EDGE)
    assert not card.interpolating
    assert (card[1].position, card[2].position) == (3000, -4000)


def test_a_full_circle_stays_on_the_circle_and_returns_to_its_start(card, sim):
    r = 2000
    constant_speed(card.axis(1), 4000)
    card[1].position, card[2].position = 100, 200
    card.arc((1, 2), end=(0, 0), center=(r, 0), clockwise=False)
    seen = set()
    while card.interpolating:
        sim.advance(0.05)
        a1, a2 = sim.axis(0, 1), sim.axis(0, 2)
        dx, dy = a1.command_pos - 100 - r, a2.command_pos - 200
        assert abs(math.hypot(dx, dy) - r) <= 1
        seen.add((dx > 0, dy > 0))
        assert sim.time() < 10
    assert seen == {(True, True), (True, False), (False, True), (False, False)}
    assert (card[1].position, card[2].position) == (100, 200)


def test_homing_runs_to_its_sensor_and_clears_the_positions(card, sim):
    x = constant_speed(card.axis(1), 2000)
    x.position = 5000
    x.set_home_mode(
        home_value=100, step1_input=kmc2615.HomeInput.LEVEL_LOW,
        step2_input=-1, step3_input=-1, step4_enable=0,
        step1_dir=kmc2615.HomeDirection.MINUS, step2_dir=0, step3_dir=0, step4_dir=0,
        home_option=kmc2615.HomeOption.CLEAR_POS, step4_pulses=0,
    )
    sim.set_input(0, Input.STOP0_1, 0, at=1.0)
    x.home()
    sim.advance(1.0 - EDGE)
    assert x.driving and x.position == 5000 - 1999
    assert x.get_home_status() == (1, 1)
    x.wait(timeout=1)
    assert x.get_home_status() == (0, kmc2615.HomeState.OK)
    assert (x.position, x.actual_position) == (0, 0)
    assert not x.home_error & HomeError.LIMIT


def test_homing_that_meets_a_limit_reports_the_error_until_cleared(card, sim):
    x = constant_speed(card.axis(2), 1000)
    x.set_home_mode(50, 0, -1, -1, 0, 1, 0, 0, 0, 1, 0)
    sim.set_input(0, Input.LMT_MINUS_2, 0, after=0.3)
    x.home()
    x.wait(timeout=1)
    assert x.position == -300
    assert x.get_home_status() == (0, kmc2615.HomeState.ERROR)
    assert x.home_error & HomeError.LIMIT
    x.clear_home_error()
    assert x.get_home_status() == (0, kmc2615.HomeState.OK)
    assert not x.home_error & HomeError.LIMIT


def test_a_compare_event_starts_the_armed_move(card, sim):
    trigger, mover = constant_speed(card.axis(1), 1000), constant_speed(card.axis(3), 1000)
    kmc2615.set_comp_pmove1(
        0, trigger_axis=1, action_axis1=3, compare_value=3000, pulses1=-500,
        compare_register=kmc2615.CompareRegister.REG1, compare_event=kmc2615.CompareEvent.REACHED,
    )
    trigger.move(10000)
    sim.advance(3.0 - 1e-4)
    assert trigger.position == 2999 and not mover.driving
    sim.advance(2e-4)
    assert mover.driving
    sim.advance(0.25)
    assert mover.position == -250
    mover.wait(timeout=1)
    assert mover.position == -500
    assert trigger.driving


def test_a_timeout_is_virtual_seconds_and_the_wait_stops_there(card, sim):
    x = constant_speed(card.axis(1), 1000).jog()
    t0 = sim.time()
    with pytest.raises(TimeoutError):
        x.wait(timeout=0.25, poll=10)  # a poll longer than the timeout: the wait stops at the timeout
    assert sim.time() == pytest.approx(t0 + 0.25, abs=EDGE)
    assert x.driving and x.position == 250
    with pytest.raises(TimeoutError):
        card.wait(timeout=0)
    assert sim.time() == pytest.approx(t0 + 0.25, abs=EDGE)
    for bad in ({"timeout": -1}, {"timeout": float("nan")}, {"poll": 0}, {"poll": float("inf")}):
        with pytest.raises(ValueError, match="must be"):
            x.wait(**bad)
    sim.use_real_clock(100)  # 0.5 virtual seconds in 5 ms
    with pytest.raises(TimeoutError, match=r"after 0.5 s \(virtual time, real clock at rate 100\)"):
        x.wait(timeout=0.5)
    x.stop(decelerate=False)
    assert "monotonic" in kmc2615.Library(card.library.path).clock.description  # a real card's


def test_the_library_functions_that_switch_the_clock_tell_wait(lib, sim):
    """Also called as library functions, not through kmc2615.sim."""
    other = kmc2615.Library(lib.path)  # the same simulator, its clock not yet known to this object
    assert "monotonic" in other.clock.description
    other.kmcsim_use_manual_clock()
    x = constant_speed(other.card(0).axis(1), 1000).jog()
    t0 = sim.time()
    with pytest.raises(TimeoutError, match=r"\(virtual time, manual clock\)"):
        x.wait(timeout=2)
    assert sim.time() == pytest.approx(t0 + 2, abs=EDGE) and x.position == 2000
    other.kmcsim_use_real_clock(50)
    assert other.clock.description == "virtual time, real clock at rate 50"
    other.kmcsim_reset()
    assert other.clock.description == "virtual time, manual clock" and other.card_count is None


def test_card_wait_returns_each_axis_stop_reason(card, sim):
    for axis in card.axes:
        constant_speed(axis, 1000)
    card[2].jog(kmc2615.Direction.PLUS)
    card[4].move(-100)
    sim.set_input(0, Input.LMT_PLUS_2, 0, at=0.05)
    reasons = card.wait(timeout=1)
    assert reasons == {1: 0, 2: StopData.LMT_PLUS, 3: 0, 4: 0}
    assert all(isinstance(r, StopData) for r in reasons.values())


CONFIGURE_OUT_OF_RANGE = [
    ({"speed": -5}, "speed = -5 is outside 0..8000"),
    ({"speed": 8001}, "speed = 8001 is outside 0..8000"),
    ({"startv": 0}, "startv = 0 is outside 1..8000"),
    ({"acc": 0}, "acc = 0 is outside 1..8000"),
    ({"dec": 9000}, "dec = 9000 is outside 1..8000"),
    ({"acac": 65536}, "acac = 65536 is outside 1..65535"),
    ({"range": 15999}, "range = 15999 is outside 16000..8000000"),
    ({"speed": 100, "acc": -1}, "acc = -1 is outside 1..8000"),
]


@pytest.mark.parametrize("given, text", CONFIGURE_OUT_OF_RANGE)
def test_configure_refuses_a_value_out_of_range_and_sets_nothing(card, sim, given, text):
    x = card.axis(1)
    with sim.tracing() as trace:
        with pytest.raises(ValueError, match=r"^configure\(\): " + re.escape(text)):
            x.configure(**given)
    assert trace == []


def test_configure_takes_the_ends_of_each_range(card, sim):
    x = card.axis(1).configure(range=8000000, startv=1, speed=8000, acc=8000, dec=1, acac=65535)
    with pytest.raises(TypeError, match="'speed' must be an integer"):
        x.configure(speed=10.5)
    x.configure(startv=8000, speed=0)
    x.move(100)
    assert not x.driving and x.position == 0  # speed 0: the library's own meaning
