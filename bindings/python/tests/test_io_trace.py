"""Inputs, outputs and the register trace through the package."""

import time

import pytest

import kmc2615
from kmc2615 import Input, Output as Out
from kmc2615.sim import ExtraInput


def test_inputs_read_as_the_simulated_card_sets_them(card, sim):
    assert card.read_bit(Input.STOP0_2) is True  # raw level: high after reset
    sim.set_input(0, Input.STOP0_2, 0)
    assert card.read_bit(Input.STOP0_2) is False
    sim.set_input(0, Input.TRIG_4, 0, at=0.25)
    assert card.read_bit(Input.TRIG_4)
    sim.advance(0.25)
    assert not card.read_bit(Input.TRIG_4)
    assert not card.read_bit(Input.EMG)
    sim.set_input(0, Input.EMG, 0)
    assert card.read_bit(Input.EMG)  # read 1 while active (input low)


def test_one_input_enum_names_the_same_input_for_read_bit_and_the_simulator(card, sim):
    assert kmc2615.sim.Input is kmc2615.Input
    # Each input the simulator sets low is the one read_bit reads, and no other.
    for member in Input:
        sim.reset()
        sim.add_card()
        kmc2615.kmc2615_initial()
        before = {m: card.read_bit(m) for m in Input}
        sim.set_input(0, member, 0)
        changed = {m for m in Input if card.read_bit(m) != before[m]}
        assert changed == {member}, member
    # What read_bit does not read is set through ExtraInput: the alarm stops a drive.
    sim.reset()
    sim.add_card()
    kmc2615.kmc2615_initial()
    x = card.axis(3)
    x.set_alarm_mode(1, 0)
    x.configure(startv=1000, speed=1000).jog()
    sim.advance(0.01)
    assert x.driving
    sim.set_input(0, ExtraInput.ALARM_3, 0)
    sim.advance(0.01)
    assert not x.driving and x.stop_reason & kmc2615.StopData.ALARM
    for wrong in (35, -1, "LMT_PLUS", None):
        with pytest.raises(ValueError, match="neither a kmc2615.Input"):
            sim.set_input(0, wrong, 0)
    with pytest.raises(TypeError, match="must be an integer, not ExtraInput"):
        kmc2615.read_bit(0, ExtraInput.INPOS_1)


def test_the_levels_read_back_as_bools_everywhere(card, sim):
    card.write_bit(Out.OUT_GEN2, 5)
    assert kmc2615.get_out(0, Out.OUT_GEN2) is True and card.get_out(Out.OUT_GEN2) is True
    assert kmc2615.get_out(0, Out.OUT_GEN1) is False and card.get_out(Out.OUT_GEN1) is False
    assert kmc2615.read_bit(0, Input.STOP1_1) is True and card.read_bit(Input.STOP1_1) is True
    assert kmc2615.read_bit(0, Input.EMG) is False and card.read_bit(Input.EMG) is False
    assert kmc2615.library().raw.read_bit(0, Input.STOP1_1) == 1  # the raw layer: C's int


def test_outputs_reach_the_card_and_read_back(card, sim):
    card.write_bit(Out.OUT_GEN3, True)
    card.write_bit(Out.OUT_GEN15, 7)
    card.write_bit(Out.OUT1_2, 1)
    out = sim.outputs(0)
    assert out.wr4 == 0x8008
    assert out.axis(2) == 0b0010 and out.axis_bits == 0x0020
    assert card.get_out(Out.OUT_GEN15) and kmc2615.get_out(0, Out.OUT_GEN15)
    card.write_bit(Out.OUT_GEN3, False)
    assert sim.outputs(0).wr4 == 0x8000 and not card.get_out(Out.OUT_GEN3)


def test_the_trace_reads_in_the_cards_notation(card, sim):
    with sim.tracing() as trace:
        card[1].move(10000)
        kmc2615.get_command_pos(0, 3)
    assert [a.notation for a in trace] == [
        "WR6 << 0x1200", "WR7 << 0x007A", "WR0 << 0x0100",  # the range, 8,000,000
        "WR6 << 0x2710", "WR7 << 0x0000", "WR0 << 0x0106",  # 10,000 pulses
        "WR0 << 0x0120",  # fixed drive, plus
        "WR0 << 0x0410", "RR7 >> 0x0000", "RR6 >> 0x0000",
    ]
    first = trace[0]
    assert (first.card, first.register, first.port, first.width, first.write) == (0, "WR6", 0xE00C, 2, True)
    assert str(first).endswith("  WR6 << 0x1200")
    assert sim.read_trace() == [] and sim.trace_dropped() == 0


def test_the_trace_names_ports_outside_a_window_by_number(lib, sim):
    with sim.tracing() as trace:
        lib.kmc2615_initial()
    config = [a for a in trace if a.register is None]
    assert config[0].notation == "port 0x0CF8 << 0x80000000 (32-bit)"
    assert any(a.notation == "port 0x0CFC >> 0x261510B5 (32-bit)" for a in config)
    assert any(a.register == "WR0" and a.value == 0x8000 for a in trace)  # the card's reset


def test_the_handwheel_and_the_encoder_move_the_counters(card, sim):
    x = card.axis(3)
    x.manual_continue()
    sim.handwheel(0, 3, 5)
    sim.handwheel(0, 3, -2)
    assert (x.position, x.actual_position) == (3, 3)
    sim.set_actual_pos(0, 3, -1000)
    sim.handwheel(0, 3, 4)
    assert (x.position, x.actual_position) == (7, -996)
    state = sim.axis(0, 3)
    assert (state.command_pos, state.actual_pos, state.speed, state.driving) == (7, -996, 0.0, False)


def test_the_clock_modes(card, sim):
    t0 = sim.time()
    time.sleep(0.01)
    assert sim.time() == t0  # manual after reset
    sim.use_real_clock(1000)
    time.sleep(0.01)
    assert sim.time() >= t0 + 10
    sim.use_manual_clock()
    t1 = sim.time()
    sim.advance(0.25)
    assert sim.time() == pytest.approx(t1 + 0.25, abs=1e-9)
    with pytest.raises(kmc2615.KmcError, match=r"kmcsim_use_real_clock\(rate=0\) was refused"):
        sim.use_real_clock(0)


def test_the_trace_tells_the_cards_apart(lib, sim):
    sim.reset()
    assert [sim.add_card(0, 9, 0, 0xB001), sim.add_card(0, 12, 0, 0xC001)] == [0, 1]
    assert len(lib.cards()) == 2
    with sim.tracing() as trace:
        lib.pmove(1, 2, 5)
        lib.get_status(0, 4)
    assert {(a.card, a.port & 0xFFF0) for a in trace} == {(1, 0xC000), (0, 0xB000)}
    assert str(trace[-2]).endswith("  card 1 WR0 << 0x0220") and trace[-1].notation == "RR0 >> 0x0000"


def test_add_card_without_a_place_numbers_the_cards_as_the_library_does(lib, sim):
    sim.reset()
    assert [sim.add_card() for _ in range(3)] == [0, 1, 2]
    assert [c.address for c in lib.cards()] == [0xE000, 0xE100, 0xE200]
    sim.reset()
    assert sim.add_card(0, 9) == 0  # base 0xE000, the first free one
    assert sim.add_card(bar3=0xB001) == 1  # bus 0, device 10
    assert sim.add_card() == 2  # bus 0, device 11, base 0xE100
    assert [c.address for c in lib.cards()] == [0xE000, 0xB000, 0xE100]
    with sim.tracing() as trace:
        lib.pmove(2, 1, 5)
    assert trace[-1].card == 2 and trace[-1].port & 0xFFF0 == 0xE100
    for partial in ({"bus": 1}, {"device": 3}, {"function": 1}):
        with pytest.raises(TypeError, match="give a place as bus and device"):
            sim.add_card(**partial)
