"""The interface generator on the headers of the tree and on altered copies:
what it takes from them, what it refuses, and that a new constant reaches
every binding without a change anywhere else."""

import shutil
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
SOURCE_DIR = HERE.parents[2]
sys.path.insert(0, str(HERE.parent))
import apigen  # noqa: E402 - beside this folder


@pytest.fixture
def include(tmp_path):
    """A copy of include/ to alter."""
    copy = tmp_path / "include"
    shutil.copytree(SOURCE_DIR / "include", copy)
    return copy


def _edit(path, old, new):
    text = path.read_text()
    assert old in text
    path.write_text(text.replace(old, new, 1))


def test_the_functions_their_conventions_and_stack_bytes():
    api = apigen.read_api(SOURCE_DIR / "include")
    by_name = {f.name: f for f in api.functions}
    assert len(api.library) == 108 and len(api.simulator) == 17
    assert [f.name for f in api.library if f.cdecl] == ["kmc2615_initial", "kmc2615_end"]
    assert by_name["kmc2615_initial"].def_line == "kmc2615_initial"
    assert by_name["GetPortVal"].def_line == "GetPortVal@12 == _GetPortVal@12"
    assert by_name["SetPortVal"].export == "_SetPortVal@12"
    assert by_name["set_speed"].def_line == "set_speed@12"
    # A double takes 8 bytes of the stack, a pointer 4.
    assert by_name["unsymmetry_absolute_arc"].stack_bytes == 64
    assert by_name["unsymmetry_absolute_arc"].letters == "iiiiiiiiiiddii"
    assert by_name["get_home_status"].letters == "iipp"
    assert by_name["kmcsim_reset"].def_line == "kmcsim_reset@0"
    assert by_name["kmcsim_trace_read"].buffers == {"out": "max"}
    assert by_name["pmove"].group == "drives"


def test_a_new_constant_and_enumerator_reach_every_binding(include, tmp_path):
    _edit(include / "kmc2615const.h", "#define KMC_LIMIT_SUDDEN 0 ",
          "#define KMC_PULSE_TWO_LINES (1u << 2) /**< set_pulse_mode setting1: two lines */\n"
          "#define KMC_LIMIT_SUDDEN 0 ")
    _edit(include / "kmc2615sim.h", "/* clang-format on */",
          "/** Bits of RR1. */\nenum kmcsim_rr1 {\n    KMCSIM_RR1_A = 0x0001, /**< a */\n    KMCSIM_RR1_B /**< b */\n};\n"
          "#define KMCSIM_RR2_C ((uint32_t)1 << 3) /**< c */\n"
          "/* clang-format on */")
    api = apigen.read_api(include)
    numbers = {k.name: k.number for k in api.constants}
    assert numbers["KMC_PULSE_TWO_LINES"] == 4
    assert numbers["KMCSIM_RR1_B"] == 2
    assert numbers["KMCSIM_RR2_C"] == 8
    assert "PULSE_TWO_LINES = 4  # set_pulse_mode setting1: two lines" in apigen.python_constants(api)
    assert "public const int KMC_PULSE_TWO_LINES = 4;" in apigen.csharp_constants(api)
    assert "public const int KMCSIM_RR1_B = 2;" in apigen.csharp_simulator(api)
    assert '{"KMC_LIMIT_SUDDEN", "0"}' in api.reference_text
    namespace = {}
    exec(apigen.python_constants(api), namespace)
    assert namespace["PULSE_TWO_LINES"] == 4 and "PULSE_TWO_LINES" in namespace["__all__"]


@pytest.mark.parametrize(
    "old, new, message",
    [
        ("int32_t KMC_API pmove(int32_t card, int32_t axis, int32_t pulses);",
         "int32_t KMC_API pmove(int32_t card, int32_t axis, long pulses);", "unknown type"),
        ("int32_t KMC_API pmove(int32_t card, int32_t axis, int32_t pulses);",
         "int32_t KMC_API pmove(int32_t card, int32_t axis, int32_t count);", "documents"),
        ("int32_t KMC_API pmove(int32_t card,", "int32_t KMC_API pmove(int32_t card, int (*f)(void),",
         "cannot read"),
        ('"_GetPortVal@12"', '"_GetPortVal@16"', "documented as exported as"),
        ("#define KMC_ACAC_MAX 65535 ", "#define KMC_ACAC_MAX (65535 / 1) ", "cannot compute"),
        ("#define KMC_ON 1 ", "#define KMC_OFF 1 ", "defined twice"),
    ],
)
def test_what_the_reader_refuses(include, old, new, message):
    for header in ("kmc2615.h", "kmc2615const.h"):
        if old in (include / header).read_text():
            _edit(include / header, old, new)
    with pytest.raises(apigen.ReadError, match=message):
        apigen.read_api(include)


def test_check_prints_the_difference_and_write_refreshes(tmp_path, capsys):
    source = tmp_path / "tree"
    shutil.copytree(SOURCE_DIR / "include", source / "include")
    for name in apigen.source_files(apigen.read_api(source / "include")):
        (source / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(SOURCE_DIR / name, source / name)
    assert apigen.main(["--source", str(source), "--check"]) == 0
    _edit(source / "include" / "kmc2615const.h", "#define KMC_ACAC_MAX 65535 ", "#define KMC_ACAC_MAX 65534 ")
    assert apigen.main(["--source", str(source), "--check"]) == 1
    out = capsys.readouterr().out
    assert "-ACAC_MAX = 65535" in out and "+ACAC_MAX = 65534" in out
    assert apigen.main(["--source", str(source), "--write", "--build", str(tmp_path / "build")]) == 0
    assert apigen.main(["--source", str(source), "--check"]) == 0
    assert "KMC_ACAC_MAX = 65534;" in (source / "bindings/dotnet/Kmc2615Const.cs").read_text()
    assert (tmp_path / "build" / "KMC2615.def").read_text() == (source / "include/KMC2615.def").read_text()
