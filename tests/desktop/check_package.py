#!/usr/bin/env python3
"""The Debian package: `cpack -G DEB` makes it from the build (into a fresh folder), lintian
finds no error in it, and what it would put on a machine (unpacked with dpkg-deb into a
throwaway root, so nothing on this machine changes) is the `cmake --install --prefix /usr`
tree file for file: the same paths and links, the same bytes for everything but the
programs and libraries (the package strips them). Its control data names the run-time
plug-ins, keeps /etc/tivel/registry as a conffile and has no maintainer script of its own
beyond CPack's ldconfig call."""

import os
import pathlib
import subprocess
import sys
import tempfile

BUILD = pathlib.Path(os.environ["TIVEL_BUILD_DIR"])
RUNTIME_DEPENDS = ("gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good",
                   "gstreamer1.0-plugins-ugly", "fonts-nanum", "qt6-image-formats-plugins",
                   "libqt6dbus6", "libgstreamer1.0-0")


def fail(message):
    print(f"FAILED: {message}", file=sys.stderr)
    print("0 passed, 1 failed")
    sys.exit(1)


def run(*args, **kw):
    result = subprocess.run(list(map(str, args)), capture_output=True, text=True, timeout=600,
                            **kw)
    if result.returncode != 0:
        fail(f"{' '.join(map(str, args))}:\n{result.stdout[-3000:]}{result.stderr[-3000:]}")
    return result.stdout


def tree(root):
    """Every file and link below `root`: relative path -> ("link", target) or ("file", path)."""
    entries = {}
    for path in root.rglob("*"):
        relative = path.relative_to(root).as_posix()
        if path.is_symlink():
            entries[relative] = ("link", os.readlink(path))
        elif path.is_file():
            entries[relative] = ("file", path)
    return entries


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def main():
    with tempfile.TemporaryDirectory(prefix="tivel-package-") as folder:
        work = pathlib.Path(folder)
        run("cpack", "-G", "DEB", "--config", BUILD / "CPackConfig.cmake", "-B", work / "package")
        debs = list((work / "package").glob("tivel_*.deb"))
        if len(debs) != 1:
            fail(f"cpack made {debs}")
        deb = debs[0]
        print(f"cpack made {deb.name}")

        lintian = subprocess.run(["lintian", "--tag-display-limit", "0", str(deb)],
                                 capture_output=True, text=True, timeout=600)
        errors = [line for line in lintian.stdout.splitlines() if line.startswith("E: ")]
        if errors or lintian.returncode not in (0, 1):
            fail("lintian:\n" + lintian.stdout + lintian.stderr)
        warnings = [line for line in lintian.stdout.splitlines() if line.startswith("W: ")]
        print(f"lintian: no error, {len(warnings)} warnings")
        for line in warnings:
            print(f"  {line}")

        depends = run("dpkg-deb", "-f", deb, "Depends")
        missing = [name for name in RUNTIME_DEPENDS if name not in depends]
        if missing:
            fail(f"Depends lacks {missing}: {depends}")
        control = work / "control"
        run("dpkg-deb", "-e", deb, control)
        if (control / "conffiles").read_text().split() != ["/etc/tivel/registry"]:
            fail(f"conffiles: {(control / 'conffiles').read_text()!r}")
        scripts = sorted(p.name for p in control.iterdir()
                         if p.name in ("preinst", "postinst", "prerm", "postrm"))
        for name in scripts:
            body = [line.strip() for line in (control / name).read_text().splitlines()]
            if [line for line in body if line and not line.startswith("#") and line not in
                    ("set -e", 'if [ "$1" = "configure" ]; then', 'if [ "$1" = "remove" ]; then',
                     "ldconfig", "fi")]:
                fail(f"the {name} script does more than ldconfig:\n" + "\n".join(body))
        print(f"control: the run-time plug-ins in Depends, /etc/tivel/registry a conffile, "
              f"maintainer scripts {scripts} only CPack's ldconfig")

        unpacked = work / "root"
        run("dpkg-deb", "-x", deb, unpacked)
        installed = work / "install"
        env = dict(os.environ, DESTDIR=str(installed))
        run("cmake", "--install", BUILD, "--prefix", "/usr", env=env)
        packaged, laid_out = tree(unpacked), tree(installed)
        if packaged.keys() != laid_out.keys():
            fail(f"only in the package: {sorted(packaged.keys() - laid_out.keys())}; "
                 f"only installed: {sorted(laid_out.keys() - packaged.keys())}")
        compared = 0
        for name, (kind, value) in laid_out.items():
            other_kind, other = packaged[name]
            if kind != other_kind:
                fail(f"{name} is a {kind} installed, a {other_kind} in the package")
            if kind == "link":
                if value != other:
                    fail(f"{name} links to {other} in the package, {value} installed")
            elif is_elf(value):
                if not is_elf(other):
                    fail(f"{name} is no program or library in the package")
            elif value.read_bytes() != other.read_bytes():
                fail(f"{name} differs between the package and the install tree")
            else:
                compared += 1
        print(f"unpacked into a throwaway root: {len(packaged)} entries, the install tree's "
              f"({compared} compared byte for byte, the rest programs, libraries and links)")
    print("1 passed, 0 failed")


main()
