"""Every picture file the programs name, read from the sources that name them, so
that the skin never keeps a second copy of a name list.

A picture is known by its path relative to the program folder, with forward
slashes ("Img/Settings/Wheel/NumWhite/SVWB_Ply_00.png").
"""
import os
import re
from dataclasses import dataclass, field


@dataclass
class NamedPicture:
    path: str                     # relative to the program folder, "/" separated
    hd: bool = False              # drawn in the HD set's design units
    ids: list = field(default_factory=list)  # image ids that name it (image table)
    country: str = ""             # two-letter code of a flag picture

    @property
    def folder(self):
        return os.path.dirname(self.path)

    @property
    def file(self):
        return os.path.basename(self.path)

    @property
    def stem(self):
        return os.path.splitext(self.file)[0]


class NameSourceError(Exception):
    pass


def _c_string(literal):
    """The text of a C wide-string literal's body (only the escapes our tables use)."""
    return re.sub(r"\\(.)", r"\1", literal)


def _to_path(folder, file):
    parts = [p for p in (_c_string(folder) + "\\" + _c_string(file)).replace("\\", "/").split("/") if p]
    return "/".join(parts)


_STRING = r'L"((?:[^"\\]|\\.)*)"'


def image_table(source):
    """(id, path or None, hd) rows of the image table; None for ids without a picture."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    rows = re.findall(r"\{\s*(\d+),\s*" + _STRING + r",\s*" + _STRING + r",\s*(true|false)\s*\}", text)
    if not rows:
        raise NameSourceError(f"{source}: no image table rows found")
    result = []
    for ident, folder, file, hd in rows:
        name = _c_string(file)
        has_picture = name not in ("", ".png")
        result.append((int(ident), _to_path(folder, name) if has_picture else None, hd == "true"))
    return result


def flag_table(source, folder):
    """Country code -> picture path of the flag table; codes without a picture left out."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    rows = re.findall(r'\{\s*L"([A-Za-z]{2})",\s*' + _STRING + r"\s*\}", text)
    if not rows:
        raise NameSourceError(f"{source}: no flag rows found")
    return {code.upper(): _to_path(folder, name) for code, name in rows if name}


def picture_list(source, folder_constant):
    """The pictures of a page that names its folder in one constant and its files as
    string literals of one source file."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    found = re.search(re.escape(folder_constant) + r"\s*\[\]\s*=\s*" + _STRING, text)
    if not found:
        raise NameSourceError(f"{source}: no {folder_constant} found")
    folder = found.group(1)
    files = re.findall(r'L"([^"\\]+\.(?:png|jpg))"', text)
    if not files:
        raise NameSourceError(f"{source}: no picture files found")
    return [_to_path(folder, f) for f in dict.fromkeys(files)]


def folder_is_named(root, folder, under):
    """True when some source under `under` spells the folder as a wide literal
    ("\\Img\\Flag\\" for "Img/Flag")."""
    needle = "\\\\".join([""] + folder.split("/") + [""])
    for base, _, files in os.walk(os.path.join(root, under)):
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                    if needle in f.read():
                        return True
    return False


def source_files(root, sources):
    """The files the names are read from (what the pictures depend on)."""
    return [os.path.join(root, source["file"]) for source in sources]


def collect(root, sources):
    """Every named picture, in a stable order, from the description's [[source]]
    entries. Pictures named twice (several ids, both sets) are listed once; a picture
    that any id marks HD is drawn as HD."""
    pictures = {}

    def add(path, hd=False, ident=None, country=""):
        pic = pictures.setdefault(path.lower(), NamedPicture(path, country=country))
        if pic.path != path:
            raise NameSourceError(f"{path} and {pic.path} differ only in case")
        pic.hd = pic.hd or hd
        if ident is not None:
            pic.ids.append(ident)

    for source in sources:
        file = os.path.join(root, source["file"])
        kind = source["kind"]
        if kind == "image-table":
            for ident, path, hd in image_table(file):
                if path:
                    add(path, hd, ident)
        elif kind == "flag-table":
            folder = source["folder"]
            for code, path in flag_table(file, folder).items():
                add(path, source.get("hd", False), country=code)
        elif kind == "picture-list":
            for path in picture_list(file, source["folder-constant"]):
                add(path, source.get("hd", False))
        else:
            raise NameSourceError(f"unknown source kind {kind}")
    return sorted(pictures.values(), key=lambda p: p.path.lower())
