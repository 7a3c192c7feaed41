"""The example script, the package installed by cmake --install beside the
libraries, and pip install into a virtual environment, offline."""

import glob
import os
import pathlib
import shutil
import subprocess
import sys

import pytest
from conftest import SOURCE_DIR

import kmc2615

PROBE = "import kmc2615; print(kmc2615.library().path); print(kmc2615.kmc2615_initial())"


def _clean_env(**extra):
    """The environment of a user who has set nothing."""
    env = {k: v for k, v in os.environ.items() if k not in ("KMC2615_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
    env.update(PYTHONDONTWRITEBYTECODE="1", PIP_CONFIG_FILE=os.devnull, **extra)
    return env


def _run(*cmd, **kwargs):
    done = subprocess.run(cmd, capture_output=True, text=True, timeout=240, **kwargs)
    assert done.returncode == 0, f"{' '.join(map(str, cmd))}\n{done.stdout}\n{done.stderr}"
    return done.stdout


def test_the_example_runs_on_the_simulated_card(lib):
    out = _run(sys.executable, SOURCE_DIR / "examples" / "move_axis.py", "--rate", "100",
               env=_clean_env(KMC2615_LIBRARY=lib.path))
    assert "(simulated card)" in out
    assert "1 card(s); card 0 at 0xE000" in out
    assert "axis 1 at 10000" in out and "axis 1 back at 0" in out
    assert "line: axis 1 at 3000, axis 2 at -4000" in out


def test_cmake_install_puts_the_package_where_it_finds_the_library(tmp_path):
    build, cmake = os.environ.get("KMC_TEST_BUILD_DIR"), os.environ.get("KMC_TEST_CMAKE")
    if not build or not cmake:
        pytest.skip("needs KMC_TEST_BUILD_DIR and KMC_TEST_CMAKE (set by ctest)")
    prefix = tmp_path / "prefix"
    for component in ("runtime", "python"):
        _run(cmake, "--install", build, "--prefix", prefix, "--component", component)
    (installed,) = glob.glob(str(prefix / "**" / "kmc2615" / "_installed.py"), recursive=True)
    site = pathlib.Path(installed).parents[1]
    out = _run(sys.executable, "-c", PROBE, env=_clean_env(PYTHONPATH=str(site)), cwd=tmp_path)
    path, cards = out.split()
    assert pathlib.Path(path).parent.parent == prefix and "libkmc2615sim.so." in path
    assert cards == "1"


def test_pip_installs_the_package_into_a_virtual_environment_offline(lib, tmp_path):
    wheels = "/usr/share/python-wheels"
    if not glob.glob(f"{wheels}/wheel-*.whl") or not glob.glob(f"{wheels}/setuptools-*.whl"):
        pytest.skip("needs Debian's python3-setuptools-whl and python3-wheel-whl")
    source = tmp_path / "src"  # a copy: pip builds in the source folder
    shutil.copytree(pathlib.Path(kmc2615.__file__).parents[1], source,
                    ignore=shutil.ignore_patterns("__pycache__", "tests", "build", "*.egg-info"))
    env = _clean_env()
    _run(sys.executable, "-m", "venv", tmp_path / "venv", env=env)
    python = tmp_path / "venv" / "bin" / "python"
    _run(python, "-m", "pip", "install", "-q", "--no-index", "--find-links", wheels, source, env=env)
    out = _run(python, "-c", PROBE, env=_clean_env(KMC2615_LIBRARY=lib.path), cwd=tmp_path)
    assert out.split() == [lib.path, "1"]
