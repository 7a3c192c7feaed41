"""Fixtures: the simulator library of the build (KMC2615_LIBRARY) and a
simulated card on the manual clock, set up afresh for each test."""

from __future__ import annotations

import os
import pathlib

import pytest

import kmc2615
from kmc2615 import sim as simulator

SOURCE_DIR = pathlib.Path(
    os.environ.get("KMC_TEST_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[3])
)
INCLUDE = SOURCE_DIR / "include"


@pytest.fixture(scope="session")
def lib() -> kmc2615.Library:
    if not os.environ.get(kmc2615.ENVIRONMENT_VARIABLE):
        pytest.skip(f"set {kmc2615.ENVIRONMENT_VARIABLE} to the simulator library of a build")
    return kmc2615.load()


@pytest.fixture
def sim(lib) -> simulator.Simulator:
    """One card (base 0xE000) found by kmc2615_initial; manual clock at 0."""
    s = simulator.Simulator(lib)
    s.reset()
    assert s.add_card(1, 0, 0, 0x0000E001) == 0
    assert lib.kmc2615_initial() == 1
    return s


@pytest.fixture
def card(lib, sim) -> kmc2615.Card:
    return lib.card(0)


def typical(axis: kmc2615.Axis, startv=1000, speed=8000, acc=1000) -> kmc2615.Axis:
    """SV 1,000, V 8,000, A 1,000: a ramp takes 0.056 s over 252 pulses."""
    return axis.configure(startv=startv, speed=speed, acc=acc)


def constant_speed(axis: kmc2615.Axis, speed: int) -> kmc2615.Axis:
    return axis.configure(startv=speed, speed=speed)
