"""Refused calls, bad arguments and a missing library."""

import ctypes
import re

import pytest

import kmc2615
from kmc2615 import _loader
from kmc2615._raw import kmcsim_access


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda: kmc2615.pmove(1, 1, 100), "pmove(card=1, axis=1, pulses=100) was refused (result 1): "
         "an invalid argument: card 1 is not one of the 1 card(s) kmc2615_initial found"),
        (lambda: kmc2615.get_command_pos(0, 5), "get_command_pos(card=0, axis=5) was refused (result 1): "
         "an invalid argument: axis 5 is outside 1..4"),
        (lambda: kmc2615.set_in_move1(0, 2, 2, 0, 100, 0, 0), "set_in_move1(card=0, trigger_axis=2, "
         "action_axis1=2, trigger_pulses=0, pulses1=100, input_event=0, trigger_moves=0) was refused "
         "(result 1): an invalid argument: trigger_axis and action_axis1 are both axis 2: the axes of one "
         "call must all differ"),
        (lambda: kmc2615.card(0).line((1, 1), (10, 20)), "inp_move2(card=0, axis1=1, axis2=1, end1=10, "
         "end2=20) was refused (result 1): an invalid argument: axis1 and axis2 are both axis 1"),
        (lambda: kmc2615.inp_move3(0, 1, 5, 1, 1, 1, 1), "inp_move3(card=0, axis1=1, axis2=5, axis3=1, "
         "end1=1, end2=1, end3=1) was refused (result 1): an invalid argument: axis2 5 is outside 1..4; "
         "axis1 and axis3 are both axis 1"),
        (lambda: kmc2615.set_comp_pmove2(0, 1, 2, 3, 500, 0, 0, 0, 0), "set_comp_pmove2(card=0, trigger_axis=1, "
         "action_axis1=2, action_axis2=3, compare_value=500, pulses1=0, pulses2=0, compare_register=0, "
         "compare_event=0) was refused (result 1): an invalid argument: pulses1, pulses2 are all 0: "
         "nothing would move"),
        (lambda: kmc2615.set_in_move1(0, 1, 2, 0, 0, 0, 0), "set_in_move1(card=0, trigger_axis=1, "
         "action_axis1=2, trigger_pulses=0, pulses1=0, input_event=0, trigger_moves=0) was refused "
         "(result 1): an invalid argument: trigger_pulses, pulses1 are all 0: nothing would move"),
        (lambda: kmc2615.set_home_mode(0, 1, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0), "set_home_mode(card=0, "
         "axis=1, home_value=0, step1_input=-1, step2_input=-1, step3_input=-1, step4_enable=0, step1_dir=0, "
         "step2_dir=0, step3_dir=0, step4_dir=0, home_option=0, step4_pulses=0) was refused (result 1): an "
         "invalid argument: step1_input, step2_input, step3_input are all -1 (HomeInput.STEP_UNUSED)"),
        (lambda: kmc2615.set_input_filter(0, 1, 5, 1), "set_input_filter(card=0, axis=1, group=5, enable=1) "
         "was refused (result 1): an invalid argument: group 5 is outside 1..4 (FilterGroup)"),
        (lambda: kmc2615.set_filter_time(0, 1, 0), "set_filter_time(card=0, axis=1, time=0) was refused "
         "(result 1): an invalid argument: time 0 is outside 1..8 (FilterTime)"),
        (lambda: kmc2615.set_dec_pos(0, 1, -5), "set_dec_pos(card=0, axis=1, value=-5) was refused (result 1): "
         "an invalid argument: value -5 is negative"),
        (lambda: kmc2615.get_address(16), "get_address(card=16) was refused (result 1): an invalid argument: "
         "card 16 is outside 0..15"),
        (lambda: kmc2615.read_bit(0, 35), "read_bit(card=0, bit=35) was refused (result -1): "
         "an invalid card or bit number: bit 35 is outside 0..34"),
        (lambda: kmc2615.write_bit(0, 40, 7), "write_bit(card=0, bit=40, value=7) was refused (result -1): "
         "an invalid card or bit number: bit 40 is outside 0..31"),
    ],
)
def test_a_refused_call_raises_with_the_call_and_the_reason(sim, call, text):
    with pytest.raises(kmc2615.KmcError) as e:
        call()
    assert str(e.value).startswith(text)


# Each refusal of the simulator names the argument at fault and why.
SIMULATOR_REFUSALS = [
    (lambda s: s.set_input(3, kmc2615.Input.EMG, 0),
     "kmcsim_set_input(card=3, axis=1, input=12, level=0) was refused (result -1): a bad argument for the "
     "simulator: card 3 is not a card of the simulator: its 1 card(s) are 0..0"),
    (lambda s: s.library.kmcsim_set_input(0, 1, 99, 0), "input 99 is not one of the simulator's input codes 0..12"),
    (lambda s: s.library.kmcsim_set_input(0, 7, 0, 0), "simulator: axis 7 is outside 1..4"),
    (lambda s: s.set_input(0, kmc2615.Input.TRIG_1, 0, at=-1.0),
     "kmcsim_set_input_at(card=0, axis=1, input=7, level=0, at=-1.0) was refused (result -1): a bad argument "
     "for the simulator: at -1 s is before the virtual time now, 0 s"),
    (lambda s: s.set_input(0, kmc2615.Input.TRIG_1, 0, at=float("nan")), "at nan is not a finite time"),
    (lambda s: s.advance(-0.5), "kmcsim_advance(seconds=-0.5) was refused (result -1): a bad argument for the "
     "simulator: seconds -0.5 is not a finite time of 0 or more"),
    (lambda s: s.use_real_clock(0), "kmcsim_use_real_clock(rate=0) was refused (result -1): a bad argument for "
     "the simulator: rate 0 is not a positive finite number"),
    (lambda s: s.add_card(1, 0, 0, 0xD001), "kmcsim_add_card(bus=1, device=0, function=0, bar3=53249) was "
     "refused (result -1): a bad argument for the simulator: bus 1, device 0, function 0 holds a card already"),
    (lambda s: s.add_card(256, 40, 0), "simulator: bus 256 is outside 0..255; device 40 is outside 0..31"),
    (lambda s: s.handwheel(1, 1, 5), "simulator: card 1 is not a card of the simulator"),
    (lambda s: s.axis(0, 0), "kmcsim_get_axis(card=0, axis=0) was refused (result -1): a bad argument for the "
     "simulator: axis 0 is outside 1..4"),
]


@pytest.mark.parametrize("call, text", SIMULATOR_REFUSALS)
def test_a_simulator_refusal_names_the_argument_and_the_reason(sim, call, text):
    with pytest.raises(kmc2615.KmcError, match=re.escape(text)):
        call(sim)


def test_a_wrong_keyword_is_named(card):
    x = card.axis(1)
    for call in (lambda: kmc2615.pmove(0, 1, pulse=5), lambda: x.pmove(pulse=5), lambda: card.pmove(1, pulse=5)):
        with pytest.raises(TypeError, match=re.escape(
            "pmove() got an unexpected keyword argument 'pulse' (did you mean 'pulses'?); "
            "its arguments are (card, axis, pulses)"
        )):
            call()
    with pytest.raises(TypeError, match=r"pmove\(\) got multiple values for argument 'axis'"):
        x.pmove(5, axis=2)
    with pytest.raises(TypeError, match=r"pmove\(\) takes 3 argument\(s\) \(card, axis, pulses\) but 4"):
        kmc2615.pmove(0, 1, 2, 3)
    assert x.position == 0


def test_the_error_carries_the_function_its_arguments_and_result(card, sim):
    with pytest.raises(kmc2615.KmcError) as e:
        kmc2615.set_speed(0, 0, 1)
    err = e.value
    assert (err.function, err.arguments, err.result) == ("set_speed", {"card": 0, "axis": 0, "value": 1}, 1)
    assert card.library.raw.set_speed(0, 0, 1) == 1  # the raw layer returns the C result


# Each bad argument is refused by the package, before any port access.
BAD = [
    ("pmove", (0, 1, 1.5), TypeError, "'pulses' must be an integer, not float"),
    ("pmove", (0, 1, "10"), TypeError, "must be an integer, not str"),
    ("pmove", (0, 1, None), TypeError, "must be an integer, not NoneType"),
    ("pmove", (0, 1, 2**31), OverflowError, "'pulses' = 2147483648 is outside int32_t"),
    ("pmove", (0, 1, -(2**31) - 1), OverflowError, "outside int32_t"),
    ("pmove", (0, 1), TypeError, "pmove() missing 1 required argument(s): 'pulses'"),
    ("set_symmetry_speed", (0, 1, 1000, 8000, "0.1", 1, 0), TypeError, "'acc_time' must be a number"),
    ("set_symmetry_speed", (0, 1, 1000, 8000, 10**400, 1, 0), OverflowError, "too large for a double"),
    ("GetPortVal", (0x10000, 2), OverflowError, "'port' = 65536 is outside uint16_t (0..65535)"),
    ("SetPortVal", (0xE000, -1, 2), OverflowError, "outside uint32_t"),
    ("SetPortVal", (0xE000, 0, 256), OverflowError, "'size' = 256 is outside uint8_t"),
    ("write_bit", (0, 3, 0.5), TypeError, "write_bit(): argument 'value' must be an integer, not float"),
]


@pytest.mark.parametrize("name, args, error, text", BAD)
def test_a_bad_argument_raises_before_the_library_is_called(lib, sim, name, args, error, text):
    with sim.tracing() as trace:
        with pytest.raises(error, match=re.escape(text)):
            getattr(kmc2615, name)(*args)
    assert trace == []


def test_the_raw_layer_checks_what_the_library_writes_through(lib, sim):
    raw = lib.raw
    assert raw.set_symmetry_speed.argtypes[4] is ctypes.c_double
    assert raw.GetPortVal.restype is ctypes.c_uint8
    pos, two = ctypes.c_int32(-1), (ctypes.c_int32 * 2)()
    for out in (pos, ctypes.byref(pos), two, ctypes.pointer(pos)):
        assert raw.get_command_pos(0, 1, out) == 0
    assert pos.value == 0
    assert raw.set_speed(0, 1, ctypes.c_int32(100)) == 0 and raw.kmcsim_advance(ctypes.c_double(0.5)) == 0
    with pytest.raises(OverflowError):
        raw.GetPortVal(ctypes.c_int32(-1), ctypes.c_uint32(), 2)
    for bad in (None, 0x1000, ctypes.c_int64(), ctypes.POINTER(ctypes.c_int32)(), (ctypes.c_int32 * 0)()):
        with pytest.raises((TypeError, ValueError)):
            raw.get_command_pos(0, 1, bad)
    with pytest.raises(TypeError, match="takes 4 argument"):
        raw.get_home_status(0, 1, pos)
    records = (kmcsim_access * 2)()
    with pytest.raises(ValueError, match="'max' = 3 exceeds the 2 element"):
        raw.kmcsim_trace_read(records, 3)
    with pytest.raises(TypeError, match="must be a ctypes array"):
        raw.kmcsim_trace_read(ctypes.pointer(records[0]), 1)
    assert raw.kmcsim_trace_read(records, 2) == 0
    for count in (0, 1 << 31):
        with pytest.raises(ValueError, match=r"max must be in 1\.\.2147483647"):
            lib.kmcsim_trace_read(count)


def test_an_axis_outside_the_card_is_refused_by_the_package(card):
    for n in (0, 5):
        with pytest.raises(ValueError, match=f"axis {n} is outside 1..4"):
            card.axis(n)
    with pytest.raises(IndexError, match="kmc2615_initial found 1 card"):
        card.library.card(1)


def test_a_missing_library_names_every_place_tried(monkeypatch, tmp_path):
    missing = tmp_path / "libnothing.so.1"
    with pytest.raises(kmc2615.LibraryNotFoundError, match=f"{missing} \\(the path given\\)"):
        kmc2615.Library(missing)
    monkeypatch.setenv(kmc2615.ENVIRONMENT_VARIABLE, str(missing))
    with pytest.raises(kmc2615.LibraryNotFoundError) as e:
        kmc2615.Library()
    assert e.value.tried == [(f"{missing} (KMC2615_LIBRARY)", e.value.tried[0][1])]
    monkeypatch.delenv(kmc2615.ENVIRONMENT_VARIABLE)
    monkeypatch.setattr(_loader, "PLATFORM_NAMES", ("libnothing-sim.so.1", "libnothing.so.1"))
    with pytest.raises(kmc2615.LibraryNotFoundError) as e:
        kmc2615.Library()
    text = str(e.value)
    assert "libnothing-sim.so.1 (the system's library search)" in text
    assert text.index("libnothing-sim.so.1") < text.index("libnothing.so.1 (")
    assert "Pass the file to kmc2615.load(path) or set KMC2615_LIBRARY" in text


def test_the_platform_names_put_the_simulator_first():
    assert _loader.PLATFORM_NAMES == (
        "libkmc2615sim.so.10", "libkmc2615sim.so.1", "libkmc2615.so.10", "libkmc2615.so.1"
    )


def test_another_library_is_not_taken_for_the_card(lib):
    with pytest.raises(kmc2615.LibraryNotFoundError, match="does not export kmc2615_initial"):
        kmc2615.Library("libm.so.6")


def test_the_cards_library_has_no_simulator(lib):
    hardware = lib.path.replace("libkmc2615sim.so", "libkmc2615.so")
    card_lib = kmc2615.Library(hardware)
    assert not card_lib.simulator
    with pytest.raises(RuntimeError, match="not a simulator build"):
        kmc2615.sim.Simulator(card_lib)
    with pytest.raises(AttributeError, match="exported only by the simulator build"):
        card_lib.raw.kmcsim_reset


def test_the_port_primitives_wait_for_port_access_where_they_would_fault(lib, sim):
    card_lib = kmc2615._raw.RawLibrary(lib.path.replace("libkmc2615sim.so", "libkmc2615.so"))
    card_lib.needs_port_access = True  # as the card's Windows library
    value = ctypes.c_uint32()
    for call in (lambda: card_lib.GetPortVal(0xE000, value, 2), lambda: card_lib.SetPortVal(0xE000, 0, 2)):
        with pytest.raises(PermissionError, match="kmc2615_initial must succeed first"):
            call()
    sim_lib = kmc2615._raw.RawLibrary(lib.path)  # the same library, initialised by the fixture
    sim_lib.needs_port_access = True
    assert sim_lib.GetPortVal(0xE000, value, 2) == 1
