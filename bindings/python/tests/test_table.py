"""The package's table of exports and its constants against the C headers
and the Windows module definitions, so that the two cannot drift apart."""

import ast
import ctypes
import operator
import re

import pytest
from conftest import INCLUDE, SOURCE_DIR

from kmc2615 import _raw, constants, sim
from kmc2615._table import LIBRARY_FUNCTIONS, SIMULATOR_FUNCTIONS


def _code(path):
    """A header without its comments."""
    text = path.read_text()
    return re.sub(r"//[^\n]*", "", re.sub(r"/\*.*?\*/", "", text, flags=re.S))


def _declarations(path):
    """(result, name, ((type, name), ...), convention) of each function, in order."""
    found = []
    for m in re.finditer(r"\b(\w+)\s+(KMC_API|KMC_CDECL)\s+(\w+)\s*\(([^)]*)\)\s*;", _code(path)):
        params = []
        for p in m[4].split(","):
            p = " ".join(p.split())
            if p and p != "void":
                ctype, name = re.fullmatch(r"(.+?)\s*(\w+)", p).groups()
                params.append((ctype.replace(" ", ""), name))
        found.append((m[1], m[3], tuple(params), m[2]))
    return found


def _table(functions):
    return [
        (f.restype, f.name, tuple((p.ctype, p.name) for p in f.params), "KMC_CDECL" if f.cdecl else "KMC_API")
        for f in functions
    ]


@pytest.mark.parametrize(
    "header, functions", [("kmc2615.h", LIBRARY_FUNCTIONS), ("kmc2615sim.h", SIMULATOR_FUNCTIONS)]
)
def test_the_table_declares_what_the_header_declares(header, functions):
    declared = _declarations(INCLUDE / header)
    assert len(declared) == len(functions)
    for want, have in zip(declared, _table(functions)):
        assert have == want


def _def_exports(path):
    exports = {}
    for line in path.read_text().splitlines():
        line = line.split(";")[0].strip()
        m = re.fullmatch(r"(\w+)(?:@(\d+))?(?:\s*==\s*(\S+))?", line)
        if m and line not in ("EXPORTS",):
            exports[m[1]] = (int(m[2]) if m[2] else None, m[3])
    return exports


def test_the_windows_export_names_and_stdcall_sizes_match_the_module_definitions():
    exports = _def_exports(INCLUDE / "KMC2615.def") | _def_exports(SOURCE_DIR / "sim" / "exports.def")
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


def _structs(path):
    structs = {}
    for m in re.finditer(r"typedef struct (\w+) \{(.*?)\} \1;", _code(path), flags=re.S):
        structs[m[1]] = [tuple(f.split()) for f in m[2].split(";") if f.strip()]
    return structs


def test_the_simulator_structures_and_inputs_match_the_header():
    structs = _structs(INCLUDE / "kmc2615sim.h")
    for cls in (_raw.kmcsim_access, _raw.kmcsim_axis):
        fields = [(name, _raw.CTYPES[ctype]) for ctype, name in structs.pop(cls.__name__)]
        assert fields == list(cls._fields_)
    assert structs == {}
    inputs = dict(re.findall(r"KMCSIM_IN_(\w+)\s*=\s*(\d+)", _code(INCLUDE / "kmc2615sim.h")))
    assert sim.INPUT_CODES == {k: int(v) for k, v in inputs.items()}


def test_every_simulated_input_has_exactly_one_name():
    """Input (read_bit's numbers) and ExtraInput together name each input of
    each axis once, and EMG once."""
    lines = list(sim.INPUT_LINES.values())
    per_axis = [code for name, code in sim.INPUT_CODES.items() if name != "EMG"]
    want = [(axis, code) for axis in range(1, 5) for code in per_axis] + [(1, sim.INPUT_CODES["EMG"])]
    assert sorted(lines) == sorted(want)
    assert set(sim.INPUT_LINES) == set(constants.Input) | set(sim.ExtraInput)
    assert sim.Input is constants.Input


_OPERATORS = {ast.Add: operator.add, ast.Sub: operator.sub, ast.Mult: operator.mul, ast.USub: operator.neg}


def _evaluate(node, known):
    if isinstance(node, ast.Constant):
        return node.value
    if isinstance(node, ast.Name):
        return known[node.id]
    if isinstance(node, ast.UnaryOp):
        return _OPERATORS[type(node.op)](_evaluate(node.operand, known))
    return _OPERATORS[type(node.op)](_evaluate(node.left, known), _evaluate(node.right, known))


def _defines(path):
    known = {}
    for name, value in re.findall(r"^#define (KMC_\w+) (.+)$", _code(path), flags=re.M):
        known[name] = _evaluate(ast.parse(value.strip(), mode="eval").body, known)
    return known


def test_the_constants_are_the_headers():
    header = _defines(INCLUDE / "kmc2615const.h")
    header = {k: v for k, v in header.items() if k != "KMC2615CONST_H"}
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
