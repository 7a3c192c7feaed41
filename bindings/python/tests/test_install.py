"""The example script, the package installed by cmake --install beside the
libraries, and pip install into a virtual environment, offline."""

import base64
import glob
import hashlib
import importlib.util
import os
import pathlib
import shutil
import subprocess
import sys
import tarfile
import zipfile

import pytest
from conftest import SOURCE_DIR

import kmc2615

PROBE = "import kmc2615; print(kmc2615.library().path); print(kmc2615.kmc2615_initial())"


def _clean_env(**extra):
    """The environment of a user who has set nothing, but with Python's
    bytecode cache off, so that the tests write nothing into the checkout."""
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


def test_the_example_runs_from_a_checkout_as_its_docstring_says(lib):
    """With the build's simulator named relative to the checkout; without a
    library, a message that says what to do, not a traceback."""
    relative = os.path.relpath(lib.path, SOURCE_DIR)
    example = ["examples/move_axis.py"]
    out = _run(sys.executable, *example, "--library", relative, "--rate", "100", env=_clean_env(), cwd=SOURCE_DIR)
    assert f"library: {lib.path} (simulated card)" in out and "line: axis 1 at 3000" in out
    done = subprocess.run([sys.executable, *example], capture_output=True, text=True, timeout=60,
                          env=_clean_env(), cwd=SOURCE_DIR)
    if done.returncode == 0:
        pytest.skip("a KMC2615 library is installed where the system's loader finds it")
    assert done.returncode == 2 and "Traceback" not in done.stderr
    assert done.stderr.startswith("move_axis.py: the KMC2615 library could not be loaded; tried:\n")
    assert "--library build/native/libkmc2615sim.so" in done.stderr
    assert "python3 examples/move_axis.py --library build/native/libkmc2615sim.so --rate 20" in (
        SOURCE_DIR / "examples" / "move_axis.py"
    ).read_text()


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


# The interpreters a user may create the virtual environment with.
INTERPRETERS = {"python3 on PATH": "python3", "Debian's": "/usr/bin/python3"}


def _interpreter(name):
    """The executable of an interpreter of INTERPRETERS, or a skip."""
    found = shutil.which(INTERPRETERS[name])
    if not found:
        pytest.skip(f"no {INTERPRETERS[name]}")
    probe = "import sys; print(sys.executable); print(sys.version_info >= (3, 9))"
    executable, recent = _run(found, "-c", probe, env=_clean_env()).split()
    if recent != "True":
        pytest.skip(f"{executable} is older than Python 3.9")
    if name != "Debian's" and os.path.realpath(executable) == os.path.realpath("/usr/bin/python3"):
        pytest.skip("the python3 on PATH is Debian's, tested as such")
    return found


def _snapshot(folder):
    """Every folder under folder, and every file with its size and time, but
    Python's own bytecode caches, which pip does not write (a folder's time
    is left out: a cache written into it by another process changes it)."""
    seen = set()
    for top, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d != "__pycache__"]
        seen.update((os.path.relpath(os.path.join(top, d), folder), "folder") for d in dirs)
        for name in files:
            info = os.lstat(os.path.join(top, name))
            seen.add((os.path.relpath(os.path.join(top, name), folder), info.st_size, info.st_mtime_ns))
    return seen


@pytest.mark.parametrize("interpreter", INTERPRETERS)
def test_pip_installs_the_package_offline_and_leaves_the_checkout_as_it_was(lib, tmp_path, interpreter):
    """The README's command, from the top of the checkout, with any Python
    3.9+: nothing but pip is needed, and nothing is written beside the sources."""
    python3 = _interpreter(interpreter)
    package = SOURCE_DIR / "bindings" / "python"
    before = _snapshot(package)
    env = _clean_env()
    _run(python3, "-m", "venv", tmp_path / "venv", env=env)
    pip = tmp_path / "venv" / "bin" / "pip"
    _run(pip, "install", "--no-index", "bindings/python", env=env, cwd=SOURCE_DIR)
    assert _snapshot(package) == before
    python = tmp_path / "venv" / "bin" / "python"
    out = _run(python, "-c", PROBE, env=_clean_env(KMC2615_LIBRARY=lib.path), cwd=tmp_path)
    assert out.split() == [lib.path, "1"]
    files = _run(python, "-c", "import kmc2615, os; print(*sorted(os.listdir(os.path.dirname(kmc2615.__file__))))",
                 env=env, cwd=tmp_path).split()
    assert [f for f in files if f != "__pycache__"] == sorted(p.name for p in (package / "kmc2615").glob("*.py"))
    # Editable: the checkout's modules are the installed ones.
    _run(pip, "install", "--no-index", "-e", "bindings/python", env=env, cwd=SOURCE_DIR)
    assert _snapshot(package) == before
    where = _run(python, "-B", "-c", "import kmc2615; print(kmc2615.__file__)", env=env, cwd=tmp_path)
    assert where.strip() == str(package / "kmc2615" / "__init__.py")


def test_pip_writes_only_the_backends_bytecode_cache_into_the_package_folder(tmp_path):
    """As the README says: with a user's environment, where Python writes
    bytecode, the one thing pip leaves beside the sources is the cache of
    the build backend it imported, which git ignores. A copy of the folder
    stands for the checkout, which the other tests keep untouched."""
    python3 = _interpreter("Debian's")
    package = tmp_path / "checkout" / "bindings" / "python"
    shutil.copytree(SOURCE_DIR / "bindings" / "python", package,
                    ignore=shutil.ignore_patterns("__pycache__", "tests"))
    before = {p.relative_to(package) for p in package.rglob("*")}
    env = {k: v for k, v in _clean_env().items() if k != "PYTHONDONTWRITEBYTECODE"}
    _run(python3, "-m", "venv", tmp_path / "venv", env=env)
    _run(tmp_path / "venv" / "bin" / "pip", "install", "--no-index", "bindings/python",
         env=env, cwd=package.parents[1])
    new = {p.relative_to(package) for p in package.rglob("*")} - before
    assert {p.parts[:2] for p in new} <= {("backend", "__pycache__")}, sorted(map(str, new))
    assert "__pycache__/" in (SOURCE_DIR / ".gitignore").read_text().splitlines()


def _backend(root):
    """The build backend module of a package folder, as pip imports it."""
    found = importlib.util.spec_from_file_location("kmc2615_backend", root / "backend" / "kmc2615_backend.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def _wheel_files(path):
    with zipfile.ZipFile(path) as wheel:
        return {name: wheel.read(name) for name in wheel.namelist()}


def test_the_backend_builds_the_wheel_and_the_sdist_with_the_standard_library(tmp_path, monkeypatch):
    monkeypatch.delenv("SOURCE_DATE_EPOCH", raising=False)
    package = SOURCE_DIR / "bindings" / "python"
    backend = _backend(package)
    for hook in ("get_requires_for_build_wheel", "get_requires_for_build_sdist", "get_requires_for_build_editable"):
        assert getattr(backend, hook)() == []
    version = f"{kmc2615.constants.VERSION_MAJOR}.{kmc2615.constants.VERSION_MINOR}"
    (tmp_path / "a").mkdir(), (tmp_path / "b").mkdir()
    name = backend.build_wheel(str(tmp_path / "a"))
    assert name == f"kmc2615-{version}-py3-none-any.whl"
    assert backend.build_wheel(str(tmp_path / "b")) == name
    assert (tmp_path / "a" / name).read_bytes() == (tmp_path / "b" / name).read_bytes()  # reproducible
    files = _wheel_files(tmp_path / "a" / name)
    info = f"kmc2615-{version}.dist-info"
    modules = sorted(f"kmc2615/{p.name}" for p in (package / "kmc2615").glob("*.py") if p.name != "_installed.py")
    assert sorted(f for f in files if not f.startswith(info)) == modules
    assert sorted(f for f in files if f.startswith(info)) == [
        f"{info}/{n}" for n in ("LICENSE", "METADATA", "RECORD", "WHEEL", "top_level.txt")
    ]
    for line in files[f"{info}/RECORD"].decode().splitlines():
        path, digest, size = line.split(",")
        if path != f"{info}/RECORD":
            data = files[path]
            want = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
            assert (digest, size) == (f"sha256={want}", str(len(data))), path
    meta = files[f"{info}/METADATA"].decode()
    assert f"Name: kmc2615\nVersion: {version}\n" in meta and "Requires-Python: >=3.9\n" in meta
    assert meta.endswith((package / "README.md").read_text())
    (tmp_path / "meta").mkdir()
    assert backend.prepare_metadata_for_build_wheel(str(tmp_path / "meta")) == info
    assert (tmp_path / "meta" / info / "METADATA").read_bytes() == files[f"{info}/METADATA"]

    # The sdist holds what the wheel is built from, and builds the same wheel.
    sdist = backend.build_sdist(str(tmp_path))
    assert sdist == f"kmc2615-{version}.tar.gz"
    with tarfile.open(tmp_path / sdist) as archive:
        archive.extractall(tmp_path / "unpacked")
    unpacked = tmp_path / "unpacked" / f"kmc2615-{version}"
    assert (unpacked / "PKG-INFO").read_text() == meta
    (tmp_path / "c").mkdir()
    assert _backend(unpacked).build_wheel(str(tmp_path / "c")) == name
    assert _wheel_files(tmp_path / "c" / name) == files

    editable = _wheel_files(tmp_path / "a" / backend.build_editable(str(tmp_path / "a")))
    assert editable["kmc2615.pth"].decode() == f"{package}\n"


def test_the_backend_reads_pyproject_without_tomllib(tmp_path):
    tomllib = pytest.importorskip("tomllib")
    package = SOURCE_DIR / "bindings" / "python"
    backend = _backend(package)
    text = (package / "pyproject.toml").read_text()
    assert backend._parse_project_table(text) == tomllib.loads(text)["project"]
    tricky = '[project]\nname = "a"  # comment\nclassifiers = [\n  "x \\"y\\"",  # one\n  "z",\n] # end\n[tool.x]\nk = 1\n'
    assert backend._parse_project_table(tricky) == tomllib.loads(tricky)["project"]
    for bad in ('[project]\nversion = 1\n', '[project]\nclassifiers = ["a", 1]\n'):
        with pytest.raises(ValueError, match="must be"):
            backend._parse_project_table(bad)
    (tmp_path / "pyproject.toml").write_text(text.replace("[project]\n", '[project]\ndependencies = ["x"]\n'))
    with pytest.raises(ValueError, match="does not handle \\[project\\] dependencies"):
        backend.project(str(tmp_path))


def test_a_relative_library_path_is_kept_as_the_absolute_one(lib, tmp_path, monkeypatch):
    """So that lib.path names the file for a child process started elsewhere."""
    monkeypatch.chdir(pathlib.Path(lib.path).parent.parent)
    relative = os.path.join(pathlib.Path(lib.path).parent.name, pathlib.Path(lib.path).name)
    assert kmc2615.Library(relative).path == lib.path
    monkeypatch.setenv(kmc2615.ENVIRONMENT_VARIABLE, relative)
    assert kmc2615.Library().path == lib.path
    out = _run(sys.executable, "-c", PROBE, env=_clean_env(KMC2615_LIBRARY=relative,
                                                        PYTHONPATH=str(SOURCE_DIR / "bindings" / "python")))
    assert out.split() == [lib.path, "1"]
