#!/usr/bin/env python3
"""The desktop's files of the program: the icons are what their drawing gives (drawn again
into a fresh folder and compared byte for byte, every hicolor size present), the desktop
entry passes desktop-file-validate and names the icon, the categories and the window class
the player's windows carry, and the AppStream metainfo passes appstreamcli with no error
and no warning but the one about its short id (the id is the desktop entry's and the bus
name's "tivel")."""

import filecmp
import os
import pathlib
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(os.environ["TIVEL_SOURCE_DIR"])
DESKTOP = SOURCE / "resources" / "desktop"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ACCEPTED_WARNINGS = ("cid-desktopapp-is-not-rdns",)


def fail(message):
    print(f"FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def check_icons():
    committed = DESKTOP / "icons"
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, str(DESKTOP / "make_desktop_icons.py"), folder],
                       check=True, timeout=300)
        drawn = sorted(p.relative_to(folder) for p in pathlib.Path(folder).rglob("*") if p.is_file())
        kept = sorted(p.relative_to(committed) for p in committed.rglob("*") if p.is_file())
        if drawn != kept:
            fail(f"the icon files differ: drawn {drawn}, committed {kept}")
        for path in drawn:
            if not filecmp.cmp(pathlib.Path(folder) / path, committed / path, shallow=False):
                fail(f"{path} is not what the drawing gives: run make_desktop_icons.py")
    expected = {pathlib.Path(f"{n}x{n}/apps/tivel.png") for n in SIZES}
    expected.add(pathlib.Path("scalable/apps/tivel.svg"))
    if set(drawn) != expected:
        fail(f"icon sizes {drawn}")
    for n in SIZES:
        header = (committed / f"{n}x{n}/apps/tivel.png").read_bytes()[:24]
        width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
        if (width, height) != (n, n):
            fail(f"the {n}x{n} icon is {width}x{height}")
    print(f"icons: {len(drawn)} files, each what the drawing gives")


def check_desktop_entry():
    entry = DESKTOP / "tivel.desktop"
    result = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
    if result.returncode != 0 or result.stdout.strip():
        fail(f"desktop-file-validate: {result.stdout}{result.stderr}")
    keys = dict(line.split("=", 1) for line in entry.read_text().splitlines() if "=" in line)
    wanted = {"Name": "Tivel", "Exec": "tivel", "Icon": "tivel",
              "Categories": "AudioVideo;Audio;Player;", "StartupWMClass": "tivel"}
    wrong = {k: keys.get(k) for k, v in wanted.items() if keys.get(k) != v}
    if wrong or not keys.get("Name[ko]"):
        fail(f"desktop entry keys {wrong}, Korean name {keys.get('Name[ko]')!r}")
    print("desktop entry: valid, with its Korean name")


def check_metainfo():
    result = subprocess.run(["appstreamcli", "validate", "--no-net", "--no-color",
                             str(DESKTOP / "tivel.metainfo.xml")], capture_output=True, text=True)
    issues = [line for line in result.stdout.splitlines() if line[:3] in ("E: ", "W: ")]
    unexpected = [line for line in issues if not any(w in line for w in ACCEPTED_WARNINGS)]
    if unexpected:
        fail("appstreamcli: " + "\n".join(unexpected))
    screenshot = SOURCE / "docs" / "player-onair-full.png"
    if screenshot.name not in (DESKTOP / "tivel.metainfo.xml").read_text() or \
            not screenshot.exists():
        fail("the metainfo's screenshot is not one of docs/")
    print(f"metainfo: valid ({len(issues)} accepted warning)")


check_icons()
check_desktop_entry()
check_metainfo()
print("1 passed, 0 failed")
