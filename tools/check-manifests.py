#!/usr/bin/python3
"""Checks the application manifest built into each program of a build folder (and into
the installer, when given): read from the files, so it checks the 32-bit build too.

usage: check-manifests.py <the build's bin folder> [<the build's TapdeckSetup.exe>]

Windows reads a program's manifest from its resource (type 24, id 1) and refuses to
start a program whose manifest is not well-formed XML; an element in another namespace
than the one Windows looks in is silently ignored. Each program must declare every
Windows from Vista to 10/11 (without the Windows 10 entry, Windows 10 and 11 tell the
program it runs on 6.2), and the execution level, DPI awareness and common controls
chosen for it.
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V2 = "urn:schemas-microsoft-com:asm.v2"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10 and 11",
}


class Expected:
    def __init__(self, level, dpi_aware, dpi_awareness=None, common_controls=False):
        self.level = level
        self.dpi_aware = dpi_aware
        self.dpi_awareness = dpi_awareness
        self.common_controls = common_controls


# Each program's choices (the reasons are in each manifest).
PROGRAMS = {
    "Tapdeck.exe": Expected("asInvoker", "true/pm", "PerMonitor", common_controls=True),
    "Tapdeck Manager.exe": Expected("asInvoker", "true", common_controls=True),
    "QvAUDnldMng.exe": Expected("asInvoker", "true"),
    "QvAUCpyMng.exe": Expected("requireAdministrator", "true"),
    "QvVerMng.exe": Expected("asInvoker", "true"),
}
# The installer as NSIS builds it: an administrator's, system DPI aware, its pages in
# the common controls' look.
INSTALLER = Expected("requireAdministrator", "true", common_controls=True)

RT_MANIFEST = 24


class PeError(Exception):
    pass


def manifest_resources(path):
    """The program's manifest resources: [(id, language, bytes)]."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"MZ":
        raise PeError("not a Windows program")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE header")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -optional)
    if directories < 0:
        raise PeError("unknown optional header")
    resource_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    table = []
    for i in range(sections):
        entry = optional + optional_size + 40 * i
        size, rva, raw_size, raw = struct.unpack_from("<IIII", data, entry + 8)
        table.append((rva, max(size, raw_size), raw))

    def offset(rva):
        for start, size, raw in table:
            if start <= rva < start + size:
                return raw + rva - start
        raise PeError(f"address {rva:#x} in no section")

    if not resource_rva:
        return []
    base = offset(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield (None if name & 0x80000000 else name), target

    found = []
    for type_id, type_dir in entries(0):
        if type_id != RT_MANIFEST or not type_dir & 0x80000000:
            continue
        for resource_id, name_dir in entries(type_dir & 0x7FFFFFFF):
            for language, leaf in entries(name_dir & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                start = offset(rva)
                found.append((resource_id, language, data[start:start + size]))
    return found


def problems_of(manifest, expected):
    """What is wrong with the manifest's text for the expected choices."""
    try:
        root = ET.fromstring(manifest)
    except ET.ParseError as error:
        return [f"not well-formed XML ({error}): Windows would refuse to start it"]
    if root.tag != f"{{{ASM_V1}}}assembly" or root.get("manifestVersion") != "1.0":
        return [f"root element {root.tag} is not an assembly of manifest version 1.0"]
    problems = []

    declared = {e.get("Id", "").lower() for e in root.iter(f"{{{COMPATIBILITY}}}supportedOS")}
    missing = [name for guid, name in SUPPORTED_OS.items() if guid not in declared]
    if missing:
        problems.append("supported Windows missing: " + ", ".join(missing))

    # The execution level: trustInfo in the v2 namespace (read by every Windows from
    # XP on) or v3.
    levels = [e for ns in (ASM_V2, ASM_V3) for e in root.iter(f"{{{ns}}}requestedExecutionLevel")]
    if len(levels) != 1:
        problems.append(f"{len(levels)} execution levels instead of one")
    else:
        if levels[0].get("level") != expected.level:
            problems.append(f"execution level {levels[0].get('level')}, not {expected.level}")
        if levels[0].get("uiAccess", "false") != "false":
            problems.append("asks for UI access")

    def setting(namespace, name):
        values = [e.text.strip() if e.text else "" for e in root.iter(f"{{{namespace}}}{name}")]
        return values[0] if len(values) == 1 else (None if not values else values)

    aware = setting(SETTINGS_2005, "dpiAware")
    if aware != expected.dpi_aware:
        problems.append(f"dpiAware {aware!r}, not {expected.dpi_aware!r}")
    awareness = setting(SETTINGS_2016, "dpiAwareness")
    if awareness != expected.dpi_awareness:
        problems.append(f"dpiAwareness {awareness!r}, not {expected.dpi_awareness!r}")
    read = (f"{{{SETTINGS_2005}}}dpiAware", f"{{{SETTINGS_2016}}}dpiAwareness")
    for e in root.iter():
        if e.tag.rsplit("}", 1)[-1] in ("dpiAware", "dpiAwareness") and e.tag not in read:
            problems.append(f"{e.tag} is in a namespace Windows does not read it in")

    controls = [e for e in root.iter(f"{{{ASM_V1}}}assemblyIdentity")
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    if expected.common_controls:
        if len(controls) != 1 or not controls[0].get("version", "").startswith("6."):
            problems.append("no dependency on the common controls version 6")
        elif controls[0].get("publicKeyToken") != "6595b64144ccf1df":
            problems.append("the common controls' public key token is wrong")
    elif controls:
        problems.append("depends on the common controls although it shows no standard control")
    return problems


def check(path, expected):
    name = os.path.basename(path)
    try:
        resources = manifest_resources(path)
    except (OSError, PeError, struct.error) as error:
        return [f"{name}: cannot be read ({error})"]
    if not resources:
        return [f"{name}: has no manifest"]
    if [(r[0]) for r in resources] != [1]:
        return [f"{name}: manifest resources {[r[0] for r in resources]}, not the one with id 1"]
    return [f"{name}: {p}" for p in problems_of(resources[0][2], expected)]


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    folder = argv[1]
    targets = [(os.path.join(folder, name), expected) for name, expected in PROGRAMS.items()]
    if len(argv) == 3:
        targets.append((argv[2], INSTALLER))
    problems = []
    for path, expected in targets:
        problems += check(path, expected)
    for problem in problems:
        print("check-manifests:", problem, file=sys.stderr)
    if not problems:
        print(f"check-manifests: {len(targets)} manifests in {folder} as chosen")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
