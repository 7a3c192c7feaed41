"""The package's table of exports and its constants against the C headers,
as the interface generator (tools/apigen) reads them, and against the
Windows module definitions, so that the two cannot drift apart."""

import ctypes
import re
import sys

import pytest
from conftest import INCLUDE, SOURCE_DIR

from kmc2615 import _raw, constants, sim
from kmc2615._table import LIBRARY_FUNCTIONS, SIMULATOR_FUNCTIONS

sys.path.insert(0, str(SOURCE_DIR / "tools" / "apigen"))
import apigen  # noqa: E402 - found through the source tree

API = apigen.read_api(INCLUDE)


def _declarations(functions):
    """(result, name, ((type, name), ...), convention) of each function, in order."""
    return [
        (f.restype, f.name, tuple((p.ctype, p.name) for p in f.params), "KMC_CDECL" if f.cdecl else "KMC_API")
        for f in functions
    ]


def _table(functions):
    return [
        (f.restype, f.name, tuple((p.ctype, p.name) for p in f.params), "KMC_CDECL" if f.cdecl else "KMC_API")
        for f in functions
    ]


@pytest.mark.parametrize(
    "header, functions", [(API.library, LIBRARY_FUNCTIONS), (API.simulator, SIMULATOR_FUNCTIONS)]
)
def test_the_table_declares_what_the_header_declares(header, functions):
    declared = _declarations(header)
    assert len(declared) == len(functions)
    for want, have in zip(declared, _table(functions)):
        assert have == want


def _def_exports(text):
    exports = {}
    for line in text.splitlines():
        line = line.split(";")[0].strip()
        m = re.fullmatch(r"(\w+)(?:@(\d+))?(?:\s*==\s*(\S+))?", line)
        if m and line not in ("EXPORTS",):
            exports[m[1]] = (int(m[2]) if m[2] else None, m[3])
    return exports


def test_the_windows_export_names_and_stdcall_sizes_match_the_module_definitions():
    exports = _def_exports((INCLUDE / "KMC2615.def").read_text()) | _def_exports(apigen.simulator_def(API))
    for f in LIBRARY_FUNCTIONS + SIMULATOR_FUNCTIONS:
        size, alias = exports.pop(f.name)
        assert f.export == (alias or f.name), f.name
        if f.cdecl:
            assert size is None, f.name
        else:  # stdcall: each argument takes 4 bytes of stack, a double 8
            assert size == sum(8 if p.ctype == "double" else 4 for p in f.params), f.name
    assert exports == {}


def test_the_raw_layer_takes_its_convention_per_function(monkeypatch):
    """On 32-bit Windows: cdecl through CDLL, stdcall through WinDLL."""
    fetched = {}

    class FakeDll:
        _handle = 0

        def __init__(self, path):
            self.kind = type(self).__name__

        def __getitem__(self, name):
            fetched[name] = self.kind
            return type("Export", (), {})()

    monkeypatch.setattr(_raw, "STDCALL", True)
    monkeypatch.setattr(_raw, "WINDOWS", True)
    monkeypatch.setattr(ctypes, "CDLL", type("CDLL", (FakeDll,), {}))
    monkeypatch.setattr(ctypes, "WinDLL", type("WinDLL", (FakeDll,), {}), raising=False)
    _raw.RawLibrary("KMC2615.dll")
    assert fetched.pop("kmc2615_initial") == fetched.pop("kmc2615_end") == "CDLL"
    assert fetched.pop("_GetPortVal@12") == fetched.pop("_SetPortVal@12") == "WinDLL"
    assert set(fetched.values()) == {"WinDLL"}
    assert len(fetched) == len(LIBRARY_FUNCTIONS) + len(SIMULATOR_FUNCTIONS) - 4


def test_the_simulator_structures_and_inputs_match_the_header():
    structs = {s.name: [(ctype, name) for ctype, name, _ in s.fields] for s in API.structs}
    for cls in (_raw.kmcsim_access, _raw.kmcsim_axis):
        fields = [(name, _raw.CTYPES[ctype]) for ctype, name in structs.pop(cls.__name__)]
        assert fields == list(cls._fields_)
    assert structs == {}
    inputs = {k.name[len("KMCSIM_IN_"):]: int(k.value) for k in API.constants if k.name.startswith("KMCSIM_IN_")}
    assert sim.INPUT_CODES == inputs


def test_every_simulated_input_has_exactly_one_name():
    """Input (read_bit's numbers) and ExtraInput together name each input of
    each axis once, and EMG once."""
    lines = list(sim.INPUT_LINES.values())
    per_axis = [code for name, code in sim.INPUT_CODES.items() if name != "EMG"]
    want = [(axis, code) for axis in range(1, 5) for code in per_axis] + [(1, sim.INPUT_CODES["EMG"])]
    assert sorted(lines) == sorted(want)
    assert set(sim.INPUT_LINES) == set(constants.Input) | set(sim.ExtraInput)
    assert sim.Input is constants.Input


def _defines():
    """The constants of kmc2615const.h with their values, as the generator
    computes them (the .NET check of tests/dotnet compares them with the C
    compiler's)."""
    return {k.name: k.number for k in API.constants if k.header == "kmc2615const.h"}


def test_the_constants_are_the_headers():
    header = _defines()
    mirrored = {}
    for cls, prefix in constants.PREFIXES.items():
        for name, member in cls.__members__.items():  # IDLE = 0 of a flag class too
            mirrored[f"KMC_{prefix}{name}"] = member.value
    for name in constants.__all__:
        value = getattr(constants, name)
        if not isinstance(value, type):
            mirrored[f"KMC_{name}"] = value
    assert mirrored == header


def test_the_package_version_is_the_librarys():
    """The constants test ties VERSION_MAJOR and VERSION_MINOR to the header."""
    import kmc2615

    pyproject = (SOURCE_DIR / "bindings" / "python" / "pyproject.toml").read_text()
    version = f"{constants.VERSION_MAJOR}.{constants.VERSION_MINOR}"
    assert kmc2615.__version__ == version
    assert f'\nversion = "{version}"\n' in pyproject
