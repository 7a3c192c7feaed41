"""The package's build backend: pip builds the wheel and the sdist with it.

The package is a folder of pure-Python modules, so building it means
zipping them with their metadata. This backend does that with the standard
library alone, so that ``pip install bindings/python`` needs nothing but pip
(no setuptools, no wheel, no index: ``--no-index`` works) on any Python 3.9
or later. It writes only into the folders pip gives it and reads the
checkout, which stays as it was.

The metadata comes from the [project] table of pyproject.toml; a key this
backend does not know stops the build rather than being left out.
"""

from __future__ import annotations

import base64
import hashlib
import io
import json
import os
import re
import tarfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = "kmc2615"
TAG = "py3-none-any"
#: The keys of [project] that become metadata.
KNOWN_KEYS = {"name", "version", "description", "readme", "requires-python", "classifiers"}
#: Written by cmake --install beside the libraries only: never part of a wheel.
INSTALL_ONLY = {"_installed.py"}


# ---- pyproject.toml --------------------------------------------------------


_STRING = r'"(?:[^"\\]|\\.)*"'


def _without_comment(line: str) -> str:
    """A TOML line without its comment (a # outside the strings)."""
    return re.match(rf"((?:{_STRING}|[^\"#])*)", line)[1].strip()


def _parse_project_table(text: str) -> dict:
    """The [project] table of a pyproject.toml, for Pythons without tomllib.

    It reads what this package's table holds: string values and arrays of
    strings (over several lines too); anything else is an error.
    """
    project: dict = {}
    table = None
    lines = iter(_without_comment(line) for line in text.splitlines())
    for line in lines:
        if not line:
            continue
        header = re.fullmatch(r"\[\s*([A-Za-z0-9_.\-]+)\s*\]", line)
        if header:
            table = header[1]
            continue
        if table != "project":
            continue
        m = re.fullmatch(r"([A-Za-z0-9_\-]+)\s*=\s*(.*)", line)
        if not m:
            raise ValueError(f"pyproject.toml: cannot read [project] line {line!r}")
        key, value = m[1], m[2]
        if value.startswith("["):
            while not value.endswith("]"):
                value += " " + next(lines)
            if not re.fullmatch(rf"\[\s*(?:{_STRING}\s*,\s*)*(?:{_STRING}\s*)?\]", value):
                raise ValueError(f"pyproject.toml: [project] {key} must be an array of strings")
            project[key] = [json.loads(item) for item in re.findall(_STRING, value)]
        elif re.fullmatch(_STRING, value):
            project[key] = json.loads(value)
        else:
            raise ValueError(f"pyproject.toml: [project] {key} must be a string")
    return project


def project(root: str = ROOT) -> dict:
    """The [project] table of the package's pyproject.toml."""
    with open(os.path.join(root, "pyproject.toml"), encoding="utf-8") as f:
        text = f.read()
    try:
        import tomllib
    except ImportError:  # Python 3.9 and 3.10
        table = _parse_project_table(text)
    else:
        table = tomllib.loads(text)["project"]
    unknown = set(table) - KNOWN_KEYS
    if unknown:
        raise ValueError(f"pyproject.toml: the build backend does not handle [project] {', '.join(sorted(unknown))}")
    return table


def metadata(root: str = ROOT) -> str:
    """The core metadata (METADATA, PKG-INFO), the README as its description."""
    p = project(root)
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {p['name']}",
        f"Version: {p['version']}",
        f"Summary: {p['description']}",
        f"Requires-Python: {p['requires-python']}",
        "License: MIT",
    ]
    lines += [f"Classifier: {c}" for c in p.get("classifiers", [])]
    lines.append("Description-Content-Type: text/markdown")
    with open(os.path.join(root, p["readme"]), encoding="utf-8") as f:
        readme = f.read()
    return "\n".join(lines) + "\n\n" + readme


def _names(root: str) -> tuple[str, str]:
    p = project(root)
    return re.sub(r"[-_.]+", "_", p["name"]).lower(), p["version"]


# ---- files -----------------------------------------------------------------


def _licence(root: str) -> str | None:
    """The licence: beside pyproject.toml in an sdist, at the top of a checkout."""
    for place in (os.path.join(root, "LICENSE"), os.path.join(root, "..", "..", "LICENSE")):
        if os.path.isfile(place):
            return place
    return None


def _modules(root: str) -> list[str]:
    """The package's modules, relative to root, sorted."""
    folder = os.path.join(root, PACKAGE)
    return sorted(
        f"{PACKAGE}/{name}" for name in os.listdir(folder) if name.endswith(".py") and name not in INSTALL_ONLY
    )


def _read(root: str, name: str) -> bytes:
    with open(os.path.join(root, name), "rb") as f:
        return f.read()


def _timestamp() -> tuple[int, ...]:
    """The files' date: SOURCE_DATE_EPOCH when set (reproducible builds), else 1980."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        return (1980, 1, 1, 0, 0, 0)
    return tuple(time.gmtime(max(int(epoch), 315532800))[:6])


def _dist_info(root: str, wheel_tag: str = TAG) -> dict[str, bytes]:
    name, version = _names(root)
    info = f"{name}-{version}.dist-info"
    files = {
        f"{info}/METADATA": metadata(root).encode(),
        f"{info}/WHEEL": (
            "Wheel-Version: 1.0\nGenerator: kmc2615_backend\nRoot-Is-Purelib: true\n" f"Tag: {wheel_tag}\n"
        ).encode(),
        f"{info}/top_level.txt": f"{PACKAGE}\n".encode(),
    }
    licence = _licence(root)
    if licence:
        with open(licence, "rb") as f:
            files[f"{info}/LICENSE"] = f.read()
    return files


def _write_wheel(wheel_directory: str, root: str, contents: dict[str, bytes]) -> str:
    name, version = _names(root)
    filename = f"{name}-{version}-{TAG}.whl"
    files = dict(contents)
    files.update(_dist_info(root))
    record_name = f"{name}-{version}.dist-info/RECORD"
    record = []
    for path, data in files.items():
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        record.append(f"{path},sha256={digest},{len(data)}")
    record.append(f"{record_name},,")
    files[record_name] = ("\n".join(record) + "\n").encode()
    when = _timestamp()
    with zipfile.ZipFile(os.path.join(wheel_directory, filename), "w", zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files.items():  # the dist-info last, RECORD at the very end
            entry = zipfile.ZipInfo(path, date_time=when)
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(entry, data)
    return filename


# ---- the hooks pip calls ---------------------------------------------------


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def get_requires_for_build_editable(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    files = _dist_info(ROOT)
    for path, data in files.items():
        target = os.path.join(metadata_directory, *path.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
    return next(iter(files)).split("/")[0]


prepare_metadata_for_build_editable = prepare_metadata_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    """The wheel: the package's modules and its metadata."""
    return _write_wheel(wheel_directory, ROOT, {m: _read(ROOT, m) for m in _modules(ROOT)})


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    """A wheel that puts this folder on sys.path: the checkout's modules are the installed ones."""
    return _write_wheel(wheel_directory, ROOT, {f"{PACKAGE}.pth": (ROOT + "\n").encode()})


def build_sdist(sdist_directory, config_settings=None):
    """The sdist: what the wheel is built from, this backend included."""
    name, version = _names(ROOT)
    base = f"{name}-{version}"
    files = {name: _read(ROOT, name) for name in ("pyproject.toml", project(ROOT)["readme"])}
    files.update({m: _read(ROOT, m) for m in _modules(ROOT)})
    files["backend/kmc2615_backend.py"] = _read(ROOT, "backend/kmc2615_backend.py")
    licence = _licence(ROOT)
    if licence:
        with open(licence, "rb") as f:
            files["LICENSE"] = f.read()
    files["PKG-INFO"] = metadata(ROOT).encode()
    filename = f"{base}.tar.gz"
    mtime = max(int(os.environ.get("SOURCE_DATE_EPOCH", 0)), 315532800)  # as _timestamp()
    with tarfile.open(os.path.join(sdist_directory, filename), "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for path, data in sorted(files.items()):
            entry = tarfile.TarInfo(f"{base}/{path}")
            entry.size, entry.mode, entry.mtime = len(data), 0o644, mtime
            sdist.addfile(entry, io.BytesIO(data))
    return filename
