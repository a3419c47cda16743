#!/usr/bin/python3
"""Writes the product's third-party notices: every work of others the build links into
the programs or draws into their pictures, each with the copyright file of the Debian
package the build took it from, and the full texts of the common licences they name.

usage: make_notices.py --components components.toml --compiler <C++ compiler>
                       --out <notices file> [--product NAME] [--scan FILE ...]

--scan names the skin's drawing sources: every file under /usr/share that they read
belongs to a package, and a package that no component names is added on its own, so
a new font or picture source cannot go unnoticed. The file is written with Windows
line ends and a byte-order mark (Notepad of every Windows reads it as UTF-8).
"""
import argparse
import os
import re
import subprocess
import sys
import textwrap
import tomllib

COMMON_LICENCES = "/usr/share/common-licenses"
RULE = "-" * 78


class NoticeError(Exception):
    pass


def package_of(path):
    """The Debian package that installed path (a file or a folder)."""
    for candidate in dict.fromkeys([path, os.path.realpath(path)]):
        result = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if result.returncode == 0:
            # "package[:arch][, other]: path"; a path shared by several packages names the first.
            return result.stdout.split(": ", 1)[0].split(",")[0].split(":")[0].strip()
    raise NoticeError(f"no Debian package installed {path}")


def package_field(package, field):
    result = subprocess.run(["dpkg-query", "-W", "-f", "${" + field + "}", package], capture_output=True, text=True)
    if result.returncode != 0:
        raise NoticeError(f"the package {package} is not installed")
    return result.stdout.strip()


def linked_library(compiler, name):
    """The path of the library the compiler links for name (libz.a)."""
    result = subprocess.run([compiler, f"-print-file-name={name}"], capture_output=True, text=True)
    path = result.stdout.strip()
    if result.returncode != 0 or not os.path.isabs(path) or not os.path.exists(path):
        raise NoticeError(f"{compiler} links no {name}")
    return path


def files_read_by(sources):
    """The files and folders under /usr/share that the sources name and that exist."""
    found = []
    for source in sources:
        with open(source, encoding="utf-8") as f:
            for path in re.findall(r"/usr/share/[^\s\"'`),]+", f.read()):
                if os.path.exists(path) and path not in found:
                    found.append(path)
    return found


def resolve(components, compiler, scanned):
    """Each component with the packages it comes from, scanned packages added."""
    resolved = []
    for entry in components:
        packages = []
        if "library" in entry:
            packages.append(package_of(linked_library(compiler, entry["library"])))
        packages += [package_of(path) for path in entry.get("files", [])]
        if "package" in entry:
            packages.append(entry["package"])
        if not packages:
            raise NoticeError(f"{entry['name']}: no library, files or package")
        resolved.append(dict(entry, packages=list(dict.fromkeys(packages))))
    named = {p for entry in resolved for p in entry["packages"]}
    for path in scanned:
        package = package_of(path)
        if package not in named:
            named.add(package)
            resolved.append({"name": package_field(package, "binary:Summary"),
                             "use": f"drawn into the skin's pictures ({path})", "packages": [package]})
    return resolved


def copyright_of(package):
    path = f"/usr/share/doc/{package}/copyright"
    if not os.path.isfile(path):
        raise NoticeError(f"the package {package} has no copyright file {path}")
    with open(path, encoding="utf-8", errors="replace") as f:
        return path, f.read().rstrip() + "\n"


def notices(product, components):
    lines = [f"{product}: third-party notices", "=" * len(f"{product}: third-party notices"), "",
             f"{product} contains works of others, listed here with the terms they are used under. Each",
             "work's copyright and licence text is that of the Debian package the build took it from,",
             "as it stood when this copy was built; the common licence texts it names follow at the end.",
             ""]
    for number, entry in enumerate(components, 1):
        versions = ", ".join(f"{p} {package_field(p, 'Version')}" for p in entry["packages"])
        lines += textwrap.wrap(f"{number:2}. {entry['name']}: {entry['use']}. Debian package {versions}.", 90,
                               subsequent_indent="    ", break_on_hyphens=False)
    licences = []
    for number, entry in enumerate(components, 1):
        lines += ["", RULE, f"{number}. {entry['name']}", RULE]
        texts = {}
        for package in entry["packages"]:
            path, text = copyright_of(package)
            texts.setdefault(text, []).append(path)
        for text, paths in texts.items():
            lines += ["", f"From {' and '.join(paths)}:", "", text]
        for licence in entry.get("licences", []):
            if licence not in licences:
                licences.append(licence)
            lines.append(f"The full text of the {licence} licence is at the end of this file.")
    for licence in licences:
        path = os.path.join(COMMON_LICENCES, licence)
        if not os.path.isfile(path):
            raise NoticeError(f"no licence text {path}")
        with open(path, encoding="utf-8") as f:
            lines += ["", RULE, f"The {licence} licence ({path})", RULE, "", f.read().rstrip() + "\n"]
    return "\n".join(lines)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--components", required=True)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--product", default="Tapdeck")
    parser.add_argument("--scan", nargs="*", default=[])
    args = parser.parse_args(argv)
    try:
        with open(args.components, "rb") as f:
            components = tomllib.load(f)["component"]
        text = notices(args.product, resolve(components, args.compiler, files_read_by(args.scan)))
    except (NoticeError, OSError, KeyError, tomllib.TOMLDecodeError) as error:
        print(f"make_notices: {error}", file=sys.stderr)
        return 1
    temporary = args.out + ".part"
    with open(temporary, "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(text)
    os.replace(temporary, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
