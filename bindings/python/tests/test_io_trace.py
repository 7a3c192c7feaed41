"""Inputs, outputs and the register trace through the package."""

import time

import pytest

import kmc2615
from kmc2615 import Input as In, Output as Out
from kmc2615.sim import Input


def test_inputs_read_as_the_simulated_card_sets_them(card, sim):
    assert card.read_bit(In.STOP0_2)  # raw level: high after reset
    sim.set_input(0, 2, Input.STOP0, 0)
    assert not card.read_bit(In.STOP0_2)
    sim.set_input(0, 4, Input.TRIG, 0, at=0.25)
    assert card.read_bit(In.TRIG_4)
    sim.advance(0.25)
    assert not card.read_bit(In.TRIG_4)
    assert not card.read_bit(In.EMG)
    sim.set_input(0, 1, Input.EMG, 0)
    assert card.read_bit(In.EMG)  # read 1 while active (input low)


def test_outputs_reach_the_card_and_read_back(card, sim):
    card.write_bit(Out.OUT_GEN3, True)
    card.write_bit(Out.OUT_GEN15, 7)
    card.write_bit(Out.OUT1_2, 1)
    out = sim.outputs(0)
    assert out.wr4 == 0x8008
    assert out.axis(2) == 0b0010 and out.axis_bits == 0x0020
    assert card.get_out(Out.OUT_GEN15) and kmc2615.get_out(0, Out.OUT_GEN15) == 1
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
